// The metafile image fixtures: what GDI+ shows of a metafile drawn as an
// image is the metafile played into the destination, clipped to the part
// of it the source rectangle names.
#include "EmfPlusBuilder.h"
#include "EmfPlusFixtures.h"
#include "FixtureProbes.h"
#include "WmfBuilder.h"

namespace fixtures {

namespace {

QByteArray words(std::initializer_list<qint64> v) {
    return EmfBuilder::words(v);
}

const QColor navy(0, 0, 128), orange(255, 140, 0), teal(0, 128, 128), red(220, 0, 0),
    yellow(240, 220, 0), green(0, 150, 0), blue(0, 0, 255);

// COLORREF of `c`, as GDI records hold colours.
qint64 colorref(QColor c) {
    return c.red() | c.green() << 8 | c.blue() << 16;
}

void fillRect(EmfPlusBuilder& b, QRectF r, QColor c) {
    b.plus(emfplus::FillRects, emfplus::colourBrush,
           EmfPlusBuilder::argb(c) + words({1}) + EmfPlusBuilder::rect(r));
}

void drawImage(EmfPlusBuilder& b, quint8 slot, QRectF from, QRectF to) {
    b.plus(emfplus::DrawImage, slot,
           words({0, 2}) + EmfPlusBuilder::rect(from) + EmfPlusBuilder::rect(to));
}

// An enhanced metafile of EMF records, 200 x 100 device units: navy, with an
// orange ellipse in the middle.
QByteArray enhanced() {
    EmfBuilder e;
    e.record(emr::CreateBrushIndirect, {1, 0, colorref(navy), 0})
        .record(emr::SelectObject, {1})
        .record(emr::SelectObject, {emr::nullPen})
        .record(emr::Rectangle, {0, 0, 201, 101})
        .record(emr::CreateBrushIndirect, {2, 0, colorref(orange), 0})
        .record(emr::SelectObject, {2})
        .record(emr::Ellipse, {50, 25, 150, 75});
    return e.bytes();
}

// A placeable metafile of 1000 x 500 units: teal, its left quarter red.
QByteArray placeable() {
    using namespace meta;
    WmfBuilder w;
    auto brush = [&](QColor c) {
        w.record(CreateBrushIndirect, WmfBuilder::words({0}) +
                                          WmfBuilder::dword(quint32(colorref(c))) +
                                          WmfBuilder::words({0}));
    };
    brush(teal);
    w.record(SelectObject, {0}).record(Rectangle, {500, 1000, 0, 0});
    brush(red);
    w.record(SelectObject, {1}).record(Rectangle, {500, 250, 0, 0});
    return w.bytes();
}

bool images(const QDir& dir) {
    EmfPlusBuilder b(QSize(336, 192));
    Probes p;
    b.object(0, emfplus::ImageObject, EmfPlusBuilder::metafileImage(3, enhanced()));
    // The whole picture at three quarters of its size: x 20 .. 170, y 20 .. 95.
    drawImage(b, 0, {0, 0, 200, 100}, {20, 20, 150, 75});
    p.mean({24, 24, 14, 10}, navy, "the enhanced picture's ground");
    p.mean({90, 53, 10, 8}, orange, "its ellipse, scaled with it");
    p.blank({20, 100, 150, 10}, "nothing below where it is drawn");
    // Its right half only, into 60 x 60 at x 200.
    drawImage(b, 0, {100, 0, 100, 100}, {200, 20, 60, 60});
    p.mean({203, 45, 10, 10}, orange, "the ellipse's right half at the left of the part drawn");
    p.mean({240, 24, 12, 10}, navy, "the ground of the right half");
    p.blank({185, 20, 12, 60}, "the left half is not drawn");
    p.blank({266, 20, 14, 60}, "nor anything right of the part");
    // The placeable one into a parallelogram sheared left going down.
    b.object(1, emfplus::ImageObject, EmfPlusBuilder::metafileImage(2, placeable()));
    b.plus(emfplus::DrawImagePoints, 1,
           words({0, 2}) + EmfPlusBuilder::rect({0, 0, 1000, 500}) + words({3}) +
               EmfPlusBuilder::points({{200, 110}, {320, 110}, {180, 170}}));
    p.mean({196, 135, 12, 10}, red, "the placeable picture's red quarter");
    p.mean({250, 130, 20, 15}, teal, "its teal ground");
    p.blank({160, 110, 12, 20}, "left of the sheared side");
    return writeFixture(dir, QStringLiteral("emfplus-metafile-images"), b.bytes(), p);
}

// A picture of 48 x 48 pixels in `colours[0]` drawing the next one, in the
// colours after it, into its middle half.
QByteArray nested(const QList<QColor>& colours) {
    EmfPlusBuilder b(QSize(48, 48));
    fillRect(b, {0, 0, 48, 48}, colours.front());
    if (colours.size() > 1) {
        b.object(0, emfplus::ImageObject, EmfPlusBuilder::metafileImage(4, nested(colours.mid(1))));
        drawImage(b, 0, {0, 0, 48, 48}, {12, 12, 24, 24});
    }
    return b.bytes();
}

bool nesting(const QDir& dir) {
    EmfPlusBuilder b(QSize(384, 192));
    Probes p;
    // Three deep: each drawn. Four deep: the fourth (blue) is left out, so
    // both show the same.
    b.object(0, emfplus::ImageObject,
             EmfPlusBuilder::metafileImage(4, nested({yellow, orange, green})));
    drawImage(b, 0, {0, 0, 48, 48}, {10, 10, 160, 160});
    b.object(1, emfplus::ImageObject,
             EmfPlusBuilder::metafileImage(4, nested({yellow, orange, green, blue})));
    drawImage(b, 1, {0, 0, 48, 48}, {210, 10, 160, 160});
    for (int left : {0, 200}) {
        p.mean({left + 15, 15, 20, 20}, yellow, "the first picture drawn");
        p.mean({left + 53, 53, 10, 10}, orange, "the second, in its middle");
        p.mean({left + 72, 72, 6, 6}, green, "the third, in the second's middle");
    }
    p.mean({85, 85, 10, 10}, green, "three deep: the third has nothing inside");
    p.mean({285, 85, 10, 10}, green, "four deep: the fourth is left out");
    return writeFixture(dir, QStringLiteral("emfplus-nested-images"), b.bytes(), p);
}

// An enhanced metafile of 20 x 20 device units: its left half navy, its
// right half orange, so its tiles show.
QByteArray halves() {
    EmfBuilder e(QRect(0, 0, 200, 200));
    e.record(emr::CreateBrushIndirect, {1, 0, colorref(navy), 0})
        .record(emr::SelectObject, {1})
        .record(emr::SelectObject, {emr::nullPen})
        .record(emr::Rectangle, {0, 0, 11, 21})
        .record(emr::CreateBrushIndirect, {2, 0, colorref(orange), 0})
        .record(emr::SelectObject, {2})
        .record(emr::Rectangle, {10, 0, 21, 21});
    return e.bytes();
}

bool texture(const QDir& dir) {
    EmfPlusBuilder b(QSize(240, 180));
    Probes p;
    const QByteArray image = EmfPlusBuilder::metafileImage(3, halves());
    // Tiles of 20 x 20 from the origin: x 20 .. 30 navy, 30 .. 40 orange.
    b.object(0, emfplus::BrushObject, EmfPlusBuilder::textureBrush(image));
    b.plus(emfplus::FillRects, 0, words({0, 1}) + EmfPlusBuilder::rect({20, 20, 200, 80}));
    p.mean({22, 22, 6, 6}, navy, "the first tile's left half");
    p.mean({32, 22, 6, 6}, orange, "its right half");
    p.mean({182, 82, 6, 6}, navy, "a tile further along and down, its left half");
    p.mean({192, 92, 6, 6}, orange, "and its right half");
    p.blank({20, 102, 200, 6}, "nothing below the rectangle filled");
    // The brush's transform doubles the tile: x 40 .. 60 navy, 60 .. 80 orange.
    b.object(1, emfplus::BrushObject,
             EmfPlusBuilder::textureBrush(image, QTransform::fromScale(2, 2)));
    b.plus(emfplus::FillRects, 0, words({1, 1}) + EmfPlusBuilder::rect({20, 110, 200, 60}));
    p.mean({42, 115, 14, 14}, navy, "the doubled tile's left half");
    p.mean({62, 115, 14, 14}, orange, "its right half");
    p.mean({142, 150, 14, 14}, orange, "the doubled tile further along");
    return writeFixture(dir, QStringLiteral("emfplus-metafile-texture"), b.bytes(), p);
}

} // namespace

bool metafileImageFixtures(const QDir& dir) {
    return images(dir) && nesting(dir) && texture(dir);
}

} // namespace fixtures
