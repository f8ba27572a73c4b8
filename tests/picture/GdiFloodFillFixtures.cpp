// The flood fill fixtures (gdi-floodfill.emf and .wmf).
#include "FixtureProbes.h"
#include "GdiFixtures.h"
#include "WmfBuilder.h"

namespace fixtures {

namespace {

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

} // namespace

bool floodFillFixtures(const QDir& dir) {
    Probes p;
    floodFillProbes(p);
    return writeFile(dir, QStringLiteral("gdi-floodfill.emf"), floodFillEmf()) &&
           writeFile(dir, QStringLiteral("gdi-floodfill.wmf"), floodFillWmf()) &&
           p.write(dir.filePath(QStringLiteral("gdi-floodfill.probes")));
}

} // namespace fixtures
