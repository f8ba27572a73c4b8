// Helpers of scripts/make-metafile-fixtures.sh that need the picture layer:
//   emfplus OUTDIR              writes the EMF+ fixtures and their probes
//   gdi OUTDIR                  writes the EMF and WMF fixtures of records
//                               libEMF cannot write, and their probes
//   page PAGE.png FILE OUT.png  cuts a metafile's natural size out of the
//                               middle of a page rendering (LibreOffice puts
//                               a picture it converts in the middle of A4),
//                               on white
//   flatten IN.png OUT.png      puts a PNG on white
#include "EmfPlusBuilder.h"
#include "EmfPlusFixtures.h"
#include "FixtureProbes.h"
#include "ProducerComparison.h"
#include "WmfBuilder.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QTextStream>

#include <QtEndian>

#include <cstdio>
#include <exception>

using namespace fixtures;

namespace {

QByteArray words(std::initializer_list<qint64> v) {
    return EmfBuilder::words(v);
}

QImage onWhite(const QImage& image) {
    QImage result(image.size(), QImage::Format_RGB32);
    result.fill(Qt::white);
    QPainter(&result).drawImage(0, 0, image);
    return result;
}

bool savePng(const QImage& image, const QString& path) {
    return image.save(path, "PNG", 0);
}

bool write(const QDir& dir, const QString& name, EmfPlusBuilder& b, const Probes& p) {
    return writeFixture(dir, name, b.bytes(), p);
}

void fill(EmfPlusBuilder& b, quint8 brush, QRectF r) {
    b.plus(emfplus::FillRects, 0, words({brush, 1}) + EmfPlusBuilder::rect(r));
}

// Shapes, transforms, the save stack, clipping and brushes in EMF+ records
// only.
bool shapes(const QDir& dir) {
    EmfPlusBuilder b(QSize(336, 240));
    Probes p;
    const QColor navy(0, 0, 128), orange(255, 140, 0), teal(0, 128, 128);
    b.plus(emfplus::SetPageTransform, 2, EmfBuilder::floats({1}));
    b.plus(emfplus::SetAntiAliasMode, 0x0100, {});
    b.object(0, emfplus::BrushObject, EmfPlusBuilder::solidBrush(orange));
    b.object(1, emfplus::PenObject, EmfPlusBuilder::pen(3, navy));
    b.object(2, emfplus::BrushObject, EmfPlusBuilder::hatchBrush(5, navy, QColor(255, 255, 200)));
    b.object(3, emfplus::BrushObject,
             EmfPlusBuilder::linearBrush({120, 0, 100, 10}, QColor(255, 0, 0), QColor(0, 0, 255)));
    // A filled and outlined rectangle.
    fill(b, 0, {20, 20, 90, 60});
    b.plus(emfplus::DrawRects, 1, words({1}) + EmfPlusBuilder::rect({20, 20, 90, 60}));
    p.mean({50, 40, 20, 20}, orange, "filled rectangle");
    // An ellipse and a pie under a translated world.
    b.plus(emfplus::Save, 0, words({1}));
    b.plus(emfplus::TranslateWorldTransform, 0, EmfBuilder::floats({130, 20}));
    b.plus(emfplus::FillEllipse, emfplus::colourBrush,
           EmfPlusBuilder::argb(teal) + EmfPlusBuilder::rect({0, 0, 80, 60}));
    b.plus(emfplus::FillPie, emfplus::colourBrush,
           EmfPlusBuilder::argb(QColor(200, 0, 120)) + EmfBuilder::floats({0, 90}) +
               EmfPlusBuilder::rect({100, 0, 60, 60}));
    b.plus(emfplus::Restore, 0, words({1}));
    p.mean({160, 40, 20, 20}, teal, "translated ellipse");
    p.mean({262, 58, 10, 10}, QColor(200, 0, 120), "pie's lower right quarter");
    p.blank({238, 24, 16, 12}, "pie's upper half left empty");
    // A hatched square, a gradient band, a rotated rectangle and a path.
    fill(b, 2, {20, 100, 80, 80});
    p.ink({30, 110, 60, 60}, "diagonal cross hatch");
    fill(b, 3, {120, 100, 100, 30});
    p.mean({122, 110, 6, 10}, QColor(250, 0, 5), "gradient starts red");
    p.mean({212, 110, 6, 10}, QColor(10, 0, 245), "gradient ends blue");
    b.plus(emfplus::Save, 0, words({2}));
    b.plus(emfplus::TranslateWorldTransform, 0, EmfBuilder::floats({280, 110}));
    b.plus(emfplus::RotateWorldTransform, 0, EmfBuilder::floats({45}));
    b.plus(emfplus::FillRects, emfplus::colourBrush,
           EmfPlusBuilder::argb(navy) + words({1}) + EmfPlusBuilder::rect({-20, -20, 40, 40}));
    b.plus(emfplus::Restore, 0, words({2}));
    p.mean({276, 106, 8, 8}, navy, "turned square's middle");
    p.mean({278, 88, 4, 4}, navy, "near the turned square's top corner");
    p.blank({254, 84, 6, 6}, "outside the turned square");
    b.object(4, emfplus::PathObject,
             EmfPlusBuilder::path({{130, 150}, {170, 150}, {210, 230}, {150, 230}, {130, 190}},
                                  {0, 1, 3, 3, 0x83}));
    b.plus(emfplus::FillPath, emfplus::colourBrush | 4, EmfPlusBuilder::argb(QColor(0, 150, 0)));
    b.plus(emfplus::DrawPath, 4, words({1}));
    p.mean({140, 160, 10, 10}, QColor(0, 150, 0), "filled path");
    // Lines clipped to a rectangle.
    b.plus(emfplus::SetClipRect, 0, EmfPlusBuilder::rect({230, 150, 80, 80}));
    for (int i = 0; i < 6; ++i)
        b.plus(emfplus::DrawLines, 1,
               words({2}) + EmfPlusBuilder::points({{220, 150.0 + 15 * i}, {330, 150.0 + 15 * i}}));
    b.plus(emfplus::ResetClip, 0, {});
    // The rows the 3-pixel line at y 165 covers whole.
    p.mean({260, 164, 20, 2}, navy, "a line inside the clip");
    p.blank({312, 145, 20, 50}, "lines cut by the clip");
    return write(dir, QStringLiteral("emfplus-shapes"), b, p);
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
    return write(dir, QStringLiteral("emfplus-text"), b, p);
}

// A dual picture: the EMF+ records and the EMF records draw the same
// shapes, and a player that reads either shows the same.
bool dual(const QDir& dir) {
    EmfPlusBuilder b(QSize(240, 144), true);
    Probes p;
    b.plus(emfplus::SetPageTransform, 2, EmfBuilder::floats({1}));
    b.plus(emfplus::FillRects, emfplus::colourBrush,
           EmfPlusBuilder::argb(QColor(0, 128, 0)) + words({1}) +
               EmfPlusBuilder::rect({20, 20, 100, 100}));
    b.plus(emfplus::GetDc, 0, {});
    // The same in EMF records: the device has 10 pixels to 2.54 mm, as the
    // picture's 96 dots per inch.
    b.emf(emr::CreateBrushIndirect, {1, 0, 0x008000, 0})
        .emf(emr::SelectObject, {1})
        .emf(emr::SelectObject, {emr::nullPen})
        .emf(emr::Rectangle, {20, 20, 121, 121})
        .emf(emr::SelectObject, {emr::blackBrush})
        .emf(emr::DeleteObject, {1});
    p.mean({40, 40, 60, 60}, QColor(0, 128, 0), "the square both kinds of record draw");
    p.blank({140, 20, 80, 100}, "nothing right of it");
    return write(dir, QStringLiteral("emfplus-dual"), b, p);
}

bool writeFile(const QDir& dir, const QString& name, const QByteArray& bytes) {
    QFile file(dir.filePath(name));
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) > 0;
}

// Pictures of 400 x 300 pixels whose logical units are pixels.
EmfBuilder emf400x300() {
    return EmfBuilder(QRect(0, 0, 10583, 7938), {960, 960}, {254, 254});
}

QByteArray emfRegion(const QRect& r) {
    const QByteArray data = words({32, 1, 1, 16, r.left(), r.top(), r.right() + 1, r.bottom() + 1,
                                   r.left(), r.top(), r.right() + 1, r.bottom() + 1});
    return words({data.size(), 5}) + data; // RGN_COPY
}

// The meta region: the clip of the left part fixed by SetMetaRgn bounds
// every clip region set after it, a reset clip region leaves it, and
// RestoreDC takes it away.
bool metaRegion(const QDir& dir) {
    EmfBuilder b = emf400x300();
    Probes p;
    auto fill = [&b](quint32 ref, const QRect& r) {
        b.record(emr::CreateBrushIndirect, {1, 0, ref, 0})
            .record(emr::SelectObject, {1})
            .record(emr::Rectangle, {r.left(), r.top(), r.right() + 1, r.bottom() + 1})
            .record(emr::SelectObject, {emr::blackBrush})
            .record(emr::DeleteObject, {1});
    };
    b.record(emr::SelectObject, {emr::nullPen})
        .record(emr::SaveDc, {})
        .record(emr::IntersectClipRect, {20, 20, 220, 220})
        .record(emr::SetMetaRgn, {})
        .record(emr::ExtSelectClipRgn, emfRegion(QRect(120, 100, 260, 180)));
    fill(0xFF0000, QRect(0, 0, 400, 300));
    p.mean({130, 110, 80, 60}, QColor(0, 0, 255), "the clip region within the meta region");
    p.blank({240, 110, 120, 60}, "the clip region outside the meta region");
    p.blank({30, 110, 80, 60}, "the meta region outside the clip region");
    b.record(emr::ExtSelectClipRgn, {0, 5}); // the clip region reset
    fill(0x008000, QRect(0, 30, 400, 40));
    p.mean({30, 35, 180, 30}, QColor(0, 128, 0), "a reset clip region: the meta region clips");
    p.blank({240, 35, 140, 30}, "a reset clip region: nothing past the meta region");
    b.record(emr::RestoreDc, {-1});
    fill(0x0000FF, QRect(0, 240, 400, 40));
    p.mean({20, 245, 360, 30}, QColor(255, 0, 0), "restored: no meta region");
    return writeFile(dir, QStringLiteral("gdi-meta-region.emf"), b.bytes()) &&
           p.write(dir.filePath(QStringLiteral("gdi-meta-region.probes")));
}

// A 2 x 2 bitmap: red, green over blue, white.
QImage quadrants() {
    QImage image(2, 2, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(255, 0, 0));
    image.setPixel(1, 0, qRgb(0, 128, 0));
    image.setPixel(0, 1, qRgb(0, 0, 255));
    image.setPixel(1, 1, qRgb(255, 255, 255));
    return image;
}

// A right-to-left layout, the same in both formats: a rectangle, a run of
// text and the quadrants drawn on the left land on the right; the bitmap
// is mirrored, and then, with its orientation preserved, kept.
bool rightToLeft(const QDir& dir) {
    const QByteArray dib = WmfBuilder::dib(quadrants()); // a 40-byte header, then the bits
    EmfBuilder e = emf400x300();
    auto emfBitmap = [&](int x, int y) {
        const int at = 80;
        e.record(emr::StretchDiBits, words({0, 0, 0, 0, x, y, 0, 0, 2, 2, at, 40, at + 40,
                                            dib.size() - 40, 0, 0x00CC0020, 100, 100}) +
                                         dib);
    };
    e.record(emr::SetLayout, {1})
        .record(emr::CreateBrushIndirect, {1, 0, 0x0000FF, 0})
        .record(emr::SelectObject, {1})
        .record(emr::SelectObject, {emr::nullPen})
        .record(emr::Rectangle, {20, 20, 121, 81})
        .record(emr::ExtCreateFontIndirectW,
                words({2, -24, 0, 0, 0, 400, 0, 0}) +
                    EmfBuilder::utf16(QStringLiteral("DejaVu Sans").leftJustified(32, QChar(0))))
        .record(emr::SelectObject, {2})
        .record(emr::SetBkMode, {1})
        .record(emr::ExtTextOutW, words({0, 0, 0, 0, 1, 0, 0, 40, 110, 4, 76, 0, 0, 0, 0, 0, 0}) +
                                      EmfBuilder::utf16(QStringLiteral("Lbbb")));
    emfBitmap(20, 180);
    e.record(emr::SetLayout, {9});
    emfBitmap(200, 180);

    using namespace meta;
    WmfBuilder w(QRect(0, 0, 400, 300), 96);
    auto wmfBitmap = [&](int x, int y) {
        w.record(StretchDib, WmfBuilder::dword(0x00CC0020) +
                                 WmfBuilder::words({0, 2, 2, 0, 0, 100, 100, y, x}) + dib);
    };
    w.record(SetLayout, {1, 0})
        .record(CreateBrushIndirect,
                WmfBuilder::words({0}) + WmfBuilder::dword(0x0000FF) + WmfBuilder::words({0}))
        .record(SelectObject, {0})
        .record(CreatePenIndirect, WmfBuilder::words({5, 0, 0}) + WmfBuilder::dword(0))
        .record(SelectObject, {1})
        .record(Rectangle, {81, 121, 20, 20})
        .record(CreateFontIndirect, WmfBuilder::words({-24, 0, 0, 0, 400, 0, 0, 0, 0}) +
                                        QByteArray("DejaVu Sans").append('\0'))
        .record(SelectObject, {2})
        .record(SetBkMode, {1})
        .record(TextOut,
                WmfBuilder::words({4}) + WmfBuilder::text("Lbbb") + WmfBuilder::words({110, 40}));
    wmfBitmap(20, 180);
    w.record(SetLayout, {9, 0});
    wmfBitmap(200, 180);

    Probes p;
    p.mean({290, 30, 80, 40}, QColor(255, 0, 0), "the rectangle, mirrored to the right");
    p.blank({30, 30, 80, 40}, "nothing where it was recorded");
    p.ink({300, 110, 58, 30}, "the text, ending at its mirrored reference point");
    p.blank({20, 110, 120, 30}, "no text where it was recorded");
    p.mean({285, 185, 40, 40}, QColor(0, 128, 0), "the mirrored bitmap: green at top left");
    p.mean({335, 185, 40, 40}, QColor(255, 0, 0), "the mirrored bitmap: red at top right");
    p.mean({105, 185, 40, 40}, QColor(255, 0, 0), "the preserved bitmap: red at top left");
    p.mean({155, 185, 40, 40}, QColor(0, 128, 0), "the preserved bitmap: green at top right");
    return writeFile(dir, QStringLiteral("gdi-right-to-left.emf"), e.bytes()) &&
           writeFile(dir, QStringLiteral("gdi-right-to-left.wmf"), w.bytes()) &&
           p.write(dir.filePath(QStringLiteral("gdi-right-to-left.probes")));
}

// Flood fills on a 300 x 150 picture whose logical units are pixels: on
// the left a black frame three pixels wide round a blue disc, filled from
// inside out to the frame (the disc is not the border colour, so it is
// filled too); on the right a red square with a white hole, filled over
// its red only, clipped short of its right edge. The probes keep clear of
// the shapes' soft edges.
void floodFillProbes(Probes& p) {
    p.mean({28, 28, 10, 10}, QColor(0, 160, 0), "inside the frame: filled");
    p.mean({70, 70, 10, 10}, QColor(0, 160, 0), "the disc inside the frame: filled too");
    p.mean({19, 60, 1, 20}, Qt::black, "the frame: kept");
    p.blank({2, 2, 12, 12}, "outside the frame: untouched");
    p.mean({176, 26, 10, 10}, QColor(255, 255, 0), "the red surface: filled");
    p.blank({215, 65, 20, 20}, "the white hole: untouched");
    p.mean({262, 60, 10, 20}, QColor(255, 0, 0), "the red past the clip: kept");
    p.blank({285, 60, 10, 20}, "beside the square: untouched");
}

QByteArray floodFillEmf() {
    using namespace emr;
    EmfBuilder e(QRect(0, 0, 7938, 3969), {960, 960}, {254, 254});
    e.record(CreatePen, {1, 0, 3, 0, 0x000000})
        .record(CreateBrushIndirect, {2, 0, 0xFF0000, 0})
        .record(CreateBrushIndirect, {3, 0, 0x00A000, 0})
        .record(CreateBrushIndirect, {4, 0, 0x0000FF, 0})
        .record(CreateBrushIndirect, {5, 0, 0xFFFFFF, 0})
        .record(CreateBrushIndirect, {6, 0, 0x00FFFF, 0})
        .record(SelectObject, {nullPen})
        .record(SelectObject, {2})
        .record(Ellipse, {50, 50, 100, 100})
        .record(SelectObject, {1})
        .record(SelectObject, {nullBrush})
        .record(Rectangle, {20, 20, 130, 130})
        .record(SelectObject, {3})
        .record(ExtFloodFill, {30, 30, 0x000000, 0})
        .record(SelectObject, {nullPen})
        .record(SelectObject, {4})
        .record(Rectangle, {170, 20, 281, 131})
        .record(SelectObject, {5})
        .record(Rectangle, {205, 55, 246, 96})
        .record(SelectObject, {6})
        .record(IntersectClipRect, {0, 0, 255, 150})
        .record(ExtFloodFill, {180, 30, 0x0000FF, 1});
    return e.bytes();
}

// The same at ten units a pixel; WMF stores y before x, the colour and the
// kind before them.
QByteArray floodFillWmf() {
    using namespace meta;
    auto box = [](int l, int t, int r, int b) { return WmfBuilder::words({b, r, t, l}); };
    auto brush = [](quint32 ref) {
        return WmfBuilder::words({0}) + WmfBuilder::dword(ref) + WmfBuilder::words({0});
    };
    WmfBuilder w(QRect(0, 0, 3000, 1500), 960, 8);
    w.record(CreatePenIndirect, WmfBuilder::words({0, 30, 0}) + WmfBuilder::dword(0))   // 0
        .record(CreatePenIndirect, WmfBuilder::words({5, 0, 0}) + WmfBuilder::dword(0)) // 1
        .record(CreateBrushIndirect, brush(0xFF0000))                                   // 2
        .record(CreateBrushIndirect, brush(0x00A000))                                   // 3
        .record(CreateBrushIndirect, brush(0x0000FF))                                   // 4
        .record(CreateBrushIndirect, brush(0xFFFFFF))                                   // 5
        .record(CreateBrushIndirect, brush(0x00FFFF))                                   // 6
        .record(CreateBrushIndirect, WmfBuilder::words({1, 0, 0, 0}))                   // 7: none
        .record(SelectObject, {1})
        .record(SelectObject, {2})
        .record(Ellipse, box(500, 500, 1000, 1000))
        .record(SelectObject, {0})
        .record(SelectObject, {7})
        .record(Rectangle, box(200, 200, 1300, 1300))
        .record(SelectObject, {3})
        .record(FloodFill, WmfBuilder::dword(0x000000) + WmfBuilder::words({300, 300}))
        .record(SelectObject, {1})
        .record(SelectObject, {4})
        .record(Rectangle, box(1700, 200, 2810, 1310))
        .record(SelectObject, {5})
        .record(Rectangle, box(2050, 550, 2460, 960))
        .record(SelectObject, {6})
        .record(IntersectClipRect, box(0, 0, 2550, 1500))
        .record(ExtFloodFill, WmfBuilder::words({1}) + WmfBuilder::dword(0x0000FF) +
                                  WmfBuilder::words({300, 1800}));
    return w.bytes();
}

bool floodFills(const QDir& dir) {
    Probes p;
    floodFillProbes(p);
    return writeFile(dir, QStringLiteral("gdi-floodfill.emf"), floodFillEmf()) &&
           writeFile(dir, QStringLiteral("gdi-floodfill.wmf"), floodFillWmf()) &&
           p.write(dir.filePath(QStringLiteral("gdi-floodfill.probes")));
}

// A metafile's natural size: ours when we draw it, else (for an enhanced
// metafile we refuse) its frame at 96 dots per inch.
QSize naturalSize(const QString& path) {
    try {
        return producers::renderOurs(path).size();
    } catch (const std::exception&) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QByteArray header = file.read(40);
        if (header.size() < 40)
            return {};
        auto at = [&](int i) { return qFromLittleEndian<qint32>(header.constData() + i); };
        return QSize(qRound((at(32) - at(24)) * 96 / 2540.0),
                     qRound((at(36) - at(28)) * 96 / 2540.0));
    }
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 2 && args[0] == QLatin1String("emfplus")) {
        const QDir dir(args[1]);
        return shapes(dir) && text(dir) && dual(dir) && metafileImageFixtures(dir) &&
                       lineCapFixtures(dir)
                   ? 0
                   : 1;
    }
    if (args.size() == 2 && args[0] == QLatin1String("gdi")) {
        const QDir dir(args[1]);
        return metaRegion(dir) && rightToLeft(dir) && floodFills(dir) ? 0 : 1;
    }
    if (args.size() == 4 && args[0] == QLatin1String("page")) {
        const QImage page(args[1]);
        const QSize size = naturalSize(args[2]);
        if (page.isNull() || size.isEmpty())
            return 1;
        const QRect middle(
            QPoint((page.width() - size.width()) / 2, (page.height() - size.height()) / 2), size);
        return savePng(onWhite(page.copy(middle)), args[3]) ? 0 : 1;
    }
    if (args.size() == 3 && args[0] == QLatin1String("flatten"))
        return savePng(onWhite(QImage(args[1])), args[2]) ? 0 : 1;
    std::fprintf(
        stderr,
        "usage: %s emfplus OUTDIR | gdi OUTDIR | page PAGE.png FILE OUT.png | flatten IN OUT\n",
        argv[0]);
    return 2;
}
