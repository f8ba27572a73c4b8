// The custom line cap fixtures: GDI+ draws a cap in the pen's colour at a
// line's end, scaled by the pen's width and turned to the line's
// direction; an adjustable arrow is filled or only its two sides drawn.
// Probes stay where the documentation defines the pixels: the caps' shapes
// and what lies past a line's end, not where a line stops under its cap.
// GDI+'s standard caps: each end its own, the anchors centred on the end
// point (the arrow's vertex on it) and wider than the line; how much wider
// is not documented, so probes stay within the line's width about the end.
#include "EmfPlusBuilder.h"
#include "EmfPlusFixtures.h"
#include "FixtureProbes.h"

namespace fixtures {

namespace {

QByteArray words(std::initializer_list<qint64> v) {
    return EmfBuilder::words(v);
}

const QColor navy(0, 0, 128), teal(0, 128, 128), orange(255, 140, 0);

void line(EmfPlusBuilder& b, quint8 pen, QPointF from, QPointF to) {
    b.plus(emfplus::DrawLines, pen, words({2}) + EmfPlusBuilder::points({from, to}));
}

bool arrows(const QDir& dir) {
    EmfPlusBuilder b(QSize(336, 192));
    Probes p;
    b.plus(emfplus::SetPageTransform, 2, EmfBuilder::floats({1}));
    // Filled arrows 3 pen widths wide and long at both ends of a pen of 4:
    // 12 by 12 pixels, the vertex on the line's end.
    const QByteArray filled = EmfPlusBuilder::arrowCap(3, 3, 0, true);
    b.object(0, emfplus::PenObject, EmfPlusBuilder::cappedPen(4, navy, filled, filled));
    line(b, 0, {40, 40}, {296, 40});
    p.mean({285, 41, 4, 2}, navy, "the end's arrow, near its vertex");
    p.mean({47, 41, 4, 2}, navy, "the start's arrow, pointing out of the start");
    p.ink({284, 35, 3, 3}, "the arrow 12 wide at its base");
    p.blank({284, 27, 3, 4}, "nothing above the arrow's corner");
    p.blank({300, 32, 10, 16}, "nothing past the end's vertex");
    p.blank({26, 32, 10, 16}, "nothing past the start's vertex");
    // Outlined arrows on a falling line, pen of 3: their sides 9 long, one
    // of each lying level with the picture's rows.
    const QByteArray outlined = EmfPlusBuilder::arrowCap(3, 3, 0, false);
    b.object(1, emfplus::PenObject, EmfPlusBuilder::cappedPen(3, teal, outlined, outlined));
    line(b, 1, {40, 90}, {200, 170});
    p.ink({193, 169, 4, 2}, "a side of the end's outlined arrow");
    p.ink({42, 89, 4, 2}, "a side of the start's outlined arrow");
    p.blank({204, 172, 6, 6}, "nothing past the end's vertex");
    p.blank({28, 78, 6, 6}, "nothing past the start's vertex");
    // A filled arrow whose base's middle moves halfway to its vertex, at
    // the end of a rising line only.
    b.object(2, emfplus::PenObject,
             EmfPlusBuilder::cappedPen(3, orange, {}, EmfPlusBuilder::arrowCap(4, 4, 2, true)));
    line(b, 2, {280, 176}, {280, 80});
    p.mean({279, 83, 2, 2}, orange, "the arrow near its vertex");
    p.blank({270, 70, 20, 8}, "nothing past the vertex");
    return writeFixture(dir, QStringLiteral("emfplus-arrow-caps"), b.bytes(), p);
}

bool paths(const QDir& dir) {
    EmfPlusBuilder b(QSize(336, 192));
    Probes p;
    b.plus(emfplus::SetPageTransform, 2, EmfBuilder::floats({1}));
    // A diamond filled at the end and a bar across the start, stroked with
    // the pen, of a pen of 4: the diamond reaches 8 from the end.
    const QByteArray diamond =
        EmfPlusBuilder::path({{0, -2}, {2, 0}, {0, 2}, {-2, 0}}, {0, 1, 1, 0x81});
    const QByteArray bar = EmfPlusBuilder::path({{-2, 0}, {2, 0}}, {0, 1});
    b.object(0, emfplus::PenObject,
             EmfPlusBuilder::cappedPen(4, navy, EmfPlusBuilder::pathCap({}, bar, 0),
                                       EmfPlusBuilder::pathCap(diamond, {}, 0)));
    line(b, 0, {40, 60}, {200, 60});
    p.mean({203, 59, 3, 2}, navy, "the diamond past the end");
    p.mean({199, 53, 2, 2}, navy, "the diamond across the line");
    p.blank({210, 54, 6, 12}, "nothing past the diamond");
    p.mean({39, 53, 2, 3}, navy, "the bar across the start");
    p.blank({30, 50, 5, 20}, "nothing before the bar");
    // A square twice the pen's scale on a slanting line of a pen of 3:
    // 12 across, turned with the line.
    const QByteArray square =
        EmfPlusBuilder::path({{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}, {0, 1, 1, 0x81});
    b.object(1, emfplus::PenObject,
             EmfPlusBuilder::cappedPen(3, teal, {}, EmfPlusBuilder::pathCap(square, {}, 1, 2)));
    line(b, 1, {240, 40}, {300, 160});
    p.mean({298, 158, 4, 4}, teal, "the square about the end");
    p.mean({303, 157, 2, 2}, teal, "the square turned with the line");
    p.blank({303, 168, 3, 3}, "nothing past the square");
    return writeFixture(dir, QStringLiteral("emfplus-path-caps"), b.bytes(), p);
}

bool anchors(const QDir& dir) {
    EmfPlusBuilder b(QSize(336, 208));
    Probes p;
    b.plus(emfplus::SetPageTransform, 2, EmfBuilder::floats({1}));
    // Lines of a pen of 6 from x 60 to 276, an anchor of each kind at both
    // ends.
    struct Anchor {
        quint32 type;
        const char *past, *wider;
    };
    const Anchor anchors[] = {
        {0x11, "the square anchor past the end", nullptr},
        {0x12, "the round anchor past the end", "the round anchor wider than the line"},
        {0x13, "the diamond anchor past the end", "the diamond anchor wider than the line"},
    };
    int y = 24;
    quint8 id = 0;
    // A level line at `y` from `x0` to `x1` with its own pen.
    auto capped = [&](QColor c, quint32 start, quint32 end, double x0, double x1) {
        b.object(id, emfplus::PenObject, EmfPlusBuilder::standardCapPen(6, c, start, end));
        line(b, id++, {x0, double(y)}, {x1, double(y)});
    };
    for (const Anchor& a : anchors) {
        capped(navy, a.type, a.type, 60, 276);
        p.mean({277, y - 1, 2, 2}, navy, a.past);
        p.mean({57, y - 1, 2, 2}, navy, a.past);
        if (a.wider)
            p.ink({275, y - 5, 2, 1}, a.wider);
        p.blank({290, y - 8, 6, 16}, "nothing far past the end");
        p.blank({40, y - 8, 6, 16}, "nothing far past the start");
        y += 36;
    }
    // Arrow anchors: the vertex on the end, nothing past it.
    capped(teal, 0x14, 0x14, 60, 276);
    p.ink({266, y - 5, 2, 1}, "the arrow anchor wider than the line");
    p.ink({68, y + 4, 2, 1}, "the start's arrow anchor wider than the line");
    p.blank({280, y - 8, 8, 16}, "nothing past the arrow's vertex");
    p.blank({48, y - 8, 8, 16}, "nothing past the start's vertex");
    y += 36;
    // A connector: a flat start, an arrow anchor at the end; and a round
    // start with a flat end.
    capped(orange, 0, 0x14, 60, 180);
    p.blank({52, y - 6, 7, 12}, "nothing before the flat start");
    p.ink({170, y - 5, 2, 1}, "the arrow anchor wider than the line");
    p.blank({184, y - 8, 8, 16}, "nothing past the arrow's vertex");
    capped(orange, 2, 0, 216, 296);
    p.mean({214, y - 1, 1, 2}, orange, "the round start past the line's start");
    p.blank({297, y - 6, 8, 12}, "nothing past the flat end");
    return writeFixture(dir, QStringLiteral("emfplus-anchor-caps"), b.bytes(), p);
}

} // namespace

bool lineCapFixtures(const QDir& dir) {
    return arrows(dir) && paths(dir) && anchors(dir);
}

} // namespace fixtures
