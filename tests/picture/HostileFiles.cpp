// Hostile files built record by record: the GIF through the GIF builder, the
// JPEG through libjpeg with its frame header rewritten, and the metafiles
// with a small little-endian writer that fills in sizes and checksums.
#include "HostileFiles.h"

#include "EmfBuilder.h"
#include "Fixtures.h"
#include "WmfBuilder.h"

#include <QtEndian>

#include <cstdio> // jpeglib.h needs FILE
#include <jpeglib.h>

#include <cmath>
#include <cstdlib>
#include <initializer_list>

namespace fixtures {

namespace {

// Appends little-endian words; patch() rewrites one already written.
class Writer {
public:
    // qToLittleEndian fixes the byte order on any machine: 0x4D42 comes out as 42 4D. Returning
    // the writer lets a chain read in file order.
    Writer& u16(quint16 v) {
        char raw[2];
        qToLittleEndian(v, raw);
        bytes_.append(raw, 2);
        return *this;
    }
    Writer& u32(quint32 v) {
        char raw[4];
        qToLittleEndian(v, raw);
        bytes_.append(raw, 4);
        return *this;
    }
    Writer& u16s(std::initializer_list<quint16> words) {
        for (quint16 w : words)
            u16(w);
        return *this;
    }
    Writer& u32s(std::initializer_list<quint32> words) {
        for (quint32 w : words)
            u32(w);
        return *this;
    }
    // The four bytes at `at` must have been appended already. This serves totals that are known
    // only once the rest is written.
    void patch32(qsizetype at, quint32 v) { qToLittleEndian(v, bytes_.data() + at); }
    qsizetype size() const { return bytes_.size(); }
    const QByteArray& bytes() const { return bytes_; }

private:
    QByteArray bytes_;
};

// The placeable header (with its checksum) and the metafile header, for a
// file of `words` 16-bit words after the placeable header.
Writer wmfHeaders(quint16 right, quint16 bottom, quint16 unitsPerInch, quint32 words,
                  quint16 objects, quint32 largestRecord) {
    Writer w;
    // These fields take 4 + 2 + 8 + 2 + 4 = 20 bytes, the part that the checksum covers.
    w.u32(0x9AC6CDD7).u16(0).u16s({0, 0, right, bottom}).u16(unitsPerInch).u32(0);
    quint16 sum = 0;
    // The checksum is the exclusive or of the ten words so far, so it has to be worked out before
    // it is appended.
    for (qsizetype i = 0; i < 20; i += 2)
        sum ^= qFromLittleEndian<quint16>(w.bytes().constData() + i);
    w.u16(sum);
    // The 9 is this header's own length in words, and `words` has to include it. The largest
    // record is given in words too.
    w.u16s({1, 9, 0x300}).u32(words).u16(objects).u32(largestRecord).u16(0);
    return w;
}

// A 108-byte header over a 1000x1000-pixel, 100x100-mm reference device;
// `frame` in hundredths of a millimetre. Totals are patched by finish().
Writer emfHeader(quint32 frameRight, quint32 frameBottom, quint16 handles) {
    Writer w;
    w.u32s({1, 108, 0, 0, 999, 999, 0, 0, frameRight, frameBottom});
    // The third and fourth fields, at offsets 48 and 52, are the total bytes and records, zero
    // until finishEmf patches them. A field added before them would move those offsets.
    w.u32(0x464D4520).u32(0x10000).u32(0).u32(0).u16(handles).u16(0);
    // 1000 pixels over 100 mm are 10 to the millimetre; the last two values repeat the 100 mm in
    // micrometres. These 48 bytes bring the header to 40 + 20 + 48 = 108.
    w.u32s({0, 0, 0, 1000, 1000, 100, 100, 0, 0, 0, 100000, 100000});
    return w;
}

QByteArray finishEmf(Writer w, quint32 records) {
    // The end record goes in before the patches so that the total includes its 20 bytes. `records`
    // counts only what lies between, hence the 2 added for the header and this record.
    w.u32s({14, 20, 0, 16, 20}); // end of file, no palette
    w.patch32(48, quint32(w.size()));
    w.patch32(52, records + 2);
    return w.bytes();
}

// 16384 pixels at 96 pixels an inch, in hundredths of a millimetre.
constexpr quint32 hugeFrame = 433493;

} // namespace

QByteArray gifWithHugeScreen() {
    // The frame is one pixel, but the screen has 268 million, 1 GiB at 4 bytes each, so a check of
    // the frame's size alone does not bound the memory.
    return gif({.width = 1,
                .height = 1,
                .fill = 1,
                .corner = 1,
                .background = 3,
                .screenWidth = 16384,
                .screenHeight = 16384});
}

QByteArray gifOfOneColour(int side) {
    // Here the frame really has all its pixels, 67 million for a side of 8192, while long runs of
    // one colour need few LZW codes.
    return gif({.width = side, .height = side, .fill = 1, .corner = 1});
}

QByteArray rle8BitmapClaiming(int width, int height) {
    Writer w;
    // Headers of 14 and 40 bytes put the palette at 54, its two colours put the data at 62, and
    // six bytes of codes end the file at 68, whatever size is claimed.
    const quint32 palette = 14 + 40, data = palette + 2 * 4;
    const quint32 size = data + 6;
    w.u16(0x4D42).u32(size).u32(0).u32(data);
    w.u32(40).u32(quint32(width)).u32(quint32(height)).u16(1).u16(8).u32(1); // BI_RLE8
    w.u32(size - data).u32(2835).u32(2835).u32(2).u32(0);
    w.u32s({0x00FF0000, 0x000000FF}); // red, blue
    // Written low byte first, 0x0105 becomes 05 01: the run length, then the index. The bitmap
    // ends after this one short line, so the other claimed pixels have no data.
    w.u16s({0x0105, 0x0000, 0x0100}); // five pixels of index 1, end of line, end of bitmap
    return w.bytes();
}

QByteArray progressiveJpegClaiming(int width, int height) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &out, &size);
    // Only 8 x 8 pixels are encoded; the claimed size is written over these two values at the end.
    cinfo.image_width = 8;
    cinfo.image_height = 8;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // The defaults fill in the component table, so the sampling factors have to be set after this
    // call or they would be overwritten. At 1 x 1 no component is subsampled.
    jpeg_set_defaults(&cinfo);
    for (int c = 0; c < 3; ++c)
        cinfo.comp_info[c].h_samp_factor = cinfo.comp_info[c].v_samp_factor = 1;
    // A progressive file spreads the coefficients over several scans, so a decoder has to keep
    // them for the whole picture: three components of 2 bytes at 16384 x 16384 are 1.5 GiB.
    jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    unsigned char row[8 * 3] = {};
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW line = row;
        jpeg_write_scanlines(&cinfo, &line, 1);
    }
    jpeg_finish_compress(&cinfo);
    // `out` and `size` are final only after jpeg_finish_compress. The bytes are copied here
    // because the buffer that libjpeg allocated is freed below.
    QByteArray bytes(reinterpret_cast<const char*>(out), qsizetype(size));
    jpeg_destroy_compress(&cinfo);
    std::free(out);
    // SOF2: FF C2, length, precision, then height and width, big-endian.
    const qsizetype sof = bytes.indexOf("\xFF\xC2");
    Q_ASSERT(sof > 0);
    // Two bytes of marker, two of length and one of precision put the height at 5 and the width at
    // 7. Both fields are 16 bits, so a claim can reach 65535.
    qToBigEndian(quint16(height), bytes.data() + sof + 5);
    qToBigEndian(quint16(width), bytes.data() + sof + 7);
    return bytes;
}

QByteArray wmfWithHugeBounds() {
    // Nothing is drawn: 9 words of header and 3 of end record are the whole count. At 96 units an
    // inch the bounds alone ask for 16384 pixels a side at 96 dpi.
    Writer w = wmfHeaders(16384, 16384, 96, 9 + 3, 0, 3);
    w.u16s({3, 0, 0}); // end of file
    return w.bytes();
}

QByteArray emfWithHugeFrame() {
    // With no records between header and end the file is 108 + 20 = 128 bytes.
    return finishEmf(emfHeader(hugeFrame, hugeFrame, 1), 0);
}

QByteArray emfWithHugeObjectIndex() {
    Writer w = emfHeader(2000, 1000, 2);
    // The header announces 2 handles, but the index is 67,108,863. A table grown to fit it would
    // need that many entries for one record of 28 bytes.
    w.u32s({38, 28, 0x3FFFFFF, 0, 1, 0, 0x0000FF}); // CREATEPEN: index, style, width, colour
    return finishEmf(w, 1);
}

QByteArray wmfWithManyCreates(int size) {
    // The fixed part is 22 + 18 + 6 = 46 bytes and each pen takes 16, so `size` must be at least
    // 46. 1 << 20 gives 65533 pens and a file of 1,048,574 bytes.
    const int pens = (size - 46) / 16;
    // The header's object count has 16 bits, so it stops at 65535 however many pens follow.
    Writer w =
        wmfHeaders(1000, 1000, 1440, quint32(9 + 8 * pens + 3), quint16(std::min(pens, 0xFFFF)), 8);
    // No pen is deleted, so each one needs a slot of its own. The index goes into the colour,
    // which makes the first 65536 pens differ.
    for (int i = 0; i < pens; ++i)
        w.u16s({8, 0, 0x02FA, 0, 1, 0, quint16(i), 0}); // CREATEPENINDIRECT solid, width 1
    w.u16s({3, 0, 0});
    return w.bytes();
}

QByteArray emfExcludingClipRects(int count) {
    EmfBuilder b;
    b.record(emr::SelectObject, {emr::blackBrush});
    for (int i = 0; i < count; ++i) {
        // Holes of 3 on a grid of 5 span the 200 x 100 area with the first 800. Each is followed
        // by a fill of the whole area, so the clip is used at every stage: 800 fills meet about
        // 320,000 holes in all.
        const int x = i % 40 * 5, y = i / 40 % 20 * 5;
        b.record(emr::ExcludeClipRect, {x, y, x + 3, y + 3})
            .record(emr::Rectangle, {0, 0, 200, 100});
    }
    return b.bytes();
}

QByteArray wmfExcludingClipRects(int count) {
    WmfBuilder b(QRect(0, 0, 1000, 500), 1000, 8);
    for (int i = 0; i < count; ++i) {
        // WMF parameters run backwards, bottom, right, top, left: the hole goes from (x, y) to (x
        // + 15, y + 15), and the rectangle from (0, 0) to (1000, 500).
        const int x = i % 40 * 25, y = i / 40 % 20 * 25;
        b.record(meta::ExcludeClipRect, {y + 15, x + 15, y, x})
            .record(meta::Rectangle, {500, 1000, 0, 0});
    }
    return b.bytes();
}

QByteArray emfXoringClipRegions(int count) {
    EmfBuilder b;
    b.record(emr::SelectObject, {emr::blackBrush});
    for (int i = 0; i < count; ++i) {
        // The region header gives its own 32 bytes, then 50 rectangles of 16 bytes and their
        // bounds. The count has to match the loop below.
        QByteArray region = EmfBuilder::words({32, 1, 50, 50 * 16, 0, 0, 200, 100});
        for (int k = 0; k < 50; ++k) {
            // The shift by (3, 1) for each i matters because equal regions would cancel under
            // exclusive or. Squares of one list overlap too: k = 0 and 1 start at (0, 0) and (7,
            // 3) when i is 0. The remainders keep them in the bounds, at most 189 + 9 = 198
            // across.
            const int x = (k * 7 + i * 3) % 190, y = (k * 3 + i) % 90;
            region += EmfBuilder::words({x, y, x + 9, y + 9});
        }
        // The byte length, 32 + 800 = 832, comes before the mode, where 3 is exclusive or.
        b.record(emr::ExtSelectClipRgn, EmfBuilder::words({region.size(), 3}) + region)
            .record(emr::Rectangle, {0, 0, 200, 100});
    }
    return b.bytes();
}

QByteArray wmfFramingRegion(int rects, int count, int unitsPerInch) {
    // Fewer units to the inch make a larger picture: 1000 units are one inch at 1000, but over ten
    // inches at 96.
    WmfBuilder b(QRect(0, 0, 1000, 500), quint16(unitsPerInch), 8);
    // Objects take the lowest free slot, so the brush is 0 and the region 1. FrameRegion below
    // names the region first and then the brush, so the two creations must keep their order.
    b.record(meta::CreateBrushIndirect,
             WmfBuilder::words({0}) + WmfBuilder::dword(0xFF) + WmfBuilder::words({0}));
    std::vector<QRect> scattered;
    // The steps scatter squares of 7 units over the bounds: i = 27 gives (9, 351).
    for (int i = 0; i < rects; ++i)
        scattered.push_back(QRect(i * 37 % 990, i * 13 % 490, 7, 7));
    b.record(meta::CreateRegion, WmfBuilder::region(scattered));
    for (int i = 0; i < count; ++i)
        b.record(meta::FrameRegion, {1, 0, 2, 2});
    return b.bytes();
}

QByteArray wmfWideStar(int points, int width) {
    WmfBuilder b(QRect(0, 0, 1000, 500), 1000, 8);
    // The window of 100 units is what makes the pen so wide: 500 units are five times its side.
    b.record(meta::SetWindowExt, {100, 100})
        .record(meta::CreatePenIndirect,
                WmfBuilder::words({0, width, 0}) + WmfBuilder::dword(0x808080))
        .record(meta::SelectObject, {0});
    QByteArray star = WmfBuilder::words({points});
    // Each step is just under half a turn: for 200 points 99/200, or 178.2 degrees. So every edge
    // passes near the centre and crosses nearly all the others, and as 99 and 200 share no factor,
    // the star visits all 200 directions.
    const double step = 2 * 3.14159265358979 * (points / 2 - 1) / points;
    for (int k = 0; k < points; ++k)
        star += WmfBuilder::words(
            {int(50 + 50 * std::cos(k * step)), int(50 + 50 * std::sin(k * step))});
    return b.record(meta::Polygon, star).bytes();
}

QByteArray emfFontEscapementLeast() {
    // The fourth word, the escapement, is -2147483648, whose negation does not fit 32 bits. It is
    // written as a subtraction because -0x80000000 would be unsigned and so positive.
    return EmfBuilder()
        .record(emr::ExtCreateFontIndirectW,
                EmfBuilder::words({1, -20, 0, -0x7FFFFFFF - 1, 0, 400, 0, 0}) +
                    EmfBuilder::utf16(QString(32, QChar(0))))
        .record(emr::SelectObject, {1})
        .record(emr::ExtTextOutW,
                EmfBuilder::words({0, 0, 0, 0, 1, 0, 0, 10, 10, 1, 76, 0, 0, 0, 0, 0, 0}) +
                    EmfBuilder::utf16("H"))
        .bytes();
}

std::vector<HostileFile> hostileFiles() {
    // Each call builds every file anew. Labels such as "the same" lean on the row above, so those
    // rows must stay together, and the numbers in labels and file names have to be changed along
    // with the arguments.
    return {
        {"gif 1x1 frame on 16384x16384 screen", gifWithHugeScreen(), "huge-screen.gif"},
        {"progressive jpeg claiming 16384x16384", progressiveJpegClaiming(16384, 16384),
         "progressive-claiming-16384.jpg"},
        {"progressive jpeg claiming 10300x10300", progressiveJpegClaiming(10300, 10300),
         "progressive-claiming-10300.jpg"},
        {"one-colour gif 8192x8192", gifOfOneColour(8192), "one-colour-8192.gif"},
        {"rle8 bmp claiming 5792x5792", rle8BitmapClaiming(5792, 5792), "rle8-claiming-5792.bmp"},
        {"wmf 16384x16384 bounds", wmfWithHugeBounds(), "huge-bounds.wmf"},
        {"emf 16384x16384 frame", emfWithHugeFrame(), "huge-frame.emf"},
        {"emf huge object index", emfWithHugeObjectIndex(), "huge-object-index.emf"},
        {"wmf of 1 MB of object records", wmfWithManyCreates(1 << 20)},
        {"emf excluding 800 clip rectangles", emfExcludingClipRects(800),
         "excluding-800-clip-rects.emf"},
        {"wmf excluding 800 clip rectangles", wmfExcludingClipRects(800),
         "excluding-800-clip-rects.wmf"},
        {"emf xoring 60 clip regions", emfXoringClipRegions(60), "xoring-60-clip-regions.emf"},
        {"wmf framing a 1000-rectangle region 100 times", wmfFramingRegion(1000, 100),
         "framing-region-100-times.wmf"},
        {"the same at 96 units an inch", wmfFramingRegion(1000, 100, 96),
         "framing-region-100-times-96.wmf"},
        {"wmf star of 200 points with a wide pen", wmfWideStar(200, 500), "wide-pen-star.wmf"},
        {"emf font escapement of the least integer", emfFontEscapementLeast(),
         "font-escapement-int-min.emf"},
        {"emf bezier under a world scale of 1e20", emfBezierUnderHugeScale(),
         "bezier-under-huge-scale.emf"},
        {"emf+ beziers at coordinates of 1e20", emfPlusBeziersAtHugeCoordinates(),
         "plus-beziers-at-huge-coordinates.emf"},
        {"emf xoring two 200-point zigzag clip paths", emfXoringZigzagClipPaths(200),
         "xoring-zigzag-clip-paths.emf"},
        {"emf zigzag clip within a zigzag meta region", emfZigzagClipWithinZigzagMetaRegion(200),
         "zigzag-clip-within-meta-region.emf"},
        {"emf+ xoring 200-point zigzag clips", emfPlusXoringZigzagClips(200),
         "plus-xoring-zigzag-clips.emf"},
        {"emf+ region xoring 200-point zigzags", emfPlusXoringZigzagRegion(200),
         "plus-xoring-zigzag-region.emf"},
        {"emf+ excluding 800 clip rectangles", emfPlusExcludingClipRects(800),
         "plus-excluding-800-clip-rects.emf"},
        {"wmf 10 triangles reaching 8e6 px down", wmfFarTipPolygons(10), "far-tip-triangles.wmf"},
        {"emf 10 triangles reaching 8e6 px down", emfFarTipPolygons(10, 0),
         "far-tip-triangles.emf"},
        {"emf 10 such triangles, 26000-px pen", emfFarTipPolygons(10, 26000),
         "far-tip-triangles-wide-pen.emf"},
        {"emf 95 flood fills of the whole picture", emfFloodFills(95), "flood-fills.emf"},
        {"emf 1000 such flood fills", emfFloodFills(1000), "flood-fills-past-budget.emf"},
        {"emf+ 10 fills of a 2000-point zigzag", emfPlusZigzagFills(2000, 10),
         "plus-zigzag-fills.emf"},
        {"emf+ 3000 anchored figures stroked once", emfPlusAnchoredFigures(3000, 1),
         "plus-anchored-figures.emf"},
        {"the same stroked 20 times", emfPlusAnchoredFigures(3000, 20),
         "plus-anchored-figures-past-budget.emf"},
        {"emf+ 100 draws of one 2048x2048 png", emfPlusDrawingOneImage(2048, 100),
         "plus-100-draws-of-one-image.emf"},
        {"emf+ 20 draws of one 4096x4096 png", emfPlusDrawingOneImage(4096, 20)},
        {"emf+ string of em size 1e-38", emfPlusStringOfTinyEm(), "plus-string-of-tiny-em.emf"},
        {"emf+ images nested 3 deep, each drawn 100 times", emfPlusNestedImagesDrawnOften(100, 3),
         "plus-nested-images-drawn-often.emf"},
        {"the same, the innermost picture empty", emfPlusNestedImagesDrawnOften(100, 3, true),
         "plus-nested-empty-images-drawn-often.emf"},
        {"emf 100 stacked runs of 2000 characters", emfStackedText(100, 2000, 30)},
        {"emf 10 stacked runs of 200 at height 200", emfStackedText(10, 200, 200),
         "stacked-text-at-height-200.emf"},
        {"emf+ 100 wrapped 5000-char strings", emfPlusLongStrings(100, 5000, 100, 0, 1, true)},
        {"emf+ 100 one-line 5000-char strings", emfPlusLongStrings(100, 5000, 100, 0, 1, false)},
        {"emf+ the wrapped turned 30, scaled 10", emfPlusLongStrings(100, 5000, 100, 30, 10, true)},
        {"emf+ 38 wrapped at em 40, in budget", emfPlusLongStrings(38, 5000, 40, 0, 1, true)},
        {"emf+ 100 strings of 100 chars at em 70", emfPlusLongStrings(100, 100, 70, 0, 1, true),
         "plus-strings-at-em-70.emf"},
        {"emf+ 100 driver strings of 5000 chars",
         emfPlusDriverStrings(100, 5000, 100, 0, 1, false)},
        {"emf+ 100 driver strings of 5000 glyphs",
         emfPlusDriverStrings(100, 5000, 100, 0, 1, true)},
        {"emf+ 20 of 1000 glyphs at em 100", emfPlusDriverStrings(20, 1000, 100, 0, 1, true)},
        {"emf+ 10 of 200 glyphs at em 400", emfPlusDriverStrings(10, 200, 400, 0, 1, true),
         "plus-driver-glyphs-at-em-400.emf"},
        {"emf+ 10 of 200 glyphs turned, scaled 10", emfPlusDriverStrings(10, 200, 40, 30, 10, true),
         "plus-driver-glyphs-turned-scaled.emf"},
        {"emf+ 13 of 1000 chars at em 2, in budget",
         emfPlusDriverStrings(13, 1000, 2, 0, 1, false)},
        {"emf+ 10 of 1000 glyphs at em 50, in budget",
         emfPlusDriverStrings(10, 1000, 50, 0, 1, true)},
        {"emf+ texture of a metafile of 200 fills, filled 500 times",
         emfPlusMetafileTextureFills(48, 200, 1, 500), "plus-metafile-texture-filled-often.emf"},
        {"emf+ that texture brush stored 20 times", emfPlusMetafileTextureFills(48, 200, 20, 1),
         "plus-metafile-texture-stored-often.emf"},
        {"emf+ texture of a 16384x16384 metafile", emfPlusMetafileTextureFills(16384, 1, 1, 1),
         "plus-huge-metafile-texture.emf"},
    };
}

} // namespace fixtures
