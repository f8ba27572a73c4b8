// The EMF+ text fixtures: strings laid out in rectangles by their formats,
// glyphs at given origins, and a turned axis title.
#include "EmfPlusBuilder.h"
#include "EmfPlusFixtures.h"
#include "FixtureProbes.h"

namespace fixtures {

namespace {

QByteArray words(std::initializer_list<qint64> v) {
    return EmfBuilder::words(v);
}

// Text in EMF+ records: strings laid out in rectangles by their formats,
// glyphs at given origins, and a turned axis title.
bool text(const QDir& dir) {
    EmfPlusBuilder b(QSize(336, 192));
    Probes p;
    const QString family = QStringLiteral("DejaVu Sans");
    b.plus(emfplus::SetPageTransform, 2, EmfBuilder::floats({1}));
    b.object(0, emfplus::FontObject, EmfPlusBuilder::font(20, 2, 0, family));
    b.object(1, emfplus::FontObject, EmfPlusBuilder::font(12, 3, 1, family)); // 16 pixels, bold
    b.object(2, emfplus::StringFormatObject, words({0xDBC01002, 0, 0, 1, 1, 0, 0}));
    auto string = [&](quint8 font, QColor colour, quint32 format, QRectF box, const QString& s) {
        b.plus(emfplus::DrawString, emfplus::colourBrush | font,
               EmfPlusBuilder::argb(colour) + words({format, s.size()}) +
                   EmfPlusBuilder::rect(box) + EmfBuilder::utf16(s));
    };
    string(0, Qt::black, 0xFFFFFFFF, {10, 10, 150, 30}, QStringLiteral("Top left"));
    p.ink({12, 12, 60, 20}, "a string at the top left of its box");
    p.blank({10, 44, 150, 20}, "nothing below a one-line box");
    string(1, QColor(0, 0, 160), 2, {170, 10, 156, 60}, QStringLiteral("Centred"));
    p.ink({215, 30, 60, 20}, "a string centred in its box");
    p.blank({172, 10, 30, 60}, "left of a centred string");
    // Glyphs at origins: each character placed by the file.
    const QString word = QStringLiteral("SPACED");
    QByteArray origins;
    for (int i = 0; i < word.size(); ++i)
        origins += EmfPlusBuilder::points({{10.0 + 25 * i, 110}});
    b.plus(emfplus::DrawDriverString, emfplus::colourBrush | 0,
           EmfPlusBuilder::argb(QColor(160, 0, 0)) + words({1, 0, word.size()}) +
               EmfBuilder::utf16(word) + origins);
    p.ink({10, 94, 150, 16}, "spaced glyphs above their baseline");
    p.blank({10, 113, 160, 12}, "nothing under the baseline of capitals");
    // An axis title turned a quarter turn anticlockwise about its centre.
    b.plus(emfplus::TranslateWorldTransform, 0, EmfBuilder::floats({300, 140}));
    b.plus(emfplus::RotateWorldTransform, 0, EmfBuilder::floats({-90}));
    string(0, Qt::black, 2, {-50, -15, 100, 30}, QStringLiteral("Axis"));
    p.ink({290, 120, 20, 40}, "turned title about its centre");
    p.blank({250, 125, 30, 30}, "nothing left of the turned title");
    return writeFixture(dir, QStringLiteral("emfplus-text"), b.bytes(), p);
}

} // namespace

bool textFixtures(const QDir& dir) {
    return text(dir);
}

} // namespace fixtures
