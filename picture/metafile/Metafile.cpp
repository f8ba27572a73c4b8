// Rendering a part of a metafile picture at a drawn size.
#include "picture/metafile/Metafile.h"

#include <QTransform>

namespace picture {

QImage Metafile::render(QSize drawn, QRect visible) const {
    if (visible.isEmpty() || drawn.isEmpty())
        return QImage();
    // A picture that reads back what it drew is drawn whole and cut, so
    // that its fills find what lies outside the part, unless the whole is
    // far larger: then it costs far more than the part, and the part's
    // fills see only the part.
    const QRect whole(QPoint(0, 0), drawn);
    const double wholeArea = double(drawn.width()) * drawn.height(),
                 partArea = double(visible.width()) * visible.height();
    if (readsBack_ && visible != whole && wholeArea <= 4 * partArea && wholeArea <= 1 << 23)
        return render(drawn, whole).copy(visible);
    QImage image(visible.size(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    image.setDotsPerMeterX(3780); // 96 dots per inch, what font sizes assume
    image.setDotsPerMeterY(3780);
    image.fill(Qt::transparent);
    const QTransform naturalToImage =
        QTransform::fromScale(double(drawn.width()) / size_.width(),
                              double(drawn.height()) / size_.height()) *
        QTransform::fromTranslate(-visible.left(), -visible.top());
    play(image, naturalToImage);
    return image;
}

} // namespace picture
