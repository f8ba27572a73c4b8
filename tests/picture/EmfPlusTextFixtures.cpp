// The EMF+ text fixtures: strings laid out in rectangles by their formats,
// glyphs at given origins, a turned axis title, and text in symbol fonts.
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

// Text in symbol fonts, known in EMF+ by family alone: Wingdings' black
// circle and square at their codes in the private use area (U+F06C,
// U+F06E), as GDI+ writes them, and Webdings' large black square at its
// plain code 'g', each at its origin; Symbol's Greek in a string. The probes
// look well inside the solid glyphs, where a Latin letter leaves white.
bool symbols(const QDir& dir) {
    EmfPlusBuilder b(QSize(336, 192));
    Probes p;
    b.plus(emfplus::SetPageTransform, 2, EmfBuilder::floats({1}));
    b.object(0, emfplus::FontObject, EmfPlusBuilder::font(60, 2, 0, QStringLiteral("Wingdings")));
    b.object(1, emfplus::FontObject, EmfPlusBuilder::font(60, 2, 0, QStringLiteral("Webdings")));
    b.object(2, emfplus::FontObject, EmfPlusBuilder::font(40, 2, 0, QStringLiteral("Symbol")));
    auto glyphs = [&](quint8 font, QColor colour, const QString& s, QList<QPointF> at) {
        // The characters, unpadded, then the origins.
        QByteArray record = EmfPlusBuilder::argb(colour) + words({1, 0, s.size()});
        for (const QChar c : s)
            record += EmfBuilder::shorts({c.unicode()});
        for (QPointF o : at)
            record += EmfPlusBuilder::points({o});
        b.plus(emfplus::DrawDriverString, emfplus::colourBrush | font, record);
    };
    const QColor red(160, 0, 0), green(0, 120, 0), navy(0, 0, 160);
    glyphs(0, red, QStringLiteral("\uF06C\uF06E"), {{20, 170}, {100, 170}});
    p.mean({40, 146, 4, 4}, red, "Wingdings' black circle");
    p.mean({120, 146, 4, 4}, red, "Wingdings' black square");
    glyphs(1, green, QStringLiteral("g"), {QPointF(200, 170)});
    p.mean({222, 138, 8, 8}, green, "Webdings' large black square");
    b.plus(emfplus::DrawString, emfplus::colourBrush | 2,
           EmfPlusBuilder::argb(navy) + words({0xFFFFFFFF, 4}) +
               EmfPlusBuilder::rect({20, 10, 300, 60}) +
               EmfBuilder::utf16(QStringLiteral("\uF061\uF062\uF067\uF064")));
    p.ink({20, 10, 120, 60}, "Symbol's Greek string");
    return writeFixture(dir, QStringLiteral("emfplus-symbols"), b.bytes(), p);
}

} // namespace

bool textFixtures(const QDir& dir) {
    return text(dir) && symbols(dir);
}

} // namespace fixtures
