// GIF frames written by a small LZW writer of the test's own, which chooses
// what encoders vary (code size, clear codes, a table kept full, block sizes,
// an end code or none) and what damaged files do, then read line by line by
// giflib's DGifGetLine and by our expansion: the lines and the error must be
// the same.
#include "GifLzwTest.h"

#include "picture/GifLzw.h"

#include <QTest>

#include <cstring>
#include <random>
#include <utility>
#include <vector>

namespace {

using Pixels = std::vector<std::uint8_t>;

struct Frame {
    int width = 16;
    int height = 16;
    int codeSize = 8;
    bool interlaced = false;
};

// How the LZW data is written.
struct Lzw {
    bool leadingClear = true;
    int clearEvery = 0;        // a clear code after this many codes (0: never)
    bool clearWhenFull = true; // else the full table is kept
    bool endCode = true;
    int blockSize = 255;
    int extraCodes = 0;          // literal codes after the last pixel
    int endCodeAfter = -1;       // an end code after this many pixels instead
    int undefinedCodeAfter = -1; // a code beyond the table after this many codes
};

// Codes packed least significant bit first, with widths grown as a decoder
// grows them: the reader's own counters are kept here.
class CodeWriter {
public:
    explicit CodeWriter(int codeSize) : codeSize_(codeSize) { reset(); }
    void reset() {
        running_ = (1 << codeSize_) + 2;
        bits_ = codeSize_ + 1;
        max_ = 1 << bits_;
    }
    void put(int code) {
        buffer_ |= std::uint64_t(code) << count_;
        count_ += bits_;
        while (count_ >= 8) {
            bytes_.push_back(char(buffer_ & 0xFF));
            buffer_ >>= 8;
            count_ -= 8;
        }
        if (running_ < 4097 && ++running_ > max_ && bits_ < 12) {
            max_ <<= 1;
            ++bits_;
        }
    }
    QByteArray finish() {
        if (count_ > 0)
            bytes_.push_back(char(buffer_ & 0xFF));
        return bytes_;
    }

private:
    int codeSize_, running_ = 0, bits_ = 0, max_ = 0;
    std::uint64_t buffer_ = 0;
    int count_ = 0;
    QByteArray bytes_;
};

// The LZW data of `pixels` (code size byte, blocks, terminator).
QByteArray lzwData(const Pixels& pixels, int codeSize, const Lzw& lzw) {
    const int clear = 1 << codeSize, end = clear + 1;
    CodeWriter out(codeSize);
    // The code of string + byte at string * 256 + byte (0: none yet).
    std::vector<std::uint16_t> table(4096 * 256);
    std::vector<int> used;
    int next = end + 1, codes = 0;
    auto restart = [&] {
        out.put(clear);
        out.reset();
        for (int key : used)
            table[std::size_t(key)] = 0;
        used.clear();
        next = end + 1;
    };
    if (lzw.leadingClear)
        restart();
    auto putString = [&](int code) {
        out.put(code);
        ++codes;
        if (codes == lzw.undefinedCodeAfter)
            out.put(next + 1);
    };
    int string = -1;
    std::size_t count = lzw.endCodeAfter >= 0 ? std::size_t(lzw.endCodeAfter) : pixels.size();
    for (std::size_t i = 0; i < count; ++i) {
        const int c = pixels[i];
        if (string < 0) {
            string = c;
            continue;
        }
        const int key = string * 256 + c;
        if (table[std::size_t(key)]) {
            string = table[std::size_t(key)];
            continue;
        }
        putString(string);
        if (lzw.clearEvery > 0 && codes % lzw.clearEvery == 0) {
            restart();
        } else if (next < 4096) {
            table[std::size_t(key)] = std::uint16_t(next++);
            used.push_back(key);
        } else if (lzw.clearWhenFull) {
            restart();
        }
        string = c;
    }
    if (string >= 0)
        putString(string);
    for (int i = 0; i < lzw.extraCodes; ++i)
        out.put(0);
    if (lzw.endCode || lzw.endCodeAfter >= 0)
        out.put(end);
    const QByteArray codes8 = out.finish();

    QByteArray data(1, char(codeSize));
    for (qsizetype at = 0; at < codes8.size(); at += lzw.blockSize) {
        const QByteArray block = codes8.mid(at, lzw.blockSize);
        data += char(block.size());
        data += block;
    }
    return data + '\0';
}

// A GIF89a file of one frame over a grey palette of 2^max(codeSize, 1).
QByteArray gifFile(const Frame& frame, const QByteArray& lzwData) {
    auto word = [](int v) {
        const char bytes[] = {char(v & 0xFF), char(v >> 8 & 0xFF)};
        return QByteArray(bytes, 2);
    };
    const int bits = std::max(frame.codeSize, 1);
    QByteArray b = "GIF89a" + word(frame.width) + word(frame.height);
    b += char(0x80 | (bits - 1));
    b += QByteArray(2, '\0');
    for (int i = 0; i < 1 << bits; ++i)
        b += QByteArray(3, char(i * 255 / ((1 << bits) - 1)));
    b += char(0x2C) + word(0) + word(0) + word(frame.width) + word(frame.height);
    b += char(frame.interlaced ? 0x40 : 0);
    return b + lzwData + char(0x3B);
}

// Where gifFile puts the LZW data (its code size byte).
qsizetype dataOffset(const Frame& frame) {
    return 6 + 7 + 3 * (1 << std::max(frame.codeSize, 1)) + 10;
}

Pixels oneColour(const Frame& f, int index) {
    return Pixels(std::size_t(f.width * f.height), std::uint8_t(index));
}

// Pixels of `colours` values, in runs of up to `run` pixels.
Pixels randomPixels(const Frame& f, int colours, int run, unsigned seed) {
    std::mt19937 random(seed);
    Pixels p;
    while (p.size() < std::size_t(f.width * f.height)) {
        const auto value = std::uint8_t(random() % unsigned(colours));
        p.insert(p.end(), random() % unsigned(run) + 1, value);
    }
    p.resize(std::size_t(f.width * f.height));
    return p;
}

struct Read {
    std::vector<QByteArray> lines; // the lines read whole
    int error = 0;
};

struct GifSource {
    const QByteArray* bytes;
    qsizetype pos = 0;
};

int readGif(GifFileType* gif, GifByteType* out, int length) {
    auto* source = static_cast<GifSource*>(gif->UserData);
    const int n = int(std::min<qsizetype>(length, source->bytes->size() - source->pos));
    std::memcpy(out, source->bytes->constData() + source->pos, std::size_t(n));
    source->pos += n;
    return n;
}

// Opens `bytes` and reads up to the first frame's data; `read` then reads its
// lines. DGifGetLine reads the blocks after the last line as part of it, so
// an error there counts against the last line, as `finish` does for ours.
template <typename ReadLines> Read readFrame(const QByteArray& bytes, ReadLines read) {
    GifSource source{&bytes};
    int error = 0;
    GifFileType* gif = DGifOpen(&source, readGif, &error);
    Read result;
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (!gif || DGifGetRecordType(gif, &type) == GIF_ERROR || type != IMAGE_DESC_RECORD_TYPE ||
        DGifGetImageDesc(gif) == GIF_ERROR)
        result.error = gif ? gif->Error : error;
    else
        read(gif, result);
    DGifCloseFile(gif, &error);
    return result;
}

Read readWithGiflib(const QByteArray& bytes) {
    return readFrame(bytes, [](GifFileType* gif, Read& result) {
        QByteArray line(gif->Image.Width, '\0');
        for (int y = 0; y < gif->Image.Height; ++y) {
            if (DGifGetLine(gif, reinterpret_cast<GifPixelType*>(line.data()), line.size()) ==
                GIF_ERROR) {
                result.error = gif->Error;
                return;
            }
            result.lines.push_back(line);
        }
    });
}

Read readWithOurs(const QByteArray& bytes) {
    return readFrame(bytes, [](GifFileType* gif, Read& result) {
        picture::detail::GifLzw lzw(gif);
        QByteArray line(gif->Image.Width, '\0');
        for (int y = 0; y < gif->Image.Height; ++y) {
            if (lzw.getLine(reinterpret_cast<GifPixelType*>(line.data()), int(line.size())) ==
                GIF_ERROR) {
                result.error = lzw.error();
                return;
            }
            result.lines.push_back(line);
        }
        if (lzw.finish() == GIF_ERROR) {
            result.lines.pop_back();
            result.error = lzw.error();
        }
    });
}

QByteArray joined(const std::vector<QByteArray>& lines) {
    QByteArray all;
    for (const QByteArray& line : lines)
        all += line;
    return all;
}

} // namespace

Q_DECLARE_METATYPE(Pixels)

void GifLzwTest::lines_match_giflib_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Pixels>("pixels"); // what a whole read gives
    QTest::addColumn<int>("error");     // giflib's error code, 0 for none

    auto row = [](const char* name, const Frame& f, const Pixels& p, const Lzw& lzw,
                  int error = 0) {
        QTest::newRow(name) << gifFile(f, lzwData(p, f.codeSize, lzw)) << p << error;
    };
    // One colour fills the table after 8.4 M pixels, with strings of 4090.
    const Frame big{.width = 4096, .height = 2100, .codeSize = 2};
    row("one colour: table filled, cleared", big, oneColour(big, 1), {});
    row("one colour: the full table kept to the end", big, oneColour(big, 3),
        {.clearWhenFull = false});
    const Frame photo{.width = 257, .height = 190, .codeSize = 8};
    row("code size 8, clear when full", photo, randomPixels(photo, 256, 3, 1), {});
    row("code size 8, full table kept", photo, randomPixels(photo, 256, 3, 2),
        {.clearWhenFull = false});
    row("code size 8, no clear code first", photo, randomPixels(photo, 200, 9, 3),
        {.leadingClear = false});
    const Frame small{.width = 37, .height = 41, .codeSize = 4};
    row("clear codes every 50 codes", small, randomPixels(small, 16, 4, 4), {.clearEvery = 50});
    row("clear codes after every code", small, randomPixels(small, 16, 4, 5), {.clearEvery = 1});
    row("blocks of one byte", small, randomPixels(small, 16, 6, 6), {.blockSize = 1});
    row("blocks of 7 bytes", small, randomPixels(small, 16, 6, 7), {.blockSize = 7});
    row("no end code", small, randomPixels(small, 16, 6, 8), {.endCode = false});
    row("codes after the last pixel", small, randomPixels(small, 16, 6, 9), {.extraCodes = 5});
    const Frame interlaced{.width = 40, .height = 27, .codeSize = 3, .interlaced = true};
    row("interlaced", interlaced, randomPixels(interlaced, 8, 5, 10), {});
    for (int codeSize : {0, 1, 2, 5, 7}) {
        const Frame f{.width = 61, .height = 70, .codeSize = codeSize};
        row(qPrintable(QString("code size %1").arg(codeSize)), f,
            randomPixels(f, codeSize == 0 ? 1 : 1 << codeSize, 7, 11 + unsigned(codeSize)), {});
    }
    const Frame column{.width = 1, .height = 3000, .codeSize = 2};
    row("one pixel wide: strings run over many lines", column, oneColour(column, 2), {});
    const Frame narrow{.width = 3, .height = 900, .codeSize = 2};
    row("three pixels wide", narrow, randomPixels(narrow, 4, 40, 12), {});

    // Damaged data.
    const Frame f{.width = 50, .height = 40, .codeSize = 4};
    const Pixels p = randomPixels(f, 16, 5, 13);
    row("end code before the last pixel", f, p, {.endCodeAfter = 1000}, D_GIF_ERR_EOF_TOO_SOON);
    const QByteArray whole = gifFile(f, lzwData(p, f.codeSize, {}));
    const qsizetype data = dataOffset(f);
    QTest::newRow("file cut in the data")
        << whole.left(data + 300) << p << int(D_GIF_ERR_READ_FAILED);
    QTest::newRow("file cut after the codes, before the terminator")
        << whole.left(whole.size() - 2) << p << int(D_GIF_ERR_READ_FAILED);
    QByteArray early = gifFile(f, lzwData(p, f.codeSize, {.blockSize = 100}));
    early[data + 102] = '\0'; // the second block's length: the data ends there
    QTest::newRow("terminator before the last pixel") << early << p << int(D_GIF_ERR_IMAGE_DEFECT);
    QTest::newRow("code size above 8")
        << QByteArray(whole).replace(data, 1, "\x09") << p << int(D_GIF_ERR_READ_FAILED);
    // A clear code (16, in 5 bits) and then a table code (30) nothing defines.
    const QByteArray afterClear = gifFile(f, QByteArray::fromHex("0402D00300"));
    QTest::newRow("table code right after a clear")
        << afterClear << p << int(D_GIF_ERR_IMAGE_DEFECT);
}

void GifLzwTest::lines_match_giflib() {
    QFETCH(QByteArray, bytes);
    QFETCH(Pixels, pixels);
    QFETCH(int, error);
    const Read theirs = readWithGiflib(bytes);
    const Read ours = readWithOurs(bytes);
    QCOMPARE(theirs.error, error);
    QCOMPARE(ours.error, theirs.error);
    QCOMPARE(ours.lines.size(), theirs.lines.size());
    QCOMPARE(joined(ours.lines), joined(theirs.lines));
    if (error == 0)
        QCOMPARE(joined(ours.lines), QByteArray(reinterpret_cast<const char*>(pixels.data()),
                                                qsizetype(pixels.size())));
}

// Where giflib makes up a string for a code the table does not hold yet, ours
// stops with the defect error at that line.
void GifLzwTest::code_not_yet_in_the_table_is_a_defect() {
    const Frame f{.width = 20, .height = 20, .codeSize = 4};
    const Pixels p = randomPixels(f, 16, 3, 14);
    const QByteArray bytes = gifFile(f, lzwData(p, f.codeSize, {.undefinedCodeAfter = 60}));
    const Read ours = readWithOurs(bytes);
    QCOMPARE(ours.error, D_GIF_ERR_IMAGE_DEFECT);
    QVERIFY(ours.lines.size() < std::size_t(f.height));
    QCOMPARE(joined(ours.lines), QByteArray(reinterpret_cast<const char*>(p.data()),
                                            qsizetype(ours.lines.size()) * f.width));
}
