// Metafile playback: the shared logical-to-device mapping and device context,
// and enhanced metafiles kept as records, drawn at any size, and refused
// cheaply when damaged.
#include "MetafileTest.h"

#include "EmfBuilder.h"
#include "EmfPlusBuilder.h"
#include "Fixtures.h"
#include "HostileFiles.h"
#include "WmfBuilder.h"

#include "picture/LoadPicture.h"
#include "picture/metafile/MetafileContext.h"
#include "picture/metafile/MetafileMapping.h"
#include "picture/metafile/MetafileRaster.h"
#include "picture/metafile/SymbolFonts.h"
#include "rtl/Exception.h"

#include <QTest>

using picture::metafile::DeviceContext;
using picture::metafile::MapMode;
using picture::metafile::Mapping;
using namespace fixtures;

Q_DECLARE_METATYPE(picture::metafile::Mapping)

namespace {

picture::TPicture load(const QByteArray& b) {
    return picture::loadPicture(reinterpret_cast<const std::byte*>(b.constData()),
                                std::size_t(b.size()));
}

Mapping mapping(MapMode mode, QPointF windowOrg = {}, QSizeF windowExt = {1, 1},
                QPointF viewportOrg = {}, QSizeF viewportExt = {1, 1}) {
    return Mapping{mode, windowOrg, windowExt, viewportOrg, viewportExt};
}

const QRgb red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255), none = qRgba(0, 0, 0, 0);

// Records that fill the device rectangle with `colour` through a new brush
// in slot 1 and no pen.
EmfBuilder& solidBrush(EmfBuilder& b, quint32 colourRef) {
    return b.record(emr::CreateBrushIndirect, {1, 0, colourRef, 0})
        .record(emr::SelectObject, {1})
        .record(emr::SelectObject, {emr::nullPen});
}

} // namespace

void MetafileTest::logical_to_device_follows_the_map_mode_data() {
    QTest::addColumn<Mapping>("mapping");
    QTest::addColumn<QPointF>("logical");
    QTest::addColumn<QPointF>("device");
    // The device has 10 pixels per millimetre.
    QTest::newRow("text shifts by the origins")
        << mapping(MapMode::Text, {10, 20}, {}, {1, 2}) << QPointF(15, 25) << QPointF(6, 7);
    QTest::newRow("lometric: tenths of a mm, y up")
        << mapping(MapMode::LoMetric) << QPointF(100, 100) << QPointF(100, -100);
    QTest::newRow("himetric: hundredths of a mm")
        << mapping(MapMode::HiMetric) << QPointF(1000, 1000) << QPointF(100, -100);
    QTest::newRow("loenglish: hundredths of an inch")
        << mapping(MapMode::LoEnglish) << QPointF(100, 100) << QPointF(254, -254);
    QTest::newRow("hienglish: thousandths of an inch")
        << mapping(MapMode::HiEnglish) << QPointF(1000, 1000) << QPointF(254, -254);
    QTest::newRow("twips") << mapping(MapMode::Twips) << QPointF(1440, 2880) << QPointF(254, -508);
    QTest::newRow("metric mode ignores the extents")
        << mapping(MapMode::HiMetric, {}, {7, 7}, {}, {3, 9}) << QPointF(1000, 1000)
        << QPointF(100, -100);
    QTest::newRow("metric mode keeps the origins")
        << mapping(MapMode::LoMetric, {100, 100}, {}, {5, 5}) << QPointF(200, 200)
        << QPointF(105, -95);
    QTest::newRow("anisotropic scales each axis")
        << mapping(MapMode::Anisotropic, {}, {100, 200}, {}, {50, 400}) << QPointF(10, 10)
        << QPointF(5, 20);
    QTest::newRow("anisotropic with origins")
        << mapping(MapMode::Anisotropic, {100, 100}, {1, 1}, {10, 10}, {2, 2}) << QPointF(110, 100)
        << QPointF(30, 10);
    QTest::newRow("anisotropic zero extent leaves its axis")
        << mapping(MapMode::Anisotropic, {}, {0, 10}, {}, {5, 20}) << QPointF(10, 10)
        << QPointF(10, 20);
    QTest::newRow("isotropic takes the smaller scale")
        << mapping(MapMode::Isotropic, {}, {100, 200}, {}, {50, 400}) << QPointF(10, 10)
        << QPointF(5, 5);
    QTest::newRow("isotropic keeps each axis' sign")
        << mapping(MapMode::Isotropic, {}, {100, 100}, {}, {200, -50}) << QPointF(10, 10)
        << QPointF(5, -5);
}

void MetafileTest::logical_to_device_follows_the_map_mode() {
    QFETCH(Mapping, mapping);
    QFETCH(QPointF, logical);
    QFETCH(QPointF, device);
    const QPointF got = picture::metafile::logicalToDevice(mapping, QSizeF(10, 10)).map(logical);
    QVERIFY2(std::abs(got.x() - device.x()) < 1e-9 && std::abs(got.y() - device.y()) < 1e-9,
             qPrintable(QString("(%1, %2)").arg(got.x()).arg(got.y())));
}

// Placeable metafiles put each new object in the lowest free slot.
void MetafileTest::object_slots_are_taken_lowest_first_within_the_handle_count() {
    DeviceContext dc(4);
    auto take = [&] {
        const auto slot = dc.freeSlot();
        if (slot)
            dc.put(*slot, picture::metafile::Palette{});
        return slot ? int(*slot) : -1;
    };
    QCOMPARE(take(), 0);
    QCOMPARE(take(), 1);
    QCOMPARE(take(), 2);
    dc.erase(1);
    dc.erase(0);
    dc.erase(0); // twice: still one free slot
    QCOMPARE(take(), 0);
    QCOMPARE(take(), 1);
    QCOMPARE(take(), 3);
    QCOMPARE(take(), -1);
    dc.put(4, picture::metafile::Palette{}); // past the handle count: ignored
    QVERIFY(dc.object(4) == nullptr);
}

void MetafileTest::restore_returns_to_a_saved_state() {
    DeviceContext dc(0);
    dc.state.textAlign = 1;
    dc.save();
    dc.state.textAlign = 2;
    dc.save();
    dc.state.textAlign = 3;
    dc.save();
    dc.restore(-2); // pops two, restoring the second saved
    QCOMPARE(dc.state.textAlign, 2u);
    dc.restore(5); // deeper than the stack: nothing
    QCOMPARE(dc.state.textAlign, 2u);
    dc.restore(1); // the first saved
    QCOMPARE(dc.state.textAlign, 1u);
    dc.restore(-1); // empty stack: nothing
    QCOMPARE(dc.state.textAlign, 1u);
}

void MetafileTest::emf_is_kept_as_records_and_copies_share_them() {
    const picture::TPicture picture = load(emfWithRedLeftHalf());
    QVERIFY(picture.metafile() != nullptr);
    QVERIFY(picture.image().isNull());
    const picture::TPicture copy = picture;
    QCOMPARE(copy.metafile(), picture.metafile());
    QCOMPARE(copy.kind(), picture::Kind::Emf);
    // Drawn at another size, it is played there, not scaled as pixels.
    const QImage half = copy.renderPart(QSize(38, 19), QRect(0, 0, 38, 19));
    QCOMPARE(half.pixel(18, 10), red);
    QCOMPARE(half.pixel(20, 10), none);
}

// A frame of 3 m x 3 m costs only the part that is drawn.
void MetafileTest::huge_frame_renders_only_the_visible_part() {
    EmfBuilder b(QRect(0, 0, 300000, 300000), {1000, 1000}, {100, 100});
    solidBrush(b, 0x0000FF).record(emr::Rectangle, {0, 0, 100, 100}); // first 10 mm
    const picture::TPicture picture = load(b.bytes());
    QCOMPARE(picture.size(), QSize(11339, 11339));
    const QImage part = picture.renderPart(picture.size(), QRect(0, 0, 105, 105));
    QCOMPARE(part.size(), QSize(105, 105));
    QCOMPARE(part.pixel(30, 30), red);
    QCOMPARE(part.pixel(50, 30), none);
}

void MetafileTest::emf_records_draw_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QRgb>("colour");
    using namespace emr;
    {
        EmfBuilder b;
        solidBrush(b, 0xFF0000)
            .record(CreatePalette, {2, 0x01000300})
            .record(SelectPalette, {2})
            .record(SelectObject, {2})
            .record(Rectangle, {0, 0, 200, 100});
        QTest::newRow("palette selection keeps the brush") << b.bytes() << QPoint(40, 20) << blue;
    }
    {
        // Lometric on 10 px/mm: one unit per device pixel, y up from the origin.
        EmfBuilder b;
        solidBrush(b, 0x0000FF)
            .record(SetMapMode, {2})
            .record(SetViewportOrgEx, {0, 100})
            .record(Rectangle, {0, 0, 100, 50}); // the bottom half of the left half
        QTest::newRow("lometric: y grows upwards, bottom drawn")
            << b.bytes() << QPoint(10, 30) << red;
        QTest::newRow("lometric: y grows upwards, top empty") << b.bytes() << QPoint(10, 8) << none;
    }
    {
        // A window of 20 x 10 units on a viewport of the whole frame.
        EmfBuilder b;
        solidBrush(b, 0x0000FF)
            .record(SetMapMode, {8})
            .record(SetWindowExtEx, {20, 10})
            .record(SetViewportExtEx, {200, 100})
            .record(Rectangle, {0, 0, 10, 10});
        QTest::newRow("anisotropic window fills the frame") << b.bytes() << QPoint(30, 30) << red;
    }
    {
        // Isotropic: 20 x 20 units on 200 x 100 pixels keeps 5 px per unit.
        EmfBuilder b;
        solidBrush(b, 0x0000FF)
            .record(SetMapMode, {7})
            .record(SetWindowExtEx, {20, 20})
            .record(SetViewportExtEx, {200, 100})
            .record(Rectangle, {0, 0, 20, 20});
        QTest::newRow("isotropic square stays square, inside")
            << b.bytes() << QPoint(30, 30) << red;
        QTest::newRow("isotropic square stays square, right of it")
            << b.bytes() << QPoint(45, 30) << none;
    }
    {
        // A pen 5 units wide on a mapping that shrinks it to a fifth of a pixel.
        EmfBuilder b;
        b.record(SetMapMode, {8})
            .record(SetWindowExtEx, {2000, 1000})
            .record(SetViewportExtEx, {200, 100})
            .record(ExtCreatePen, {1, 0, 0, 0, 0, 0x10000, 5, 0, 0x000000, 0, 0})
            .record(SelectObject, {1})
            .record(MoveToEx, {0, 205})
            .record(LineTo, {2000, 205});
        QTest::newRow("thin pen still one full pixel")
            << b.bytes() << QPoint(40, 7) << qRgb(0, 0, 0);
    }
    addStateClippingAndBitmapRows();
}

// Rows of selection, clipping and bitmaps for emf_records_draw.
void MetafileTest::addStateClippingAndBitmapRows() {
    using namespace emr;
    {
        EmfBuilder b;
        solidBrush(b, 0x0000FF)
            .record(ExtCreateFontIndirectW, EmfBuilder::words({2, -20, 0, 0, 0, 700, 0, 0}) +
                                                EmfBuilder::utf16(QString(32, QChar(0))))
            .record(SelectObject, {2})
            .record(Rectangle, {0, 0, 200, 100});
        QTest::newRow("font selection keeps the brush") << b.bytes() << QPoint(40, 20) << red;
    }
    {
        // The clip is kept by SaveDC and comes back with RestoreDC.
        EmfBuilder b;
        solidBrush(b, 0x0000FF)
            .record(SaveDc, {})
            .record(IntersectClipRect, {0, 0, 100, 100})
            .record(SaveDc, {})
            .record(ExcludeClipRect, {0, 0, 50, 100})
            .record(RestoreDc, {-1})
            .record(Rectangle, {0, 0, 200, 100});
        const QByteArray clipped = b.bytes();
        QTest::newRow("clip rectangle, inside") << clipped << QPoint(10, 20) << red;
        QTest::newRow("clip rectangle, outside") << clipped << QPoint(60, 20) << none;
        b.record(RestoreDc, {-1}).record(Rectangle, {0, 0, 200, 100});
        QTest::newRow("restored without clip") << b.bytes() << QPoint(60, 20) << red;
    }
    {
        // A region of the right half, in device units, replaces the clip.
        EmfBuilder b;
        solidBrush(b, 0x0000FF)
            .record(ExtSelectClipRgn, {48, 5, 32, 1, 1, 16, 100, 0, 200, 100, 100, 0, 200, 100})
            .record(Rectangle, {0, 0, 200, 100});
        QTest::newRow("clip region, inside") << b.bytes() << QPoint(60, 20) << red;
        QTest::newRow("clip region, outside") << b.bytes() << QPoint(10, 20) << none;
    }
    {
        // A meta region of the left half bounds the clip regions set after
        // it; resetting the clip region leaves the meta region, and
        // RestoreDC takes it away. Device x 30, 75 and 150 are image x 11,
        // 28 and 57.
        EmfBuilder b;
        solidBrush(b, 0x0000FF)
            .record(SaveDc, {})
            .record(IntersectClipRect, {0, 0, 100, 100})
            .record(SetMetaRgn, {})
            .record(ExtSelectClipRgn, {48, 5, 32, 1, 1, 16, 50, 0, 200, 100, 50, 0, 200, 100})
            .record(Rectangle, {0, 0, 200, 100});
        QTest::newRow("meta region: clip region within it") << b.bytes() << QPoint(28, 20) << red;
        QTest::newRow("meta region: outside the clip region")
            << b.bytes() << QPoint(11, 20) << none;
        QTest::newRow("meta region: clip region outside it") << b.bytes() << QPoint(57, 20) << none;
        b.record(ExtSelectClipRgn, {0, 5}).record(Rectangle, {0, 0, 200, 100});
        QTest::newRow("meta region: clip region reset, inside")
            << b.bytes() << QPoint(11, 20) << red;
        QTest::newRow("meta region: clip region reset, outside")
            << b.bytes() << QPoint(57, 20) << none;
        b.record(RestoreDc, {-1}).record(Rectangle, {0, 0, 200, 100});
        QTest::newRow("meta region: restored without") << b.bytes() << QPoint(57, 20) << red;
    }
    {
        // A right-to-left layout mirrors across the frame: shapes, and
        // clip regions in device units.
        EmfBuilder b;
        solidBrush(b, 0x0000FF).record(SetLayout, {1}).record(Rectangle, {0, 0, 50, 100});
        QTest::newRow("right to left: shape mirrored") << b.bytes() << QPoint(70, 20) << red;
        QTest::newRow("right to left: nothing where it was") << b.bytes() << QPoint(5, 20) << none;
        b.record(ExtSelectClipRgn, {48, 5, 32, 1, 1, 16, 0, 0, 100, 100, 0, 0, 100, 100})
            .record(Rectangle, {0, 0, 200, 100});
        QTest::newRow("right to left: device region mirrored")
            << b.bytes() << QPoint(45, 20) << red;
        QTest::newRow("right to left: device region mirrored, outside")
            << b.bytes() << QPoint(20, 20) << none;
    }
    {
        // A path recorded and made the clip.
        EmfBuilder b;
        solidBrush(b, 0x0000FF)
            .record(BeginPath, {})
            .record(Rectangle, {100, 0, 200, 100})
            .record(EndPath, {})
            .record(SelectClipPath, {5})
            .record(Rectangle, {0, 0, 200, 100});
        QTest::newRow("clip path, outside") << b.bytes() << QPoint(10, 20) << none;
    }
    {
        // A 2 x 1 bottom-up 24-bit bitmap, blue then red, over the frame.
        const QByteArray info = EmfBuilder::words({40, 2, 1, 0x00180001, 0, 8, 0, 0, 0, 0});
        const QByteArray bits = QByteArray::fromHex("FF0000"
                                                    "0000FF"
                                                    "0000");
        EmfBuilder b;
        b.record(StretchDiBits, EmfBuilder::words({0, 0, 199, 99, 0, 0, 0, 0, 2, 1, 80, 40, 120, 8,
                                                   0, 0x00CC0020, 200, 100}) +
                                    info + bits);
        QTest::newRow("stretched bitmap, left") << b.bytes() << QPoint(10, 20) << blue;
        QTest::newRow("stretched bitmap, right") << b.bytes() << QPoint(60, 20) << red;
        // BitBlt without a bitmap: BLACKNESS over the left half.
        b.record(BitBlt, {0, 0, 99, 99, 0, 0, 100, 100, 0x00000042, 0, 0, 0,
                          0, 0, 0,  0,  0, 0, 0,   0,   0,          0, 0});
        QTest::newRow("blackness") << b.bytes() << QPoint(10, 20) << qRgb(0, 0, 0);
    }
}

void MetafileTest::emf_records_draw() {
    QFETCH(QByteArray, bytes);
    QFETCH(QPoint, at);
    QFETCH(QRgb, colour);
    const QImage image = load(bytes).rendered();
    QCOMPARE(QString::number(image.pixel(at), 16), QString::number(colour, 16));
}

namespace {

// The picture of a text record at 100, 50 in a 200 x 100 device frame,
// after `state` records; `runs` records of the text, each from where the
// last one ended in the current-position mode.
QImage textImage(std::initializer_list<std::pair<quint32, QByteArray>> state, const QString& text,
                 int escapement = 0, int fontWidth = 0, int runs = 1) {
    using namespace emr;
    EmfBuilder b(QRect(0, 0, 5292, 2646), {1000, 1000}, {264, 264}); // 200 x 100 pixels
    b.record(ExtCreateFontIndirectW,
             EmfBuilder::words({1, -20, fontWidth, escapement, 0, 400, 0, 0}) +
                 EmfBuilder::utf16(QString(32, QChar(0))))
        .record(SelectObject, {1})
        .record(SetTextColor, {0x0000FF})
        .record(SetBkMode, {1});
    for (const auto& [type, params] : state)
        b.record(type, params);
    const QByteArray chars = EmfBuilder::utf16(text);
    for (int i = 0; i < runs; ++i)
        b.record(ExtTextOutW, EmfBuilder::words({0, 0, 0, 0, 1, 0, 0, 100, 50, text.size(), 76, 0,
                                                 0, 0, 0, 0, 0}) +
                                  chars);
    return load(b.bytes()).rendered();
}

// The box of the drawn pixels of textImage.
QRect textBox(std::initializer_list<std::pair<quint32, QByteArray>> state, const QString& text,
              int escapement = 0, int fontWidth = 0, int runs = 1) {
    const QImage image = textImage(state, text, escapement, fontWidth, runs);
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 128)
                box |= QRect(x, y, 1, 1);
    return box;
}

QByteArray align(quint32 flags) {
    return EmfBuilder::words({flags});
}

} // namespace

void MetafileTest::text_follows_alignment_colour_and_escapement() {
    using namespace emr;
    const QRect left = textBox({}, "HHH");
    QVERIFY2(std::abs(left.left() - 100) <= 3 && left.top() >= 50,
             qPrintable(QString::number(left.left())));
    QVERIFY(left.height() >= 10 && left.height() <= 20);
    const QRect right = textBox({{SetTextAlign, align(2)}}, "HHH");
    QVERIFY(std::abs(right.right() - 100) <= 3);
    const QRect centre = textBox({{SetTextAlign, align(6)}}, "HHH");
    QVERIFY(std::abs(centre.center().x() - 100) <= 3);
    const QRect baseline = textBox({{SetTextAlign, align(24)}}, "HHH");
    QVERIFY(std::abs(baseline.bottom() - 50) <= 2);
    const QRect turned = textBox({{SetTextAlign, align(24)}}, "HHH", 900);
    QVERIFY(turned.height() > turned.width());
    QVERIFY(turned.bottom() <= 51);
    // From the current position, which moves on: the run starts at 20, 50.
    const QRect current =
        textBox({{MoveToEx, EmfBuilder::words({20, 50})}, {SetTextAlign, align(1)}}, "HHH");
    QVERIFY(std::abs(current.left() - 20) <= 3);
}

void MetafileTest::text_width_and_turned_runs_from_the_current_position() {
    using namespace emr;
    // The font width stretches the glyphs across.
    const QRect narrow = textBox({}, "HHHH", 0, 4);
    const QRect wide = textBox({}, "HHHH", 0, 16);
    QVERIFY2(wide.width() > 3 * narrow.width(),
             qPrintable(QString("%1 and %2").arg(narrow.width()).arg(wide.width())));
    QVERIFY(std::abs(wide.height() - narrow.height()) <= 2);
    // Turned upwards, a second run from the current position continues
    // upwards from the first one's end.
    const std::pair<quint32, QByteArray> moveTo{MoveToEx, EmfBuilder::words({100, 90})},
        fromCurrent{SetTextAlign, align(1 | 24)};
    const QRect once = textBox({moveTo, fromCurrent}, "HHH", 900);
    const QRect twice = textBox({moveTo, fromCurrent}, "HHH", 900, 0, 2);
    QVERIFY2(twice.height() > once.height() * 17 / 10 && twice.width() <= once.width() + 2,
             qPrintable(QString("%1x%2 then %3x%4")
                            .arg(once.width())
                            .arg(once.height())
                            .arg(twice.width())
                            .arg(twice.height())));
    QVERIFY(std::abs(twice.bottom() - once.bottom()) <= 2);
}

// A right-to-left layout mirrors where text goes, not its glyphs: the run's
// box moves to its mirror image (100 is its own mirror in the frame) and
// reads as before, up to where glyphs fall within pixels.
void MetafileTest::right_to_left_text_keeps_its_glyphs_at_the_mirrored_place() {
    using namespace emr;
    const std::pair<quint32, QByteArray> rtl{SetLayout, EmfBuilder::words({1})};
    // The mean alpha difference of two pictures of the same size.
    auto apart = [](const QImage& a, const QImage& b) {
        double sum = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                sum += std::abs(qAlpha(a.pixel(x, y)) - qAlpha(b.pixel(x, y)));
        return sum / (a.width() * a.height());
    };
    for (const int escapement : {0, 900}) {
        // Left-aligned, mirrored: flat, where the unmirrored right-aligned
        // run lies; turned up, from the same point up, but with the cell
        // left of the baseline where it was right of it.
        const auto unmirrored = escapement == 0
                                    ? std::pair<quint32, QByteArray>{SetTextAlign, align(2)}
                                    : std::pair<quint32, QByteArray>{SetBkMode, align(1)};
        const QRect expected = textBox({unmirrored}, "Lb", escapement),
                    box = textBox({rtl}, "Lb", escapement);
        const bool placed = escapement == 0 ? std::abs(box.left() - expected.left()) <= 1
                                            : box.right() <= 100 && expected.left() >= 100;
        QVERIFY2(placed && std::abs(box.width() - expected.width()) <= 1 &&
                     box.top() == expected.top() && box.height() == expected.height(),
                 qPrintable(QDebug::toString(box) + QDebug::toString(expected)));
        const QSize size = box.size().boundedTo(expected.size());
        const QImage ours = textImage({rtl}, "Lb", escapement).copy(QRect(box.topLeft(), size)),
                     theirs = textImage({unmirrored}, "Lb", escapement)
                                  .copy(QRect(expected.topLeft(), size));
        QVERIFY2(apart(ours, theirs) * 2 < apart(ours, theirs.mirrored(true, false)),
                 qPrintable(QString("%1: %2 against %3")
                                .arg(escapement)
                                .arg(apart(ours, theirs))
                                .arg(apart(ours, theirs.mirrored(true, false)))));
    }
}

// EMR_SMALLTEXTOUT carries its characters in the record, as bytes or
// UTF-16, with no advances: it draws as EMR_EXTTEXTOUTW does.
void MetafileTest::small_text_out_draws_as_ext_text_out() {
    using namespace emr;
    auto picture = [](quint32 type, const QByteArray& params) {
        EmfBuilder b(QRect(0, 0, 5292, 2646), {1000, 1000}, {264, 264});
        b.record(ExtCreateFontIndirectW, EmfBuilder::words({1, -20, 0, 0, 0, 400, 0, 0}) +
                                             EmfBuilder::utf16(QString(32, QChar(0))))
            .record(SelectObject, {1})
            .record(SetBkMode, {1});
        return load(b.record(type, params).bytes()).rendered();
    };
    constexpr quint32 noRect = 0x100, smallChars = 0x200;
    const QImage ext = picture(
        ExtTextOutW, EmfBuilder::words({0, 0, 0, 0, 1, 0, 0, 100, 50, 3, 68, noRect, 0, 0, 0}) +
                         EmfBuilder::utf16("ABH"));
    const QImage bytes =
        picture(SmallTextOut, EmfBuilder::words({100, 50, 3, noRect | smallChars, 1, 0, 0}) +
                                  QByteArray("ABH\0", 4));
    const QImage wide =
        picture(SmallTextOut,
                EmfBuilder::words({100, 50, 3, 0, 1, 0, 0, 0, 0, 0, 0}) + EmfBuilder::utf16("ABH"));
    QVERIFY(ext != QImage(ext.size(), ext.format()));
    QVERIFY(bytes == ext);
    QVERIFY(wide == ext);
}

void MetafileTest::damaged_emf_fails_with_the_metafile_message_data() {
    QTest::addColumn<QByteArray>("bytes");
    using namespace emr;
    QTest::newRow("no end record") << EmfBuilder().record(SaveDc, {}).bytes(false);
    QTest::newRow("record size past the end")
        << EmfBuilder().raw(EmfBuilder::words({Rectangle, 400, 0, 0, 1, 1})).bytes();
    QTest::newRow("record size not a multiple of 4")
        << EmfBuilder().raw(EmfBuilder::words({SaveDc, 10, 0})).bytes();
    QTest::newRow("record size below 8")
        << EmfBuilder().raw(EmfBuilder::words({SaveDc, 4})).bytes();
    QTest::newRow("record shorter than its fields")
        << EmfBuilder().record(Rectangle, {0, 0}).bytes();
    QTest::newRow("point count past the record")
        << EmfBuilder().record(Polygon, {0, 0, 9, 9, 0x40000000, 1, 1}).bytes();
    QTest::newRow("polygon count past the record")
        << EmfBuilder()
               .record(PolyPolygon, {0, 0, 9, 9, 0x7FFFFFFF, 3, 3, 0, 0, 1, 1, 2, 2})
               .bytes();
    QByteArray headerPastEnd = EmfBuilder().bytes();
    headerPastEnd[4] = char(0xF0);
    QTest::newRow("header size past the end") << headerPastEnd;
    QTest::newRow("text longer than the record")
        << EmfBuilder()
               .record(ExtTextOutW, {0, 0, 0, 0, 1, 0, 0, 10, 10, 0x10000000, 76, 0, 0, 0, 0, 0, 0})
               .bytes();
    QTest::newRow("advances past the record")
        << EmfBuilder()
               .record(ExtTextOutW, {0, 0, 0, 0, 1, 0, 0, 10, 10, 2, 76, 0, 0, 0, 0, 0, 80, 0x48})
               .bytes();
    QTest::newRow("bitmap past the record")
        << EmfBuilder()
               .record(StretchDiBits, {0, 0, 9, 9, 0, 0, 0, 0, 1, 1, 80, 40, 120, 0x7FFFFFF0, 0,
                                       0x00CC0020, 10, 10})
               .bytes();
    QTest::newRow("region past the record")
        << EmfBuilder().record(ExtSelectClipRgn, {48, 5, 32, 1, 0x40000000, 16}).bytes();
    {
        // Strokes as wide as a picture of 1000 x 1000 pixels covering it,
        // 100 times over: far more work than any real picture takes.
        EmfBuilder b(QRect(0, 0, 26458, 26458));
        b.record(ExtCreatePen, {1, 0, 0, 0, 0, 0x10000, 3000, 0, 0, 0, 0})
            .record(SelectObject, {1});
        for (int i = 0; i < 100; ++i)
            b.record(MoveToEx, {0, 1300}).record(LineTo, {2646, 1300});
        QTest::newRow("strokes past the work budget") << b.bytes();
    }
    // Work the raster engine would pay far past the budget, refused before
    // it is done.
    QTest::newRow("a Bézier under a world scale of 1e20") << emfBezierUnderHugeScale();
    QTest::newRow("EMF+ Béziers at coordinates of 1e20") << emfPlusBeziersAtHugeCoordinates();
    QTest::newRow("zigzag clip paths combined by exclusive or") << emfXoringZigzagClipPaths(200);
    QTest::newRow("zigzag clip path within a zigzag meta region")
        << emfZigzagClipWithinZigzagMetaRegion(200);
    QTest::newRow("EMF+ zigzag clips combined by exclusive or") << emfPlusXoringZigzagClips(200);
    QTest::newRow("EMF+ region of zigzags combined by exclusive or")
        << emfPlusXoringZigzagRegion(200);
    QTest::newRow("EMF+ fills of a dense zigzag") << emfPlusZigzagFills(2000, 10);
    {
        // A monochrome brush of 4096 x 4096 pixels filling in a new text
        // colour each time: each fill colours 16 million pixels anew.
        constexpr int side = 4096;
        QByteArray header;
        for (qint64 v : {40, side, side})
            header += EmfBuilder::words({v});
        header += QByteArray::fromHex("01000100") + QByteArray(24, '\0');
        const qsizetype bits = qsizetype(side) * side / 8;
        EmfBuilder b;
        b.record(CreateMonoBrush,
                 EmfBuilder::words({1, 2, 32, header.size(), 32 + header.size(), bits}) + header +
                     QByteArray(bits, '\x55'))
            .record(SelectObject, {1});
        for (int i = 0; i < 10; ++i)
            b.record(SetTextColor, {i}).record(Rectangle, {0, 0, 10, 10});
        QTest::newRow("monochrome brush coloured past the work budget") << b.bytes();
    }
    {
        // Each fill paints the whole picture at whatever size it is drawn.
        EmfBuilder b;
        for (int i = 0; i < 2000; ++i)
            b.record(Rectangle, {-10, -10, 210, 110});
        QTest::newRow("whole-picture fills past the work budget") << b.bytes();
    }
    QTest::newRow("flood fills past the work budget") << emfFloodFills(1000);
    QTest::newRow("EMF+ strings of 5000 characters, laid out 100 times")
        << emfPlusLongStrings(100, 5000, 40, 0, 1, true);
    QTest::newRow("EMF+ glyphs drawn on one another, each an em of 100 pixels")
        << emfPlusDriverStrings(20, 1000, 100, 0, 1, true);
    QTest::newRow("EMF+ large glyphs, each drawn as a path")
        << emfPlusDriverStrings(10, 200, 400, 0, 1, true);
    QTest::newRow("frame 400 km wide")
        << EmfBuilder(QRect(0, 0, 40000000, 1000), {1000, 1000}, {100, 100}).bytes();
}

void MetafileTest::damaged_emf_fails_with_the_metafile_message() {
    QFETCH(QByteArray, bytes);
    try {
        load(bytes);
        QFAIL("no error");
    } catch (const rtl::EInvalidGraphic& e) {
        QCOMPARE(QString::fromStdString(e.message()), QString("メタファイルが無効です"));
    }
}

// Small files that once cost a gigabyte or seconds: each loads and draws.
void MetafileTest::hostile_emf_loads_and_draws_data() {
    QTest::addColumn<QByteArray>("bytes");
    using namespace emr;
    QTest::newRow("object index of four billion")
        << EmfBuilder()
               .record(CreatePen, {0xFFFFFFF0, 0, 1, 0, 0xFF})
               .record(SelectObject, {0xFFFFFFF0})
               .record(Rectangle, {0, 0, 10, 10})
               .bytes();
    QTest::newRow("object index at the largest handle count")
        << EmfBuilder({0, 0, 2000, 1000}, {1000, 1000}, {100, 100}, 0xFFFF)
               .record(CreateBrushIndirect, {0xFFFE, 0, 0xFF, 0})
               .record(SelectObject, {0xFFFE})
               .bytes();
    QTest::newRow("frame of 3 m") << EmfBuilder(QRect(0, 0, 300000, 300000), {1000, 1000},
                                                {100, 100})
                                         .record(Ellipse, {0, 0, 3000000, 3000000})
                                         .bytes();
    QTest::newRow("restore without save") << EmfBuilder().record(RestoreDc, {-0x7FFFFFFF}).bytes();
    QTest::newRow("800 clip rectangles excluded") << emfExcludingClipRects(800);
    QTest::newRow("60 clip regions combined by exclusive or") << emfXoringClipRegions(60);
    QTest::newRow("font escapement of the least integer") << emfFontEscapementLeast();
    QTest::newRow("EMF+ string of an em of 1e-38 world units") << emfPlusStringOfTinyEm();
    QTest::newRow("EMF+ excluding 800 clip rectangles") << emfPlusExcludingClipRects(800);
    QTest::newRow("triangles reaching 8e6 pixels down") << emfFarTipPolygons(10, 0);
    QTest::newRow("the same stroked with a 26000-pixel pen") << emfFarTipPolygons(10, 26000);
    QTest::newRow("EMF+ image drawn 100 times") << emfPlusDrawingOneImage(256, 100);
    QTest::newRow("EMF+ strings of 5000 characters within the budget")
        << emfPlusLongStrings(30, 5000, 40, 0, 1, true);
    QTest::newRow("EMF+ glyph numbers at em 50 within the budget")
        << emfPlusDriverStrings(10, 1000, 50, 0, 1, true);
}

void MetafileTest::hostile_emf_loads_and_draws() {
    QFETCH(QByteArray, bytes);
    const picture::TPicture picture = load(bytes);
    const QImage part = picture.renderPart(picture.size(), QRect(0, 0, 105, 105));
    QVERIFY(!part.isNull());
}

// Runs of a polyline within (0, 0) .. (100, 100), with where each starts
// along the whole line.
void MetafileTest::polyline_keeps_its_runs_within_a_rectangle_data() {
    QTest::addColumn<QPolygonF>("line");
    QTest::addColumn<QList<double>>("starts");
    QTest::addColumn<QList<int>>("points");
    QTest::newRow("inside") << QPolygonF{{10, 10}, {20, 10}, {20, 30}} << QList<double>{0}
                            << QList<int>{3};
    QTest::newRow("across") << QPolygonF{{-50, 50}, {150, 50}} << QList<double>{50}
                            << QList<int>{2};
    QTest::newRow("out and back in")
        << QPolygonF{{-10, 50}, {50, 50}, {50, -50}, {60, -50}, {60, 50}} << QList<double>{10, 220}
        << QList<int>{3, 2};
    QTest::newRow("outside") << QPolygonF{{200, 200}, {300, 300}} << QList<double>{}
                             << QList<int>{};
}

void MetafileTest::polyline_keeps_its_runs_within_a_rectangle() {
    QFETCH(QPolygonF, line);
    QFETCH(QList<double>, starts);
    QFETCH(QList<int>, points);
    const auto pieces = picture::metafile::clippedPolyline(line, QRectF(0, 0, 100, 100));
    QCOMPARE(qsizetype(pieces.size()), starts.size());
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        QCOMPARE(pieces[i].start, starts[qsizetype(i)]);
        QCOMPARE(pieces[i].points.size(), points[qsizetype(i)]);
        for (const QPointF& p : pieces[i].points)
            QVERIFY(QRectF(0, 0, 100, 100).adjusted(-1e-9, -1e-9, 1e-9, 1e-9).contains(p));
    }
}

// A triangle whose tip lies far below the rectangle keeps its part inside,
// with the same edges there.
void MetafileTest::polygon_clipped_to_a_rectangle_keeps_what_lies_inside() {
    const QPolygonF tall{{0, 0}, {400, 0}, {200, 8e6}};
    const QRectF box(0, 0, 400, 300);
    const QPolygonF part = picture::metafile::clippedPolygon(tall, box);
    QVERIFY(part.size() >= 4);
    for (const QPointF& p : part)
        QVERIFY(box.adjusted(-1e-6, -1e-6, 1e-6, 1e-6).contains(p));
    for (const QPointF inside : {QPointF(200, 150), QPointF(1, 10), QPointF(399, 10)})
        QCOMPARE(part.containsPoint(inside, Qt::OddEvenFill),
                 tall.containsPoint(inside, Qt::OddEvenFill));
}

namespace {

// A run of `text` at 20, 70 in a 200 x 100 device frame, in `face` and
// `charSet`, 60 pixels high: UTF-16 (EMR_EXTTEXTOUTW) or, when `bytes`,
// each character's low byte (EMR_EXTTEXTOUTA).
QByteArray emfRun(const QString& face, int charSet, const QString& text, bool bytes = false) {
    using namespace emr;
    EmfBuilder b(QRect(0, 0, 5292, 2646), {1000, 1000}, {264, 264});
    QString faceField = face.leftJustified(32, QChar(0));
    b.record(ExtCreateFontIndirectW,
             EmfBuilder::words({1, -60, 0, 0, 0, 400, qint64(charSet) << 24, 0}) +
                 EmfBuilder::utf16(faceField))
        .record(SelectObject, {1})
        .record(SetBkMode, {1})
        .record(SetTextAlign, {24});
    QByteArray chars;
    for (const QChar c : text)
        chars.append(char(c.unicode() & 0xFF));
    chars = bytes ? chars.leftJustified((chars.size() + 3) / 4 * 4, '\0') : EmfBuilder::utf16(text);
    return b
        .record(bytes ? ExtTextOutA : ExtTextOutW,
                EmfBuilder::words({0, 0, 0, 0, 1, 0, 0, 20, 70, text.size(), 68, 0x100, 0, 0, 0}) +
                    chars)
        .bytes();
}

// The same in a placeable metafile (META_TEXTOUT), its bytes as given.
QByteArray wmfRun(const QByteArray& face, int charSet, const QByteArray& bytes) {
    using namespace meta;
    WmfBuilder b; // 1000 x 500 units on a 96 x 48 picture
    b.record(CreateFontIndirect, WmfBuilder::words({-400, 0, 0, 0, 400, 0, charSet << 8, 0, 0}) +
                                     QByteArray(face).append('\0'))
        .record(SelectObject, {0})
        .record(SetBkMode, {1})
        .record(SetTextAlign, {24});
    return b
        .record(TextOut, WmfBuilder::words({qint32(bytes.size())}) + WmfBuilder::text(bytes) +
                             WmfBuilder::words({400, 50}))
        .bytes();
}

// The same as an EMF+ DrawString in `family`.
QByteArray plusRun(const QString& family, const QString& text) {
    EmfPlusBuilder b;
    b.object(5, emfplus::FontObject, EmfPlusBuilder::font(48, 2, 0, family));
    b.plus(emfplus::DrawString, emfplus::colourBrush | 5,
           EmfPlusBuilder::argb(QColor(0, 0, 0)) + EmfBuilder::words({0xFFFFFFFF, text.size()}) +
               EmfPlusBuilder::rect({10, 10, 220, 100}) + EmfBuilder::utf16(text));
    return b.bytes();
}

} // namespace

void MetafileTest::symbol_font_codes_stand_for_unicode_characters_data() {
    QTest::addColumn<int>("font");
    QTest::addColumn<uint>("code");
    QTest::addColumn<uint>("character");
    using picture::metafile::SymbolFont;
    QTest::newRow("Symbol a: alpha") << int(SymbolFont::symbol) << 0x61u << 0x3B1u;
    QTest::newRow("Symbol at U+F0xx") << int(SymbolFont::symbol) << 0xF061u << 0x3B1u;
    QTest::newRow("Symbol D: capital delta, not increment")
        << int(SymbolFont::symbol) << 0x44u << 0x394u;
    QTest::newRow("Symbol's brace piece") << int(SymbolFont::symbol) << 0xECu << 0x23A7u;
    QTest::newRow("Symbol 0xF0: no glyph") << int(SymbolFont::symbol) << 0xF0u << 0u;
    QTest::newRow("Wingdings Q: aeroplane") << int(SymbolFont::wingdings) << 0x51u << 0x2708u;
    QTest::newRow("Wingdings !: pencil, astral") << int(SymbolFont::wingdings) << 0x21u << 0x1F589u;
    QTest::newRow("Wingdings 0xFF: Windows logo, none")
        << int(SymbolFont::wingdings) << 0xFFu << 0u;
    QTest::newRow("Wingdings 2 0xF9, its last") << int(SymbolFont::wingdings2) << 0xF9u << 0x2042u;
    QTest::newRow("Wingdings 3 p: triangle") << int(SymbolFont::wingdings3) << 0x70u << 0x25B2u;
    QTest::newRow("Webdings 0xFF, its last") << int(SymbolFont::webdings) << 0xFFu << 0x1F54Au;
    QTest::newRow("space") << int(SymbolFont::webdings) << 0x20u << 0x20u;
    QTest::newRow("a character past the codes, as it is")
        << int(SymbolFont::wingdings) << 0x3B1u << 0x3B1u;
    QTest::newRow("no symbol font") << int(SymbolFont::none) << 0x61u << 0x61u;
}

void MetafileTest::symbol_font_codes_stand_for_unicode_characters() {
    QFETCH(int, font);
    QFETCH(uint, code);
    QFETCH(uint, character);
    QCOMPARE(uint(picture::metafile::symbolCharacter(picture::metafile::SymbolFont(font), code)),
             character);
}

// A symbol font's codes draw as the characters they stand for, in the face
// that holds them: the same pixels as that character in that face, not its
// Latin letter, in every text record and in EMF+.
void MetafileTest::symbol_font_text_draws_its_glyphs_data() {
    QTest::addColumn<QByteArray>("symbols");
    QTest::addColumn<QByteArray>("unicode");
    QTest::addColumn<QByteArray>("latin"); // what drawing the codes as letters shows
    const QString alpha(QChar(0x3B1)), plane(QChar(0x2708)), box(QChar(0x25AF));
    const QString serif = QStringLiteral("DejaVu Serif"), symbola = QStringLiteral("Symbola");
    QTest::newRow("EMF Symbol, wide")
        << emfRun(QStringLiteral("Symbol"), 2, QStringLiteral("a")) << emfRun(serif, 0, alpha)
        << emfRun(serif, 0, QStringLiteral("a"));
    QTest::newRow("EMF Symbol, wide at U+F061")
        << emfRun(QStringLiteral("symbol"), 2, QString(QChar(0xF061))) << emfRun(serif, 0, alpha)
        << emfRun(serif, 0, QStringLiteral("a"));
    QTest::newRow("EMF Symbol, bytes, default character set")
        << emfRun(QStringLiteral("Symbol"), 1, QStringLiteral("a"), true) << emfRun(serif, 0, alpha)
        << emfRun(serif, 0, QStringLiteral("a"));
    QTest::newRow("EMF Wingdings, bytes")
        << emfRun(QStringLiteral("Wingdings"), 2, QStringLiteral("Q"), true)
        << emfRun(symbola, 0, plane) << emfRun(symbola, 0, QStringLiteral("Q"));
    QTest::newRow("EMF Wingdings 0xFF: a missing glyph's box")
        << emfRun(QStringLiteral("Wingdings"), 2, QString(QChar(0xFF)), true)
        << emfRun(symbola, 0, box) << emfRun(symbola, 0, QString(QChar(0xFF)));
    QTest::newRow("EMF symbol font the machine lacks: missing glyphs' boxes")
        << emfRun(QStringLiteral("No Such Symbols"), 2, QStringLiteral("a"))
        << emfRun(QStringLiteral("No Such Symbols"), 0, box)
        << emfRun(QStringLiteral("No Such Symbols"), 0, QStringLiteral("a"));
    QTest::newRow("WMF Symbol") << wmfRun("Symbol", 2, "a")
                                << wmfRun("DejaVu Serif", 161, "\xE1") // alpha in cp1253
                                << wmfRun("DejaVu Serif", 0, "a");
    QTest::newRow("WMF Wingdings 0x80, default character set, not read as cp1252")
        << wmfRun("Wingdings", 1, "\x80") << wmfRun("Wingdings", 2, "\x80")
        << wmfRun("Symbola", 0, "\x80");
    QTest::newRow("EMF+ Wingdings at U+F051")
        << plusRun(QStringLiteral("Wingdings"), QString(QChar(0xF051))) << plusRun(symbola, plane)
        << plusRun(symbola, QStringLiteral("Q"));
}

void MetafileTest::symbol_font_text_draws_its_glyphs() {
    QFETCH(QByteArray, symbols);
    QFETCH(QByteArray, unicode);
    QFETCH(QByteArray, latin);
    QImage drawn, expected, letters;
    try {
        drawn = load(symbols).rendered();
        expected = load(unicode).rendered();
        letters = load(latin).rendered();
    } catch (const std::exception& e) {
        QFAIL(e.what());
    }
    QVERIFY(expected != QImage(expected.size(), expected.format()));
    QVERIFY(drawn == expected);
    QVERIFY(letters != expected);
}
