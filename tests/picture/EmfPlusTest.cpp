// EMF+ playback: the pure mathematics by tables, the records of a picture
// drawn only in EMF+ records by the pixels they must paint, dual pictures
// drawn from their EMF records, and what cannot be drawn refused with the
// metafile message rather than shown empty.
#include "EmfPlusTest.h"

#include "EmfPlusBuilder.h"
#include "WmfBuilder.h"

#include "picture/LoadPicture.h"
#include "picture/metafile/EmfPlusMaths.h"
#include "rtl/Exception.h"

#include <QBuffer>
#include <QTest>

#include <QHash>
#include <functional>

using namespace fixtures;
namespace ep = picture::metafile::emfplus;
using Build = std::function<void(EmfPlusBuilder&)>;

using PathOf = std::function<QPainterPath()>;

Q_DECLARE_METATYPE(Build)
Q_DECLARE_METATYPE(ep::Unit)
Q_DECLARE_METATYPE(PathOf)

namespace {

picture::TPicture load(const QByteArray& b) {
    return picture::loadPicture(reinterpret_cast<const std::byte*>(b.constData()),
                                std::size_t(b.size()));
}

const QColor red(255, 0, 0), blue(0, 0, 255), green(0, 160, 0), yellow(255, 255, 0);

QByteArray floats(std::initializer_list<float> v) {
    return EmfBuilder::floats(v);
}
QByteArray words(std::initializer_list<qint64> v) {
    return EmfBuilder::words(v);
}

// A red brush in slot 0, a blue pen 4 units wide in slot 1.
void redBrushBluePen(EmfPlusBuilder& b) {
    b.object(0, emfplus::BrushObject, EmfPlusBuilder::solidBrush(red))
        .object(1, emfplus::PenObject, EmfPlusBuilder::pen(4, blue));
}

void fillRect(EmfPlusBuilder& b, QRectF r, QColor colour) {
    b.plus(emfplus::FillRects, emfplus::colourBrush,
           EmfPlusBuilder::argb(colour) + words({1}) + EmfPlusBuilder::rect(r));
}

// Draws `file`, a metafile of `kind`, its part `from` into `to`.
void drawMetafile(EmfPlusBuilder& b, quint32 kind, const QByteArray& file, QRectF from, QRectF to) {
    b.object(7, emfplus::ImageObject, EmfPlusBuilder::metafileImage(kind, file));
    b.plus(emfplus::DrawImage, 7,
           words({0, 2}) + EmfPlusBuilder::rect(from) + EmfPlusBuilder::rect(to));
}

// An EMF+ picture of 48 x 48 pixels filled with red after `first`.
QByteArray redPicture(const Build& first = {}) {
    EmfPlusBuilder b(QSize(48, 48));
    if (first)
        first(b);
    fillRect(b, QRectF(0, 0, 48, 48), red);
    return b.bytes();
}

// Red pictures nested `depth` deep, each filling its outer one.
QByteArray nestedRed(int depth) {
    if (depth == 1)
        return redPicture();
    EmfPlusBuilder b(QSize(48, 48));
    drawMetafile(b, 4, nestedRed(depth - 1), QRectF(0, 0, 48, 48), QRectF(0, 0, 48, 48));
    return b.bytes();
}

// A placeable metafile of 1000 x 500 units filled with red.
fixtures::WmfBuilder redWmf() {
    using namespace fixtures::meta;
    fixtures::WmfBuilder w;
    w.record(CreateBrushIndirect, fixtures::WmfBuilder::words({0}) +
                                      fixtures::WmfBuilder::dword(0x0000FF) +
                                      fixtures::WmfBuilder::words({0}))
        .record(SelectObject, {0})
        .record(Rectangle, {500, 1000, 0, 0});
    return w;
}

// An EMF of 20 x 10 device units: its left half red, its right half blue;
// without its blue half and end when `damaged`.
QByteArray halvesEmf(bool damaged = false) {
    EmfBuilder e(QRect(0, 0, 200, 100));
    e.record(emr::CreateBrushIndirect, {1, 0, 0x0000FF, 0})
        .record(emr::SelectObject, {1})
        .record(emr::SelectObject, {emr::nullPen})
        .record(emr::Rectangle, {0, 0, 11, 11});
    if (damaged)
        return e.bytes(false);
    e.record(emr::CreateBrushIndirect, {2, 0, 0xFF0000, 0})
        .record(emr::SelectObject, {2})
        .record(emr::Rectangle, {10, 0, 21, 11});
    return e.bytes();
}

// Fills 0 .. 100 square with a texture brush tiling `emf`.
void fillTextured(EmfPlusBuilder& b, const QByteArray& emf, const QTransform& transform = {}) {
    b.object(6, emfplus::BrushObject,
             EmfPlusBuilder::textureBrush(EmfPlusBuilder::metafileImage(3, emf), transform));
    b.plus(emfplus::FillRects, 0, words({6, 1}) + EmfPlusBuilder::rect({0, 0, 100, 100}));
}

// A picture of 48 x 48 pixels filled by a texture of halvesEmf, drawn in
// pictures `depth` deep.
QByteArray texturedPicture(int depth) {
    EmfPlusBuilder b(QSize(48, 48));
    if (depth == 1)
        fillTextured(b, halvesEmf());
    else
        drawMetafile(b, 4, texturedPicture(depth - 1), QRectF(0, 0, 48, 48), QRectF(0, 0, 48, 48));
    return b.bytes();
}

QByteArray png(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

void EmfPlusTest::arcs_go_clockwise_by_true_angles_data() {
    QTest::addColumn<QRectF>("box");
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("sweep");
    QTest::addColumn<QPointF>("from");
    QTest::addColumn<QPointF>("to");
    const QRectF circle(-10, -10, 20, 20), wide(-20, -10, 40, 20);
    QTest::newRow("quarter clockwise: three to six o'clock")
        << circle << 0.0 << 90.0 << QPointF(10, 0) << QPointF(0, 10);
    QTest::newRow("negative sweep: anticlockwise to twelve")
        << circle << 0.0 << -90.0 << QPointF(10, 0) << QPointF(0, -10);
    QTest::newRow("true angle on a wide ellipse, not its parameter")
        << wide << 0.0 << 45.0 << QPointF(20, 0) << QPointF(8.944, 8.944);
    QTest::newRow("start past a turn")
        << circle << 450.0 << 90.0 << QPointF(0, 10) << QPointF(-10, 0);
}

void EmfPlusTest::arcs_go_clockwise_by_true_angles() {
    QFETCH(QRectF, box);
    QFETCH(double, start);
    QFETCH(double, sweep);
    QFETCH(QPointF, from);
    QFETCH(QPointF, to);
    const QPainterPath arc = ep::arcPath(box, start, sweep, ep::ArcShape::Arc);
    const QPointF first = arc.elementAt(0), last = arc.currentPosition();
    QVERIFY2(QLineF(first, from).length() < 0.01,
             qPrintable(QStringLiteral("%1,%2").arg(first.x()).arg(first.y())));
    QVERIFY2(QLineF(last, to).length() < 0.01,
             qPrintable(QStringLiteral("%1,%2").arg(last.x()).arg(last.y())));
}

void EmfPlusTest::page_units_and_lengths_data() {
    QTest::addColumn<ep::Unit>("pageUnit");
    QTest::addColumn<double>("pageScale");
    QTest::addColumn<double>("devicePerWorld");
    QTest::addColumn<ep::Unit>("penUnit");
    QTest::addColumn<double>("penWorld"); // a pen of 2 in penUnit, in world units
    QTest::newRow("pixels") << ep::Pixel << 1.0 << 1.0 << ep::World << 2.0;
    QTest::newRow("points at 96 dpi") << ep::Point << 1.0 << 96 / 72.0 << ep::Pixel << 1.5;
    QTest::newRow("millimetres scaled by two")
        << ep::Millimeter << 2.0 << 2 * 96 / 25.4 << ep::Millimeter << 1.0;
    QTest::newRow("inches") << ep::Inch << 1.0 << 96.0 << ep::Point << 2 / 72.0;
    QTest::newRow("a bad scale counts as one") << ep::Display << -3.0 << 1.0 << ep::World << 2.0;
}

void EmfPlusTest::page_units_and_lengths() {
    QFETCH(ep::Unit, pageUnit);
    QFETCH(double, pageScale);
    QFETCH(double, devicePerWorld);
    QFETCH(ep::Unit, penUnit);
    QFETCH(double, penWorld);
    ep::Graphics g;
    g.pageUnit = pageUnit;
    g.pageScale = pageScale;
    const QSizeF dpi(96, 96);
    QCOMPARE(ep::toDevice(g, dpi).map(QPointF(10, 10)), QPointF(10, 10) * devicePerWorld);
    QVERIFY(qFuzzyCompare(ep::toWorld(2, penUnit, g, dpi), penWorld));
}

void EmfPlusTest::clips_combine_by_mode_data() {
    QTest::addColumn<quint32>("mode");
    QTest::addColumn<bool>("startInfinite");
    QTest::addColumn<QList<QPointF>>("inside");
    QTest::addColumn<QList<QPointF>>("outside");
    // The current clip is 0..10 square (or infinite), the new area 5..15.
    const QPointF onlyOld(2, 2), both(7, 7), onlyNew(12, 12), neither(20, 2);
    QTest::newRow("replace") << 0u << false << QList{both, onlyNew} << QList{onlyOld, neither};
    QTest::newRow("intersect") << 1u << false << QList{both} << QList{onlyOld, onlyNew};
    QTest::newRow("union") << 2u << false << QList{onlyOld, both, onlyNew} << QList{neither};
    QTest::newRow("xor") << 3u << false << QList{onlyOld, onlyNew} << QList{both, neither};
    QTest::newRow("exclude") << 4u << false << QList{onlyOld} << QList{both, onlyNew};
    QTest::newRow("complement") << 5u << false << QList{onlyNew} << QList{both, onlyOld};
    QTest::newRow("exclude from everything")
        << 4u << true << QList{onlyOld, neither} << QList{both, onlyNew};
    QTest::newRow("intersect with everything") << 1u << true << QList{both} << QList{neither};
}

void EmfPlusTest::clips_combine_by_mode() {
    QFETCH(quint32, mode);
    QFETCH(bool, startInfinite);
    QFETCH(QList<QPointF>, inside);
    QFETCH(QList<QPointF>, outside);
    QPainterPath old, area;
    old.addRect(0, 0, 10, 10);
    area.addRect(5, 5, 10, 10);
    const std::optional<QPainterPath> result = ep::combineClip(
        startInfinite ? std::nullopt : std::optional<QPainterPath>(old), area, mode);
    QVERIFY(result);
    for (const QPointF& p : inside)
        QVERIFY2(result->contains(p), qPrintable(QStringLiteral("%1,%2").arg(p.x()).arg(p.y())));
    for (const QPointF& p : outside)
        QVERIFY2(!result->contains(p), qPrintable(QStringLiteral("%1,%2").arg(p.x()).arg(p.y())));
    // Union with the infinite area stays infinite.
    QVERIFY(!ep::combineClip(std::nullopt, area, 2));
}

void EmfPlusTest::gdi_paths_and_parallelograms() {
    const QPolygonF points{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {20, 0}, {25, 5}, {30, 0}, {35, 5}};
    const std::uint8_t types[] = {0, 1, 1, 0x81, 0, 3, 3, 3};
    const QPainterPath path = ep::gdiPath(points, types);
    QVERIFY(path.contains(QPointF(5, 5)));            // the closed square
    QCOMPARE(path.currentPosition(), QPointF(35, 5)); // the curve's end
    QCOMPARE(path.elementAt(6).type, QPainterPath::CurveToElement);
    // A curve short of points continues as lines rather than reading past.
    const std::uint8_t shortCurve[] = {0, 3, 3};
    QCOMPARE(ep::gdiPath(QPolygonF{{0, 0}, {1, 1}, {2, 2}}, shortCurve).elementCount(), 3);

    const QTransform m = ep::parallelogram(QRectF(0, 0, 4, 2), {10, 10}, {10, 18}, {6, 10});
    QCOMPARE(m.map(QPointF(0, 0)), QPointF(10, 10));
    QCOMPARE(m.map(QPointF(4, 0)), QPointF(10, 18));
    QCOMPARE(m.map(QPointF(0, 2)), QPointF(6, 10));
    QVERIFY(!ep::parallelogram(QRectF(0, 0, 0, 2), {}, {}, {}).isInvertible());
}

namespace {

// The caps the cap cases use, by name.
const ep::LineCap* capNamed(const QString& name) {
    static const QHash<QString, ep::LineCap> caps = [] {
        QHash<QString, ep::LineCap> c;
        c.insert(QStringLiteral("filled arrow"), ep::arrowCap(4, 4, 0, true));
        c.insert(QStringLiteral("outlined arrow"), ep::arrowCap(4, 4, 0, false));
        c.insert(QStringLiteral("hollow arrow"), ep::arrowCap(4, 4, 4, true));
        ep::LineCap square;
        square.fill.addRect(-1, -1, 2, 2);
        square.baseInset = 1;
        square.widthScale = 2;
        c.insert(QStringLiteral("square"), square);
        square.baseCap = 2;
        c.insert(QStringLiteral("square on a round base"), square);
        c.insert(QStringLiteral("triangle"), *ep::standardCap(3));
        c.insert(QStringLiteral("square anchor"), *ep::standardCap(0x11));
        c.insert(QStringLiteral("round anchor"), *ep::standardCap(0x12));
        c.insert(QStringLiteral("diamond anchor"), *ep::standardCap(0x13));
        c.insert(QStringLiteral("arrow anchor"), *ep::standardCap(0x14));
        return c;
    }();
    const auto it = caps.find(name);
    return it == caps.end() ? nullptr : &*it;
}

PathOf line(QPointF from, QPointF to) {
    return [=] {
        QPainterPath path(from);
        path.lineTo(to);
        return path;
    };
}

double distanceTo(QPointF p, QPointF a, QPointF b) {
    const QPointF d = b - a;
    const double t =
        std::clamp(QPointF::dotProduct(p - a, d) / QPointF::dotProduct(d, d), 0.0, 1.0);
    return QLineF(p, a + d * t).length();
}

} // namespace

void EmfPlusTest::custom_caps_turn_with_the_line_and_cut_it_data() {
    QTest::addColumn<PathOf>("path");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QPointF>("lineFrom");
    QTest::addColumn<QPointF>("lineTo");
    QTest::addColumn<QList<QPointF>>("covered");
    QTest::addColumn<QList<QPointF>>("uncovered");
    // A pen 2 wide: the arrows are 8 wide and 8 long, the square 8 across.
    const PathOf right = line({0, 0}, {100, 0});
    QTest::newRow("filled arrow at the end, the line stopped at its base")
        << right << QString() << QStringLiteral("filled arrow") << QPointF(0, 0) << QPointF(92, 0)
        << QList<QPointF>{{99, 0}, {93, 3}} << QList<QPointF>{{101, 0}, {93, 4.5}};
    QTest::newRow("turned with a line going down")
        << line({0, 0}, {0, 100}) << QString() << QStringLiteral("filled arrow") << QPointF(0, 0)
        << QPointF(0, 92) << QList<QPointF>{{0, 99}, {3, 93}}
        << QList<QPointF>{{0, 101}, {4.5, 93}};
    QTest::newRow("at the start, pointing out of it")
        << right << QStringLiteral("filled arrow") << QString() << QPointF(8, 0) << QPointF(100, 0)
        << QList<QPointF>{{1, 0}, {7, 3}} << QList<QPointF>{{-1, 0}, {99, 0}};
    QTest::newRow("outlined arrow: its two sides, no base")
        << right << QString() << QStringLiteral("outlined arrow") << QPointF(0, 0) << QPointF(92, 0)
        << QList<QPointF>{{96, 2}, {96, -2}, {100, 0}} << QList<QPointF>{{92, 0}, {95, 0}};
    QTest::newRow("a middle inset as long as the arrow: no arrow, the line still stops")
        << right << QString() << QStringLiteral("hollow arrow") << QPointF(0, 0) << QPointF(92, 0)
        << QList<QPointF>{} << QList<QPointF>{{99, 0}, {95, 0}};
    QTest::newRow("a path cap by its width scale, the line cut by its inset")
        << right << QString() << QStringLiteral("square") << QPointF(0, 0) << QPointF(96, 0)
        << QList<QPointF>{{103, 3}, {97, -3}} << QList<QPointF>{{105, 0}, {95, 0}};
    QTest::newRow("a custom cap's base cap where its inset ends the line")
        << right << QString() << QStringLiteral("square on a round base") << QPointF(0, 0)
        << QPointF(96, 0) << QList<QPointF>{{95.2, 0}} << QList<QPointF>{{94.8, 0}};
    // The standard caps, each end its own; the anchors twice the pen's width.
    QTest::newRow("arrow anchor: its vertex on the end, the line halfway into it")
        << right << QString() << QStringLiteral("arrow anchor") << QPointF(0, 0) << QPointF(98, 0)
        << QList<QPointF>{{99.5, 0}, {97, 1.5}, {96.2, -2.1}}
        << QList<QPointF>{{100.5, 0}, {97, 2}, {95.5, 0}};
    QTest::newRow("a round anchor at the start, a square anchor at the end")
        << right << QStringLiteral("round anchor") << QStringLiteral("square anchor")
        << QPointF(0, 0) << QPointF(100, 0) << QList<QPointF>{{101.9, 1.9}, {98, -1.9}, {-1.4, 1.4}}
        << QList<QPointF>{{102.5, 0}, {-2.1, 0}, {-1.5, 1.5}};
    QTest::newRow("diamond anchor: as wide as it is long")
        << right << QString() << QStringLiteral("diamond anchor") << QPointF(0, 0)
        << QPointF(100, 0) << QList<QPointF>{{101.9, 0}, {100, 1.9}, {101, 0.9}}
        << QList<QPointF>{{101, 1.1}, {102.1, 0}};
    QTest::newRow("triangle cap half the width long, a flat start")
        << right << QString() << QStringLiteral("triangle") << QPointF(0, 0) << QPointF(100, 0)
        << QList<QPointF>{{100.9, 0}, {100.4, 0.5}} << QList<QPointF>{{100.5, 0.6}, {-0.5, 0}};
    QTest::newRow("a Bezier cut within the inset, its arrow along its tangent")
        << PathOf([] {
               QPainterPath path(QPointF(0, 0));
               path.cubicTo(0, 50, 100, 50, 100, 0);
               return path;
           })
        << QString() << QStringLiteral("filled arrow") << QPointF(0, 0) << QPointF(99.2, 7.9)
        << QList<QPointF>{{100, 2}} << QList<QPointF>{{100, -1}, {98, 2}};
    QTest::newRow("a closed figure has none") << PathOf([] {
        QPainterPath path;
        path.addPolygon(QPolygonF{{0, 0}, {100, 0}, {0, 50}});
        path.closeSubpath();
        return path;
    }) << QStringLiteral("filled arrow") << QStringLiteral("filled arrow")
                                              << QPointF(0, 0) << QPointF(0, 0) << QList<QPointF>{}
                                              << QList<QPointF>{{0, -1}, {-1, 0}};
}

void EmfPlusTest::custom_caps_turn_with_the_line_and_cut_it() {
    QFETCH(PathOf, path);
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QPointF, lineFrom);
    QFETCH(QPointF, lineTo);
    QFETCH(QList<QPointF>, covered);
    QFETCH(QList<QPointF>, uncovered);
    const ep::CappedLine capped = ep::capLine(path(), capNamed(start), capNamed(end), 2);
    const QPointF first = capped.line.elementAt(0), last = capped.line.currentPosition();
    QVERIFY2(QLineF(first, lineFrom).length() < 0.01,
             qPrintable(QStringLiteral("starts at %1,%2").arg(first.x()).arg(first.y())));
    QVERIFY2(QLineF(last, lineTo).length() < 0.5,
             qPrintable(QStringLiteral("ends at %1,%2").arg(last.x()).arg(last.y())));
    auto covers = [&](QPointF p) {
        for (const ep::CapShape& cap : capped.caps) {
            if (cap.fill.contains(p))
                return true;
            for (const QPolygonF& side : cap.line.toSubpathPolygons())
                for (qsizetype i = 0; i + 1 < side.size(); ++i)
                    if (distanceTo(p, side[i], side[i + 1]) < 0.25)
                        return true;
        }
        return false;
    };
    for (const QPointF& p : covered)
        QVERIFY2(covers(p), qPrintable(QStringLiteral("%1,%2").arg(p.x()).arg(p.y())));
    for (const QPointF& p : uncovered)
        QVERIFY2(!covers(p), qPrintable(QStringLiteral("%1,%2").arg(p.x()).arg(p.y())));
    // A curve cut stays a curve.
    const int n = path().elementCount();
    if (path().elementAt(n - 1).type == QPainterPath::CurveToDataElement)
        QCOMPARE(capped.line.elementAt(capped.line.elementCount() - 1).type,
                 QPainterPath::CurveToDataElement);
}

void EmfPlusTest::plus_only_records_draw_data() {
    QTest::addColumn<Build>("build");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QPoint>("blankAt");
    QTest::newRow("fill rects with a colour")
        << Build([](EmfPlusBuilder& b) { fillRect(b, QRectF(10, 10, 40, 30), red); })
        << QPoint(30, 25) << red << QPoint(60, 25);
    QTest::newRow("fill rects with a brush object, 16-bit rectangles")
        << Build([](EmfPlusBuilder& b) {
               redBrushBluePen(b);
               b.plus(emfplus::FillRects, emfplus::compressed,
                      words({0, 1}) + EmfBuilder::shorts({10, 10, 40, 30}));
           })
        << QPoint(30, 25) << red << QPoint(60, 25);
    QTest::newRow("polygon") << Build([](EmfPlusBuilder& b) {
        b.plus(emfplus::FillPolygon, emfplus::colourBrush,
               EmfPlusBuilder::argb(red) + words({3}) +
                   EmfPlusBuilder::points({{10, 10}, {110, 10}, {10, 110}}));
    }) << QPoint(20, 20) << red
                             << QPoint(100, 100);
    QTest::newRow("ellipse") << Build([](EmfPlusBuilder& b) {
        b.plus(emfplus::FillEllipse, emfplus::colourBrush,
               EmfPlusBuilder::argb(red) + EmfPlusBuilder::rect({20, 20, 100, 60}));
    }) << QPoint(70, 50) << red
                             << QPoint(22, 22);
    QTest::newRow("pie: a quarter clockwise from three o'clock") << Build([](EmfPlusBuilder& b) {
        b.plus(emfplus::FillPie, emfplus::colourBrush,
               EmfPlusBuilder::argb(red) + floats({0, 90}) +
                   EmfPlusBuilder::rect({20, 20, 100, 100}));
    }) << QPoint(90, 90) << red << QPoint(90, 50);
    QTest::newRow("lines with a pen of four units") << Build([](EmfPlusBuilder& b) {
        redBrushBluePen(b);
        b.plus(emfplus::DrawLines, 1, words({2}) + EmfPlusBuilder::points({{10, 50}, {200, 50}}));
    }) << QPoint(100, 51) << blue << QPoint(100, 56);
    QTest::newRow("rectangle outline") << Build([](EmfPlusBuilder& b) {
        redBrushBluePen(b);
        b.plus(emfplus::DrawRects, 1, words({1}) + EmfPlusBuilder::rect({20, 20, 100, 100}));
    }) << QPoint(20, 70) << blue << QPoint(70, 70);
    QTest::newRow("path object filled") << Build([](EmfPlusBuilder& b) {
        b.object(2, emfplus::PathObject,
                 EmfPlusBuilder::path({{10, 10}, {100, 10}, {100, 100}}, {0, 1, 0x81}));
        b.plus(emfplus::FillPath, emfplus::colourBrush | 2, EmfPlusBuilder::argb(red));
    }) << QPoint(80, 30) << red << QPoint(30, 80);
    QTest::newRow("path object split over three records") << Build([](EmfPlusBuilder& b) {
        b.object(2, emfplus::PathObject,
                 EmfPlusBuilder::path({{10, 10}, {100, 10}, {100, 100}}, {0, 1, 0x81}), 3);
        b.plus(emfplus::FillPath, emfplus::colourBrush | 2, EmfPlusBuilder::argb(red));
    }) << QPoint(80, 30) << red << QPoint(30, 80);
    QTest::newRow("translate then scale the world") << Build([](EmfPlusBuilder& b) {
        b.plus(emfplus::TranslateWorldTransform, 0, floats({100, 50}));
        b.plus(emfplus::ScaleWorldTransform, 0, floats({2, 2}));
        fillRect(b, QRectF(0, 0, 20, 20), red);
    }) << QPoint(135, 85) << red << QPoint(20, 20);
    QTest::newRow("rotate the world a quarter turn") << Build([](EmfPlusBuilder& b) {
        b.plus(emfplus::TranslateWorldTransform, 0, floats({100, 20}));
        b.plus(emfplus::RotateWorldTransform, 0, floats({90}));
        fillRect(b, QRectF(0, 0, 60, 20), red);
    }) << QPoint(90, 60) << red << QPoint(130, 30);
    QTest::newRow("restore undoes what followed the save") << Build([](EmfPlusBuilder& b) {
        b.plus(emfplus::Save, 0, words({7}));
        b.plus(emfplus::TranslateWorldTransform, 0, floats({150, 150}));
        b.plus(emfplus::Restore, 0, words({7}));
        fillRect(b, QRectF(10, 10, 30, 30), red);
    }) << QPoint(25, 25) << red << QPoint(165, 165);
    QTest::newRow("page in millimetres") << Build([](EmfPlusBuilder& b) {
        b.plus(emfplus::SetPageTransform, 6, floats({1}));
        fillRect(b, QRectF(10, 10, 10, 10), red); // 37.8 .. 75.6 pixels
    }) << QPoint(56, 56) << red << QPoint(30, 30);
    QTest::newRow("clip rectangle") << Build([](EmfPlusBuilder& b) {
        b.plus(emfplus::SetClipRect, 0, EmfPlusBuilder::rect({0, 0, 50, 200}));
        fillRect(b, QRectF(0, 0, 200, 100), red);
    }) << QPoint(25, 50) << red << QPoint(75, 50);
    QTest::newRow("hatch: horizontal lines on a yellow ground") << Build([](EmfPlusBuilder& b) {
        b.object(3, emfplus::BrushObject, EmfPlusBuilder::hatchBrush(0, blue, yellow));
        b.plus(emfplus::FillRects, 0, words({3, 1}) + EmfPlusBuilder::rect({0, 0, 200, 100}));
    }) << QPoint(50, 3) << yellow << QPoint(50, 150);
    QTest::newRow("linear gradient from red to blue") << Build([](EmfPlusBuilder& b) {
        b.object(3, emfplus::BrushObject, EmfPlusBuilder::linearBrush({0, 0, 200, 10}, red, blue));
        b.plus(emfplus::FillRects, 0, words({3, 1}) + EmfPlusBuilder::rect({0, 0, 200, 100}));
    }) << QPoint(2, 50) << red << QPoint(100, 150);
    QTest::newRow("bitmap of argb pixels") << Build([](EmfPlusBuilder& b) {
        QImage image(4, 2, QImage::Format_ARGB32);
        image.fill(red);
        image.setPixelColor(0, 1, blue); // rows go from the top
        b.object(4, emfplus::ImageObject, EmfPlusBuilder::argbBitmap(image));
        b.plus(emfplus::DrawImage, 4,
               words({0, 2}) + EmfPlusBuilder::rect({0, 0, 4, 2}) +
                   EmfPlusBuilder::rect({0, 0, 80, 40}));
    }) << QPoint(5, 30) << blue << QPoint(100, 100);
    QTest::newRow("compressed PNG into a parallelogram") << Build([](EmfPlusBuilder& b) {
        QImage image(2, 2, QImage::Format_RGB32);
        image.fill(red);
        b.object(4, emfplus::ImageObject, EmfPlusBuilder::compressedBitmap(png(image)));
        b.plus(emfplus::DrawImagePoints, 4,
               words({0, 2}) + EmfPlusBuilder::rect({0, 0, 2, 2}) + words({3}) +
                   EmfPlusBuilder::points({{100, 10}, {100, 50}, {60, 10}}));
    }) << QPoint(80, 30) << red << QPoint(120, 30);
    QTest::newRow("a pen with a filled arrow at its end") << Build([](EmfPlusBuilder& b) {
        b.object(1, emfplus::PenObject,
                 EmfPlusBuilder::cappedPen(2, blue, {}, EmfPlusBuilder::arrowCap(4, 4, 0, true)));
        b.plus(emfplus::DrawLines, 1, words({2}) + EmfPlusBuilder::points({{20, 50}, {120, 50}}));
    }) << QPoint(114, 51) << blue << QPoint(123, 50);
    QTest::newRow("a pen with outlined arrows at both ends") << Build([](EmfPlusBuilder& b) {
        const QByteArray arrow = EmfPlusBuilder::arrowCap(4, 4, 0, false);
        b.object(1, emfplus::PenObject, EmfPlusBuilder::cappedPen(2, blue, arrow, arrow));
        b.plus(emfplus::DrawLines, 1, words({2}) + EmfPlusBuilder::points({{40, 100}, {200, 100}}));
    }) << QPoint(44, 98) << blue << QPoint(36, 100);
    const QRectF whole(0, 0, 48, 48), to(100, 50, 80, 60);
    const QPoint inTo(140, 80), leftOfTo(90, 80);
    QTest::newRow("metafile image: an EMF+ picture into a rectangle")
        << Build([=](EmfPlusBuilder& b) { drawMetafile(b, 4, redPicture(), whole, to); }) << inTo
        << red << leftOfTo;
    QTest::newRow("metafile image: an EMF's right half, its left half left out")
        << Build([](EmfPlusBuilder& b) {
               EmfBuilder e; // 200 x 100 device units
               e.record(emr::CreateBrushIndirect, {1, 0, 0xFF0000, 0})
                   .record(emr::SelectObject, {1})
                   .record(emr::SelectObject, {emr::nullPen})
                   .record(emr::Rectangle, {0, 0, 100, 100})
                   .record(emr::CreateBrushIndirect, {2, 0, 0x0000FF, 0})
                   .record(emr::SelectObject, {2})
                   .record(emr::Rectangle, {100, 0, 201, 101});
               drawMetafile(b, 3, e.bytes(), QRectF(100, 0, 100, 100), QRectF(120, 20, 100, 100));
           })
        << QPoint(170, 70) << red << QPoint(70, 70);
    QTest::newRow("metafile image: a placeable WMF into a parallelogram")
        << Build([](EmfPlusBuilder& b) {
               b.object(7, emfplus::ImageObject,
                        EmfPlusBuilder::metafileImage(2, redWmf().bytes()));
               b.plus(emfplus::DrawImagePoints, 7,
                      words({0, 2}) + EmfPlusBuilder::rect({0, 0, 1000, 500}) + words({3}) +
                          EmfPlusBuilder::points({{100, 10}, {100, 110}, {50, 10}}));
           })
        << QPoint(80, 60) << red << QPoint(120, 60);
    QTest::newRow("metafile image: a WMF without its placeable header, its window on the source")
        << Build([](EmfPlusBuilder& b) {
               drawMetafile(b, 1, redWmf().bytes().mid(22), QRectF(0, 0, 1000, 500),
                            QRectF(10, 10, 100, 50));
           })
        << QPoint(60, 35) << red << QPoint(60, 80);
    QTest::newRow("metafile image: its own clip reset stays where it is drawn")
        << Build([=](EmfPlusBuilder& b) {
               drawMetafile(b, 4, redPicture([](EmfPlusBuilder& inner) {
                                inner.plus(emfplus::ResetClip, 0, {});
                                fillRect(inner, QRectF(-1000, -1000, 5000, 5000), red);
                            }),
                            whole, to);
           })
        << inTo << red << leftOfTo;
    QTest::newRow("metafile image: within the clip of the picture it is drawn in")
        << Build([=](EmfPlusBuilder& b) {
               b.plus(emfplus::SetClipRect, 0, EmfPlusBuilder::rect({0, 0, 120, 192}));
               drawMetafile(b, 4, redPicture(), whole, to);
           })
        << QPoint(110, 80) << red << QPoint(150, 80);
    QTest::newRow("metafile image: a damaged one keeps what it drew")
        << Build(
               [=](EmfPlusBuilder& b) { drawMetafile(b, 4, redPicture().chopped(20), whole, to); })
        << inTo << red << leftOfTo;
    QTest::newRow("metafile image: a damaged header draws nothing, the rest draws")
        << Build([=](EmfPlusBuilder& b) {
               drawMetafile(b, 3, "not a metafile", whole, to);
               fillRect(b, QRectF(10, 10, 40, 30), red);
           })
        << QPoint(30, 25) << red << inTo;
    QTest::newRow("metafile image: nested three deep")
        << Build([=](EmfPlusBuilder& b) { drawMetafile(b, 4, nestedRed(3), whole, to); }) << inTo
        << red << leftOfTo;
    QTest::newRow("metafile image: nested four deep is left out") << Build([=](EmfPlusBuilder& b) {
        drawMetafile(b, 4, nestedRed(4), whole, to);
        fillRect(b, QRectF(10, 10, 40, 30), red);
    }) << QPoint(30, 25) << red << inTo;
    // The texture is 20 x 10: red then blue; x 45 and y 15 lie in the
    // second tile along and down.
    QTest::newRow("metafile texture: tiled, its left half")
        << Build([](EmfPlusBuilder& b) { fillTextured(b, halvesEmf()); }) << QPoint(45, 15) << red
        << QPoint(150, 150);
    QTest::newRow("metafile texture: tiled, its right half")
        << Build([](EmfPlusBuilder& b) { fillTextured(b, halvesEmf()); }) << QPoint(55, 25) << blue
        << QPoint(150, 150);
    QTest::newRow("metafile texture: under the brush's transform, twice as large")
        << Build(
               [](EmfPlusBuilder& b) { fillTextured(b, halvesEmf(), QTransform::fromScale(2, 2)); })
        << QPoint(65, 5) << blue << QPoint(150, 150);
    QTest::newRow("metafile texture: a damaged one keeps what it drew, the rest clear")
        << Build([](EmfPlusBuilder& b) { fillTextured(b, halvesEmf(true)); }) << QPoint(5, 5) << red
        << QPoint(15, 5);
    QTest::newRow("metafile texture: its tile the third picture down")
        << Build([=](EmfPlusBuilder& b) { drawMetafile(b, 4, texturedPicture(2), whole, to); })
        << QPoint(102, 52) << red << leftOfTo;
    // Its tile would be a fourth picture down: no texture, a black fill.
    QTest::newRow("metafile texture: counts a level of nesting")
        << Build([=](EmfPlusBuilder& b) { drawMetafile(b, 4, texturedPicture(3), whole, to); })
        << QPoint(102, 52) << QColor(Qt::black) << leftOfTo;
}

// Each full fill of the picture a metafile image draws, or a metafile
// texture's tile each time its brush is stored, counts as the outer
// picture's: done often enough, it goes past the outer budget.
void EmfPlusTest::metafile_images_spend_the_outer_budget() {
    const QByteArray fills = redPicture([](EmfPlusBuilder& inner) {
        for (int i = 0; i < 100; ++i)
            fillRect(inner, QRectF(0, 0, 48, 48), blue);
    });
    auto drawnTimes = [&](int times, bool texture) {
        EmfPlusBuilder b;
        const QByteArray image = EmfPlusBuilder::metafileImage(4, fills);
        if (!texture)
            b.object(7, emfplus::ImageObject, image);
        for (int i = 0; i < times; ++i) {
            if (!texture) {
                b.plus(emfplus::DrawImage, 7,
                       words({0, 2}) + EmfPlusBuilder::rect({0, 0, 48, 48}) +
                           EmfPlusBuilder::rect({0, 0, 240, 192}));
                continue;
            }
            b.object(7, emfplus::BrushObject, EmfPlusBuilder::textureBrush(image));
            b.plus(emfplus::FillRects, 0, words({7, 1}) + EmfPlusBuilder::rect({0, 0, 240, 192}));
        }
        return b.bytes();
    };
    for (bool texture : {false, true}) {
        QCOMPARE(load(drawnTimes(5, texture)).rendered().pixelColor(100, 100), red);
        try {
            load(drawnTimes(15, texture));
            QFAIL("loaded");
        } catch (const rtl::EInvalidGraphic& e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("メタファイルが無効です"));
        }
    }
}

void EmfPlusTest::plus_only_records_draw() {
    QFETCH(Build, build);
    QFETCH(QPoint, at);
    QFETCH(QColor, colour);
    QFETCH(QPoint, blankAt);
    EmfPlusBuilder b;
    build(b);
    const QImage image = load(b.bytes()).rendered();
    QCOMPARE(image.size(), QSize(240, 192));
    const QColor drawn = image.pixelColor(at);
    QVERIFY2(qAbs(drawn.red() - colour.red()) <= 8 && qAbs(drawn.green() - colour.green()) <= 8 &&
                 qAbs(drawn.blue() - colour.blue()) <= 8 && drawn.alpha() == 255,
             qPrintable(drawn.name(QColor::HexArgb)));
    QCOMPARE(qAlpha(image.pixel(blankAt)), 0);
}

// GDI+ centres pixel n on coordinate n unless the pixel offset mode is half
// (4) or high quality (2): a one-pixel line at y = 50 fills row 50, or
// straddles rows 49 and 50. The mode is saved and restored with the state.
void EmfPlusTest::pixel_offset_mode_places_thin_lines_data() {
    QTest::addColumn<Build>("modes");
    QTest::addColumn<QList<int>>("alphas"); // of rows 49, 50 and 51
    auto mode = [](quint16 m) {
        return Build([m](EmfPlusBuilder& b) { b.plus(emfplus::SetPixelOffsetMode, m, {}); });
    };
    const QList<int> centred{0, 255, 0}, straddling{128, 128, 0};
    QTest::newRow("default") << Build([](EmfPlusBuilder&) {}) << centred;
    QTest::newRow("none") << mode(3) << centred;
    QTest::newRow("high speed") << mode(1) << centred;
    QTest::newRow("half") << mode(4) << straddling;
    QTest::newRow("high quality") << mode(2) << straddling;
    QTest::newRow("half, saved and restored over none") << Build([](EmfPlusBuilder& b) {
        b.plus(emfplus::SetPixelOffsetMode, 4, {});
        b.plus(emfplus::Save, 0, words({1}));
        b.plus(emfplus::SetPixelOffsetMode, 3, {});
        b.plus(emfplus::Restore, 0, words({1}));
    }) << straddling;
}

void EmfPlusTest::pixel_offset_mode_places_thin_lines() {
    QFETCH(Build, modes);
    QFETCH(QList<int>, alphas);
    EmfPlusBuilder b;
    b.object(1, emfplus::PenObject, EmfPlusBuilder::pen(1, blue));
    modes(b);
    b.plus(emfplus::DrawLines, 1, words({2}) + EmfPlusBuilder::points({{10, 50}, {200, 50}}));
    const QImage image = load(b.bytes()).rendered();
    for (int row = 0; row < 3; ++row)
        QVERIFY2(qAbs(qAlpha(image.pixel(100, 49 + row)) - alphas[row]) <= 8,
                 qPrintable(QStringLiteral("row %1: alpha %2")
                                .arg(49 + row)
                                .arg(qAlpha(image.pixel(100, 49 + row)))));
}

void EmfPlusTest::text_draws_where_its_layout_says() {
    EmfPlusBuilder b;
    b.object(5, emfplus::FontObject, EmfPlusBuilder::font(24, 2, 1, QStringLiteral("DejaVu Sans")));
    // Without a format at the top left of its box; far-aligned by one;
    // glyphs on their baseline at an origin.
    const QString text = QStringLiteral("HHH");
    b.plus(emfplus::DrawString, emfplus::colourBrush | 5,
           EmfPlusBuilder::argb(red) + words({0xFFFFFFFF, text.size()}) +
               EmfPlusBuilder::rect({120, 0, 120, 40}) + EmfBuilder::utf16(text));
    b.object(6, emfplus::StringFormatObject, words({0xDBC01002, 0, 0, 2, 2, 0, 0}));
    b.plus(emfplus::DrawString, emfplus::colourBrush | 5,
           EmfPlusBuilder::argb(blue) + words({6, text.size()}) +
               EmfPlusBuilder::rect({0, 100, 120, 90}) + EmfBuilder::utf16(text));
    b.plus(emfplus::DrawDriverString, emfplus::colourBrush | 5,
           EmfPlusBuilder::argb(green) + words({1 | 4, 0, text.size()}) +
               EmfBuilder::shorts({'H', 'H', 'H'}) + // no padding before the origins
               EmfPlusBuilder::points({{10, 40}}) + QByteArray(8 * (text.size() - 1), '\0'));
    const QImage image = load(b.bytes()).rendered();
    auto inkIn = [&](QRect area, QColor colour) {
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.alpha() > 200 && qAbs(c.red() - colour.red()) < 60 &&
                    qAbs(c.green() - colour.green()) < 60 && qAbs(c.blue() - colour.blue()) < 60)
                    return true;
            }
        return false;
    };
    QVERIFY2(inkIn(QRect(121, 2, 40, 30), red), "at the top left of its box");
    QVERIFY(!inkIn(QRect(0, 0, 115, 40), red));
    QVERIFY2(inkIn(QRect(50, 160, 70, 30), blue), "far-aligned: bottom right of its box");
    QVERIFY(!inkIn(QRect(0, 100, 40, 50), blue));
    QVERIFY2(inkIn(QRect(10, 22, 50, 17), green), "on the baseline at its origin");
    QVERIFY(!inkIn(QRect(0, 42, 100, 20), green));
}

void EmfPlusTest::dual_file_draws_from_its_emf_records() {
    EmfPlusBuilder b(QSize(240, 192), true);
    fillRect(b, QRectF(0, 0, 240, 192), red);
    b.emf(emr::CreateBrushIndirect, {1, 0, 0xFF0000, 0})
        .emf(emr::SelectObject, {1})
        .emf(emr::SelectObject, {emr::nullPen})
        .emf(emr::Rectangle, {0, 0, 1000, 1000});
    const QImage image = load(b.bytes()).rendered();
    QCOMPARE(image.pixelColor(100, 100), blue);
}

void EmfPlusTest::emf_records_draw_only_after_get_dc() {
    EmfPlusBuilder b;
    auto blueRect = [&](int left) {
        b.emf(emr::CreateBrushIndirect, {1, 0, 0xFF0000, 0})
            .emf(emr::SelectObject, {1})
            .emf(emr::SelectObject, {emr::nullPen})
            .emf(emr::Rectangle, {left, 0, left + 50, 50});
    };
    blueRect(0); // stands in for the EMF+ drawing: not drawn
    b.plus(emfplus::GetDc, 0, {});
    blueRect(100); // handed over to: drawn
    fillRect(b, QRectF(0, 100, 10, 10), red);
    blueRect(180); // after the next EMF+ record: not drawn
    const QImage image = load(b.bytes()).rendered();
    QCOMPARE(qAlpha(image.pixel(25, 25)), 0);
    QCOMPARE(image.pixelColor(125, 25), blue);
    QCOMPARE(qAlpha(image.pixel(205, 25)), 0);
}

void EmfPlusTest::undrawable_plus_only_file_fails_with_the_metafile_message_data() {
    QTest::addColumn<Build>("build");
    QTest::newRow("a record type not played")
        << Build([](EmfPlusBuilder& b) { b.plus(emfplus::StrokeFillPath, 0, {}); });
    QTest::newRow("an unknown record type")
        << Build([](EmfPlusBuilder& b) { b.plus(0x40FF, 0, {}); });
    QTest::newRow("a brush slot never filled") << Build([](EmfPlusBuilder& b) {
        b.plus(emfplus::FillRects, 0, words({9, 1}) + EmfPlusBuilder::rect({0, 0, 9, 9}));
    });
    QTest::newRow("a pen slot holding a brush") << Build([](EmfPlusBuilder& b) {
        redBrushBluePen(b);
        b.plus(emfplus::DrawEllipse, 0, EmfPlusBuilder::rect({0, 0, 9, 9}));
    });
    QTest::newRow("more points than the record holds") << Build([](EmfPlusBuilder& b) {
        b.plus(emfplus::FillPolygon, emfplus::colourBrush,
               EmfPlusBuilder::argb(red) + words({1000}) + EmfPlusBuilder::points({{1, 1}}));
    });
    QTest::newRow("object parts outgrowing their total") << Build([](EmfPlusBuilder& b) {
        b.plus(emfplus::Object, 0x8000 | emfplus::PathObject << 8,
               words({8}) + QByteArray(16, '\0'));
    });
    QTest::newRow("a bitmap of a pixel format not drawn") << Build([](EmfPlusBuilder& b) {
        b.object(4, emfplus::ImageObject,
                 words({0xDBC01002, 1, 1, 1, 8, 0x0034400D, 0}) + QByteArray(8, '\0'));
    });
    QTest::newRow("a bitmap larger than its bytes") << Build([](EmfPlusBuilder& b) {
        b.object(4, emfplus::ImageObject,
                 words({0xDBC01002, 1, 100, 100, 400, 0x0026200A, 0}) + QByteArray(8, '\0'));
    });
    QTest::newRow("a compressed image of no raster kind") << Build([](EmfPlusBuilder& b) {
        b.object(4, emfplus::ImageObject, EmfPlusBuilder::compressedBitmap("not a picture"));
    });
    QTest::newRow("a pen's custom cap of an unknown type") << Build([](EmfPlusBuilder& b) {
        b.object(
            1, emfplus::PenObject,
            EmfPlusBuilder::cappedPen(2, blue, {}, words({0xDBC01002, 7}) + QByteArray(48, '\0')));
    });
    QTest::newRow("a matrix that is not finite") << Build([](EmfPlusBuilder& b) {
        b.plus(emfplus::SetWorldTransform, 0,
               floats({1, 0, 0, std::numeric_limits<float>::infinity(), 0, 0}));
    });
    QTest::newRow("a record longer than its comment") << Build([](EmfPlusBuilder& b) {
        b.emf(emr::GdiComment, words({16, 0x2B464D45, 0x4009, 64, 4, 0}));
    });
}

void EmfPlusTest::undrawable_plus_only_file_fails_with_the_metafile_message() {
    QFETCH(Build, build);
    EmfPlusBuilder b;
    build(b);
    try {
        load(b.bytes());
        QFAIL("loaded");
    } catch (const rtl::EInvalidGraphic& e) {
        QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("メタファイルが無効です"));
    }
}
