#include "widgets/Fonts.h"

#include <QStringList>

namespace widgets::fonts {

namespace {

QFont make(const QStringList& families, int pixelSize, bool bold) {
    QFont font;
    font.setFamilies(families);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

} // namespace

QFont tahoma(bool bold) {
    return make({QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans"),
                 QStringLiteral("Noto Sans CJK JP")},
                11, bold);
}

QFont meiryo() {
    return make({QStringLiteral("メイリオ"), QStringLiteral("Meiryo"),
                 QStringLiteral("Noto Sans CJK JP"), QStringLiteral("IPAPGothic")},
                11, false);
}

QFont msPGothic() {
    return make({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic"),
                 QStringLiteral("IPAPGothic"), QStringLiteral("Noto Sans CJK JP")},
                13, false);
}

} // namespace widgets::fonts
