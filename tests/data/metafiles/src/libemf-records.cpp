// Writes enhanced metafiles through libEMF's GDI-style calls, one file per
// record family, each with a list of the pixels it must show ("probes"),
// so the picture layer is checked against what GDI defines, not against
// another player. libEMF writes no bitmaps (its StretchDIBits and
// SetDIBitsToDevice write nothing), raster operations, clipping, blends or
// gradients; those families come from the test builders instead. Built and run by
// scripts/make-metafile-fixtures.sh:
//   g++ -o libemf-records libemf-records.cpp -lEMF && ./libemf-records OUTDIR
// Coordinates are pixels of the picture at 96 dots per inch: the window is
// the picture in pixels and the viewport the reference device's share of it.
#include <libEMF/emf.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Probe {
    int x, y, w, h;
    const char* kind; // mean RRGGBB: the box's mean colour; ink / blank: some / no dark pixel
    unsigned colour;
    const char* what;
};

class Picture {
public:
    // A picture of `width` x `height` pixels (multiples of 150, so the
    // device's 3.2 pixels per millimetre come out whole).
    Picture(std::string dir, std::string name, int width, int height)
        : dir_(std::move(dir)), name_(std::move(name)) {
        // 150 pixels at 96 dots per inch are 3968.75 hundredths of a millimetre.
        const RECT frame{0, 0, width * 396875 / 15000, height * 396875 / 15000};
        file_ = std::fopen((dir_ + "/" + name_ + ".emf").c_str(), "wb");
        dc = CreateEnhMetaFileWithFILEA(0, file_, &frame, "Selvane fixtures");
        SetMapMode(dc, MM_ANISOTROPIC);
        SetWindowExtEx(dc, width, height, nullptr);
        SetViewportExtEx(dc, width * 127 / 150, height * 127 / 150, nullptr);
    }
    ~Picture() {
        CloseEnhMetaFileWithFILE(dc);
        std::fclose(file_);
        FILE* out = std::fopen((dir_ + "/" + name_ + ".probes").c_str(), "w");
        std::fprintf(out, "# x y w h kind colour what (pixels of the picture at 96 dpi)\n");
        for (const Probe& p : probes)
            std::fprintf(out, "%d %d %d %d %s %06X %s\n", p.x, p.y, p.w, p.h, p.kind, p.colour,
                         p.what);
        std::fclose(out);
    }
    void mean(int x, int y, int w, int h, unsigned rgb, const char* what) {
        probes.push_back({x, y, w, h, "mean", rgb, what});
    }
    void ink(int x, int y, int w, int h, const char* what) {
        probes.push_back({x, y, w, h, "ink", 0, what});
    }
    void blank(int x, int y, int w, int h, const char* what) {
        probes.push_back({x, y, w, h, "blank", 0xFFFFFF, what});
    }

    HDC dc;
    std::vector<Probe> probes;

private:
    std::string dir_, name_;
    FILE* file_;
};

// Sets the graphics mode the text records of a written file state.
void setGraphicsModeOfText(const std::string& path, unsigned mode) {
    FILE* f = std::fopen(path.c_str(), "r+b");
    std::vector<unsigned char> bytes;
    for (int c; (c = std::fgetc(f)) != EOF;)
        bytes.push_back((unsigned char)c);
    auto u32 = [&](std::size_t at) {
        return unsigned(bytes[at]) | unsigned(bytes[at + 1]) << 8 | unsigned(bytes[at + 2]) << 16 |
               unsigned(bytes[at + 3]) << 24;
    };
    for (std::size_t at = 0; at + 8 <= bytes.size() && u32(at + 4) >= 8; at += u32(at + 4)) {
        const unsigned type = u32(at);
        if (type == EMR_EXTTEXTOUTA || type == EMR_EXTTEXTOUTW) {
            std::fseek(f, long(at + 24), SEEK_SET);
            for (int i = 0; i < 4; ++i)
                std::fputc(int(mode >> 8 * i & 0xFF), f);
        }
    }
    std::fclose(f);
}

HBRUSH solid(COLORREF c) {
    return CreateSolidBrush(c);
}

void pens(const std::string& dir) {
    Picture p(dir, "libemf-pens", 450, 300);
    HDC dc = p.dc;
    // Cosmetic styles, one pixel wide.
    const int styles[] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT};
    for (int i = 0; i < 4; ++i) {
        HPEN pen = CreatePen(styles[i], 0, RGB(0, 0, 0));
        HGDIOBJ old = SelectObject(dc, pen);
        MoveToEx(dc, 20, 20 + 12 * i, nullptr);
        LineTo(dc, 160, 20 + 12 * i);
        SelectObject(dc, old);
        DeleteObject(pen);
    }
    p.ink(20, 18, 140, 5, "solid cosmetic line");
    // Geometric pens: caps and joins on a zig-zag 12 pixels wide.
    struct Geometric {
        DWORD style;
        COLORREF colour;
        int y;
    };
    const Geometric geometric[] = {
        {PS_ENDCAP_FLAT | PS_JOIN_MITER, RGB(220, 0, 0), 90},
        {PS_ENDCAP_ROUND | PS_JOIN_ROUND, RGB(0, 0, 220), 150},
        {PS_ENDCAP_SQUARE | PS_JOIN_BEVEL, RGB(0, 150, 0), 210},
    };
    for (const Geometric& g : geometric) {
        LOGBRUSH lb{BS_SOLID, g.colour, 0};
        HPEN pen = ExtCreatePen(PS_GEOMETRIC | PS_SOLID | g.style, 12, &lb, 0, nullptr);
        HGDIOBJ old = SelectObject(dc, pen);
        POINT zig[] = {{40, g.y + 20}, {90, g.y - 20}, {140, g.y + 20}, {190, g.y - 20}};
        Polyline(dc, zig, 4);
        SelectObject(dc, old);
        DeleteObject(pen);
    }
    p.mean(114, 88, 3, 3, 0xDC0000, "flat-capped red pen, middle of a stroke");
    p.blank(22, 110, 6, 4, "nothing beyond a flat cap");
    // The first end is at (40, 230), the stroke leaving up and to the right:
    // this pixel lies wholly within the square cap's corner, where neither
    // the stroke nor a round cap reach.
    p.mean(38, 236, 1, 1, 0x009600, "a square cap reaches past the end");
    // A null pen draws no outline round a filled rectangle.
    SelectObject(dc, GetStockObject(NULL_PEN));
    HBRUSH yellow = solid(RGB(250, 220, 0));
    HGDIOBJ oldBrush = SelectObject(dc, yellow);
    Rectangle(dc, 260, 20, 420, 100);
    p.mean(262, 40, 3, 40, 0xFADC00, "no outline where the pen is null");
    p.mean(300, 22, 80, 3, 0xFADC00, "no top edge where the pen is null");
    // A geometric pen whose brush is null draws nothing either.
    LOGBRUSH hollow{BS_NULL, 0, 0};
    HPEN none = ExtCreatePen(PS_GEOMETRIC | PS_SOLID, 6, &hollow, 0, nullptr);
    SelectObject(dc, none);
    Rectangle(dc, 260, 120, 420, 180);
    p.mean(261, 140, 4, 30, 0xFADC00, "no outline from a null-brush pen");
    // A thin grey geometric pen stays thin and grey.
    LOGBRUSH grey{BS_SOLID, RGB(128, 128, 128), 0};
    HPEN thin = ExtCreatePen(PS_GEOMETRIC | PS_SOLID, 1, &grey, 0, nullptr);
    SelectObject(dc, thin);
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, 260, 200, 420, 280);
    p.blank(264, 210, 150, 60, "inside a hollow rectangle");
    p.mean(300, 198, 80, 5, 0xE6E6E6, "a one-pixel grey edge, not a thick black one");
    // A wide cosmetic-style pen in logical units.
    HPEN wide = CreatePen(PS_SOLID, 8, RGB(0, 0, 128));
    SelectObject(dc, wide);
    MoveToEx(dc, 20, 270, nullptr);
    LineTo(dc, 200, 270);
    p.mean(60, 268, 100, 4, 0x000080, "an 8-pixel line");
    p.blank(60, 278, 100, 4, "nothing below its width");
    SelectObject(dc, GetStockObject(BLACK_PEN));
    SelectObject(dc, oldBrush);
    DeleteObject(wide);
    DeleteObject(thin);
    DeleteObject(none);
    DeleteObject(yellow);
}

void hatches(const std::string& dir) {
    Picture p(dir, "libemf-hatches", 450, 300);
    HDC dc = p.dc;
    SelectObject(dc, GetStockObject(NULL_PEN));
    for (int style = HS_HORIZONTAL; style <= HS_DIAGCROSS; ++style) {
        const int x = 20 + (style % 3) * 140, y = 20 + (style / 3) * 140;
        LOGBRUSH lb{BS_HATCHED, RGB(0, 0, 160), style};
        HBRUSH brush = CreateBrushIndirect(&lb);
        HGDIOBJ old = SelectObject(dc, brush);
        // The left half on an opaque yellow ground, the right half transparent.
        SetBkMode(dc, OPAQUE);
        SetBkColor(dc, RGB(255, 255, 0));
        Rectangle(dc, x, y, x + 60, y + 120);
        SetBkMode(dc, TRANSPARENT);
        Rectangle(dc, x + 60, y, x + 120, y + 120);
        SelectObject(dc, old);
        DeleteObject(brush);
        p.ink(x + 5, y + 5, 50, 50, "hatch lines on the opaque half");
        p.ink(x + 65, y + 5, 50, 50, "hatch lines on the transparent half");
    }
    // The opaque half is mostly yellow, the transparent one mostly white;
    // horizontal lines are 1 in 8 rows.
    p.mean(25, 25, 48, 48, 0xE0E014, "opaque ground of horizontal hatching");
    p.mean(85, 25, 48, 48, 0xE0E0F0, "transparent ground of horizontal hatching");
}

void text(const std::string& dir) {
    Picture p(dir, "libemf-text", 450, 300);
    HDC dc = p.dc;
    SetBkMode(dc, TRANSPARENT);
    auto font = [&](int height, int width, int escapement) {
        return CreateFontA(-height, width, escapement, escapement, FW_NORMAL, 0, 0, 0, ANSI_CHARSET,
                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH,
                           "DejaVu Sans");
    };
    auto show = [&](int x, int y, UINT align, HFONT f, const char* s) {
        HGDIOBJ old = SelectObject(dc, f);
        SetTextAlign(dc, align);
        TextOutA(dc, x, y, s, int(std::strlen(s)));
        SelectObject(dc, old);
    };
    HFONT upright = font(20, 0, 0);
    show(20, 20, TA_LEFT | TA_TOP, upright, "ABH");
    p.ink(20, 22, 40, 14, "left-top text below and right of its point");
    p.blank(0, 0, 120, 18, "nothing above a top-aligned run");
    show(430, 80, TA_RIGHT | TA_BOTTOM, upright, "ABH");
    p.ink(390, 62, 38, 14, "right-bottom text above and left of its point");
    p.blank(432, 50, 18, 40, "nothing right of a right-aligned run");
    p.blank(380, 82, 60, 16, "nothing below a bottom-aligned run");
    show(225, 130, TA_CENTER | TA_BASELINE, upright, "ABH");
    p.ink(210, 118, 30, 10, "centred text over its baseline");
    p.blank(150, 132, 150, 12, "nothing under the baseline of capitals");
    p.blank(150, 100, 40, 40, "nothing far left of centred text");
    // Escapement: a run turned a quarter turn anticlockwise reads upwards,
    // its glyphs to the left of the baseline.
    HFONT up = font(20, 0, 900);
    show(60, 280, TA_LEFT | TA_BASELINE, up, "ABHABH");
    p.ink(42, 200, 16, 70, "upward text left of its baseline");
    p.blank(64, 180, 30, 110, "nothing right of an upward baseline");
    // Centred and turned, as chart axis titles are.
    show(120, 220, TA_CENTER | TA_BOTTOM, up, "ABHABH");
    p.ink(102, 200, 16, 40, "turned centred text about its point");
    p.blank(102, 150, 16, 18, "turned centred text not all above its point");
    // The font width: a narrow font gives a short run.
    HFONT narrow = font(20, 4, 0);
    show(250, 200, TA_LEFT | TA_TOP, narrow, "WWWWWWWW");
    p.ink(252, 204, 20, 12, "narrow text");
    // The mean width is 4 of the face's 10.1 at this height: eight Ws end
    // near 314 instead of 408.
    p.blank(322, 196, 118, 30, "narrow text ends early");
    // The current-position mode: the second run follows the first.
    SetTextAlign(dc, TA_UPDATECP | TA_TOP);
    MoveToEx(dc, 250, 250, nullptr);
    HGDIOBJ old = SelectObject(dc, upright);
    TextOutA(dc, 0, 0, "AB", 2);
    TextOutA(dc, 0, 0, "HH", 2);
    SelectObject(dc, old);
    p.ink(252, 252, 24, 14, "first run at the current position");
    p.ink(280, 252, 24, 14, "second run after the first");
    p.blank(150, 250, 90, 30, "nothing before the current position");
    DeleteObject(upright);
    DeleteObject(up);
    DeleteObject(narrow);
}

void paths(const std::string& dir) {
    Picture p(dir, "libemf-paths", 450, 300);
    HDC dc = p.dc;
    HBRUSH teal = solid(RGB(0, 128, 128));
    SelectObject(dc, teal);
    SelectObject(dc, GetStockObject(NULL_PEN));
    // A five-pointed star: its middle is a hole by the alternate rule and
    // filled by the winding rule.
    auto star = [](int cx, int cy, POINT* out) {
        const int xs[] = {0, 59, -95, 95, -59}, ys[] = {-100, 81, -31, -31, 81};
        for (int i = 0; i < 5; ++i)
            out[i] = {cx + xs[i] * 8 / 10, cy + ys[i] * 8 / 10};
    };
    POINT points[5];
    star(100, 100, points);
    SetPolyFillMode(dc, ALTERNATE);
    Polygon(dc, points, 5);
    p.blank(95, 98, 10, 8, "the alternate rule leaves the star's middle");
    p.mean(98, 40, 4, 8, 0x008080, "a point of the star");
    star(300, 100, points);
    SetPolyFillMode(dc, WINDING);
    Polygon(dc, points, 5);
    p.mean(295, 98, 10, 8, 0x008080, "the winding rule fills the star's middle");
    // A path of Béziers, stroked and filled.
    HPEN pen = CreatePen(PS_SOLID, 4, RGB(128, 0, 0));
    SelectObject(dc, pen);
    HBRUSH pink = solid(RGB(255, 160, 200));
    SelectObject(dc, pink);
    BeginPath(dc);
    MoveToEx(dc, 30, 260, nullptr);
    POINT curve[] = {{60, 180}, {140, 180}, {170, 260}};
    PolyBezierTo(dc, curve, 3);
    CloseFigure(dc);
    EndPath(dc);
    StrokeAndFillPath(dc);
    p.mean(95, 235, 10, 10, 0xFFA0C8, "inside the filled curve");
    p.mean(90, 259, 10, 2, 0x800000, "its closing edge, stroked");
    p.blank(95, 270, 10, 10, "below the curve");
    // A square turned by the world transform.
    XFORM turn{0.70710678f, 0.70710678f, -0.70710678f, 0.70710678f, 330, 170};
    SetWorldTransform(dc, &turn);
    SelectObject(dc, GetStockObject(NULL_PEN));
    SelectObject(dc, teal);
    Rectangle(dc, 0, 0, 80, 80);
    XFORM identity{1, 0, 0, 1, 0, 0};
    SetWorldTransform(dc, &identity);
    p.mean(328, 220, 4, 4, 0x008080, "the turned square's middle");
    p.blank(275, 175, 8, 8, "outside its turned corner");
    SelectObject(dc, GetStockObject(BLACK_PEN));
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(pen);
    DeleteObject(pink);
    DeleteObject(teal);
}

// Turned text under three mappings (y down; y up by a negative window
// height; y up by the metric map mode) in either graphics mode: a run of
// each escapement that reads up the picture from near its foot and one that
// reads down from near its top. The escapement is an angle in logical space,
// so with exactly one axis flipped 2700 runs up and 900 down. In the
// compatible mode glyphs stay upright (an upward run's glyphs left of its
// baseline); in the advanced mode they follow the mapping and mirror.
// libEMF writes no graphics mode: the advanced files get it in their text
// records afterwards.
enum class Axis { Down, Up, Metric };
void turned(const std::string& dir, Axis axis, bool advanced) {
    const char* mapping = axis == Axis::Down ? "ydown" : axis == Axis::Up ? "yup" : "metric";
    const std::string name =
        std::string("libemf-turned-") + mapping + (advanced ? "-advanced" : "-compatible");
    {
        Picture p(dir, name, 450, 300);
        HDC dc = p.dc;
        // Picture pixels to logical units.
        double scale = 1;
        if (axis == Axis::Up) {
            SetWindowExtEx(dc, 450, -300, nullptr);
            SetWindowOrgEx(dc, 0, 300, nullptr);
        } else if (axis == Axis::Metric) {
            // Tenths of a millimetre, y up from the picture's foot.
            SetMapMode(dc, MM_LOMETRIC);
            SetViewportOrgEx(dc, 0, 300 * 127 / 150, nullptr);
            scale = 254.0 / 96;
        }
        auto lx = [&](int x) { return int(x * scale + 0.5); };
        auto ly = [&](int y) { return axis == Axis::Down ? y : int((300 - y) * scale + 0.5); };
        SetBkMode(dc, TRANSPARENT);
        auto font = [&](int escapement) {
            return CreateFontA(-int(20 * scale + 0.5), 0, escapement, escapement, FW_NORMAL, 0, 0,
                               0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                               DEFAULT_QUALITY, DEFAULT_PITCH, "DejaVu Sans");
        };
        const bool flipped = axis != Axis::Down;
        const int up = flipped ? 2700 : 900, down = flipped ? 900 : 2700;
        SetTextAlign(dc, TA_LEFT | TA_BASELINE);
        HFONT f = font(up);
        HGDIOBJ old = SelectObject(dc, f);
        TextOutA(dc, lx(60), ly(280), "ABHABH", 6);
        SelectObject(dc, old);
        DeleteObject(f);
        f = font(down);
        old = SelectObject(dc, f);
        TextOutA(dc, lx(300), ly(20), "ABHABH", 6);
        SelectObject(dc, old);
        DeleteObject(f);
        // Mirrored glyphs lie on the other side of their baseline.
        const bool mirrored = advanced && flipped;
        if (!mirrored) {
            p.ink(42, 200, 16, 70, "upward run, glyphs left of its baseline");
            p.blank(64, 150, 30, 140, "nothing right of the upward baseline");
            p.ink(302, 30, 16, 70, "downward run, glyphs right of its baseline");
            p.blank(266, 0, 30, 130, "nothing left of the downward baseline");
        } else {
            p.ink(62, 200, 16, 70, "upward run, mirrored glyphs right of its baseline");
            p.blank(26, 150, 30, 140, "nothing left of the upward baseline");
            p.ink(282, 30, 16, 70, "downward run, mirrored glyphs left of its baseline");
            p.blank(304, 0, 30, 130, "nothing right of the downward baseline");
        }
        p.blank(40, 0, 60, 150, "no upward run running down");
        p.blank(260, 160, 80, 140, "no downward run running up");
    }
    if (advanced)
        setGraphicsModeOfText(dir + "/" + name + ".emf", GM_ADVANCED);
}

// Text in symbol fonts, which GDI draws by the fonts' own glyphs for their
// codes: Symbol's "abgd" are Greek letters and its 0xA8 a diamond suit, not
// a diaeresis; Wingdings' 'l' and 'n' a black circle and square, Webdings'
// 'g' a large black square and Wingdings 3's 'p' a black triangle. Each
// solid glyph stands centred on its point; the probes look well inside it,
// where a Latin letter leaves white.
void symbols(const std::string& dir) {
    Picture p(dir, "libemf-symbols", 450, 300);
    HDC dc = p.dc;
    SetBkMode(dc, TRANSPARENT);
    auto show = [&](const char* face, int x, int y, UINT align, const char* s) {
        HFONT f = CreateFontA(-60, 0, 0, 0, FW_NORMAL, 0, 0, 0, SYMBOL_CHARSET, OUT_DEFAULT_PRECIS,
                              CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, face);
        HGDIOBJ old = SelectObject(dc, f);
        SetTextAlign(dc, align | TA_BASELINE);
        TextOutA(dc, x, y, s, int(std::strlen(s)));
        SelectObject(dc, old);
        DeleteObject(f);
    };
    SetTextColor(dc, RGB(0, 0, 160));
    show("Symbol", 20, 90, TA_LEFT, "abgd");
    show("Symbol", 300, 90, TA_CENTER, "\xA8");
    p.mean(298, 66, 4, 6, 0x0000A0, "Symbol's diamond suit");
    SetTextColor(dc, RGB(160, 0, 0));
    show("Wingdings", 20, 180, TA_LEFT, "!\"Q");
    show("Wingdings", 300, 180, TA_CENTER, "l");
    p.mean(298, 158, 4, 4, 0xA00000, "Wingdings' black circle");
    show("Wingdings", 380, 180, TA_CENTER, "n");
    p.mean(378, 158, 4, 4, 0xA00000, "Wingdings' black square");
    SetTextColor(dc, RGB(0, 120, 0));
    show("Webdings", 80, 270, TA_CENTER, "g");
    p.mean(76, 238, 8, 8, 0x007800, "Webdings' large black square");
    show("Wingdings 3", 200, 270, TA_CENTER, "p");
    p.mean(198, 254, 4, 4, 0x007800, "Wingdings 3's black triangle");
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    pens(dir);
    hatches(dir);
    text(dir);
    paths(dir);
    symbols(dir);
    for (Axis axis : {Axis::Down, Axis::Up, Axis::Metric})
        for (bool advanced : {false, true})
            turned(dir, axis, advanced);
    return 0;
}
