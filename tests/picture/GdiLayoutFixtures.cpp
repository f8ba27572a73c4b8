// The right-to-left layout fixtures (gdi-right-to-left.emf and .wmf).
#include "FixtureProbes.h"
#include "GdiFixtures.h"
#include "WmfBuilder.h"

namespace fixtures {

namespace {

// Records one scene twice, through the EMF and the WMF builder, so that a single set of probes
// judges both pictures. Playback follows record order: the first layout record governs the shapes,
// the text and the first bitmap, the second only the last bitmap. Moving a layout record therefore
// changes what is mirrored.
QByteArray words(std::initializer_list<qint64> v) {
    return EmfBuilder::words(v);
}

// A 2 x 2 bitmap: red, green over blue, white.
QImage quadrants() {
    // Red and green share the top row, so mirroring swaps them and the probes can tell it from a
    // kept bitmap.
    QImage image(2, 2, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(255, 0, 0));
    image.setPixel(1, 0, qRgb(0, 128, 0));
    image.setPixel(0, 1, qRgb(0, 0, 255));
    image.setPixel(1, 1, qRgb(255, 255, 255));
    return image;
}

} // namespace

// A right-to-left layout, the same in both formats: a rectangle, a run of
// text and the quadrants drawn on the left land on the right; the bitmap
// is mirrored, and then, with its orientation preserved, kept.
bool rightToLeftFixtures(const QDir& dir) {
    const QByteArray dib = WmfBuilder::dib(quadrants()); // a 40-byte header, then the bits
    EmfBuilder e = emf400x300();
    auto emfBitmap = [&](int x, int y) {
        // Offsets count from the record's start: 8 bytes of type and size plus 18 words of 4 make
        // 80, and the bits follow the 40-byte header at 120.
        const int at = 80;
        e.record(emr::StretchDiBits, words({0, 0, 0, 0, x, y, 0, 0, 2, 2, at, 40, at + 40,
                                            dib.size() - 40, 0, 0x00CC0020, 100, 100}) +
                                         dib);
    };
    // EMF objects carry their own handles, here brush 1 and font 2. The text's offset 76 is
    // likewise 8 bytes plus 17 words.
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
    // 9 keeps the right-to-left bit 1 and adds 8, which preserves bitmap orientation.
    e.record(emr::SetLayout, {9});
    emfBitmap(200, 180);

    using namespace meta;
    // At 96 units per inch a unit is one pixel at 96 dpi, matching the EMF.
    WmfBuilder w(QRect(0, 0, 400, 300), 96);
    auto wmfBitmap = [&](int x, int y) {
        // WMF stores heights before widths and y before x, with the destination last.
        w.record(StretchDib, WmfBuilder::dword(0x00CC0020) +
                                 WmfBuilder::words({0, 2, 2, 0, 0, 100, 100, y, x}) + dib);
    };
    // WMF objects are numbered from 0 in order of creation, so brush, pen and font are 0, 1 and 2;
    // reordering the creations breaks the selections.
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
    // Across 400 pixels x mirrors to 400 - x, so 20 to 120 lands on 280 to 380.
    p.mean({290, 30, 80, 40}, QColor(255, 0, 0), "the rectangle, mirrored to the right");
    p.blank({30, 30, 80, 40}, "nothing where it was recorded");
    p.ink({300, 110, 58, 30}, "the text, ending at its mirrored reference point");
    p.blank({20, 110, 120, 30}, "no text where it was recorded");
    p.mean({285, 185, 40, 40}, QColor(0, 128, 0), "the mirrored bitmap: green at top left");
    p.mean({335, 185, 40, 40}, QColor(255, 0, 0), "the mirrored bitmap: red at top right");
    // The place is still mirrored, 200 to 300 landing on 100 to 200; only the pixels keep their
    // order.
    p.mean({105, 185, 40, 40}, QColor(255, 0, 0), "the preserved bitmap: red at top left");
    p.mean({155, 185, 40, 40}, QColor(0, 128, 0), "the preserved bitmap: green at top right");
    return writeFile(dir, QStringLiteral("gdi-right-to-left.emf"), e.bytes()) &&
           writeFile(dir, QStringLiteral("gdi-right-to-left.wmf"), w.bytes()) &&
           p.write(dir.filePath(QStringLiteral("gdi-right-to-left.probes")));
}

} // namespace fixtures
