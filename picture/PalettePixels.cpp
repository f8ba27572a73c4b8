// Area averaging straight from the indexes: a drawn row sums the colours of
// the picture rows it covers, column by column through a table of each drawn
// column's first and last picture column, so no row of the picture is ever
// held in colour whole and the work is one look-up per picture pixel covered.
#include "picture/PalettePixels.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

namespace picture::detail {

namespace {

// The picture's span [first, last) under drawn pixel `i` of `drawn`, at least
// one pixel wide.
std::pair<int, int> span(int i, int drawn, int natural) {
    const int first = int(static_cast<long long>(i) * natural / drawn);
    const int last = int(static_cast<long long>(i + 1) * natural / drawn);
    return {first, std::max(last, first + 1)};
}

// The indexes of row `y`, unpacked to a byte each for the bit formats.
const uchar* indexRow(const QImage& image, int y, std::vector<uchar>& unpacked) {
    const uchar* line = image.constScanLine(y);
    if (image.format() == QImage::Format_Indexed8)
        return line;
    const bool lsb = image.format() == QImage::Format_MonoLSB;
    for (int x = 0; x < image.width(); ++x) {
        const int bit = lsb ? (x & 7) : 7 - (x & 7);
        unpacked[std::size_t(x)] = uchar((line[x >> 3] >> bit) & 1);
    }
    return unpacked.data();
}

// `c` as four 16-bit lanes: blue, green and red from the lowest, alpha last.
std::uint64_t lanes(QRgb c) {
    return std::uint64_t(qBlue(c)) | std::uint64_t(qGreen(c)) << 16 | std::uint64_t(qRed(c)) << 32 |
           std::uint64_t(qAlpha(c)) << 48;
}

} // namespace

bool hasPalette(const QImage& image) {
    const QImage::Format f = image.format();
    return f == QImage::Format_Indexed8 || f == QImage::Format_Mono || f == QImage::Format_MonoLSB;
}

QImage colourPart(const QImage& image, QSize drawn, const QRect& part) {
    const QRect area = part & QRect(QPoint(0, 0), drawn);
    if (image.isNull() || area.isEmpty())
        return QImage();
    // Indexes beyond the table read as opaque black, as Qt's own conversion
    // does. Each colour is spread into four 16-bit lanes, so one addition
    // sums a pixel; a lane holds 257 pixels of 255.
    std::uint64_t table[256];
    std::fill(std::begin(table), std::end(table), lanes(qRgb(0, 0, 0)));
    const QList<QRgb> colours = image.colorTable();
    std::transform(colours.constBegin(),
                   colours.constBegin() + std::min<qsizetype>(colours.size(), 256), table, lanes);
    const bool alpha = image.hasAlphaChannel();
    QImage out(area.size(), alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (out.isNull())
        return out;

    std::vector<std::pair<int, int>> columns;
    columns.reserve(std::size_t(area.width()));
    for (int x = area.left(); x <= area.right(); ++x)
        columns.push_back(span(x, drawn.width(), image.width()));
    std::vector<uchar> unpacked(std::size_t(image.width()));
    std::vector<unsigned long long> sums(std::size_t(area.width()) * 4);
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto [firstRow, lastRow] = span(y, drawn.height(), image.height());
        std::fill(sums.begin(), sums.end(), 0);
        for (int row = firstRow; row < lastRow; ++row) {
            const uchar* indexes = indexRow(image, row, unpacked);
            unsigned long long* sum = sums.data();
            const std::pair<int, int>* column = columns.data();
            for (std::size_t i = 0; i < columns.size(); ++i, sum += 4) {
                const int last = column[i].second;
                for (int x = column[i].first; x < last;) {
                    const int end = std::min(last, x + 257);
                    std::uint64_t lane = 0;
                    for (; x < end; ++x)
                        lane += table[indexes[x]];
                    sum[0] += lane >> 32 & 0xFFFF;
                    sum[1] += lane >> 16 & 0xFFFF;
                    sum[2] += lane & 0xFFFF;
                    sum[3] += lane >> 48;
                }
            }
        }
        auto* pixel = reinterpret_cast<QRgb*>(out.scanLine(y - area.top()));
        const unsigned long long rows = unsigned(lastRow - firstRow);
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const unsigned long long n = rows * unsigned(columns[i].second - columns[i].first);
            const unsigned long long* sum = sums.data() + 4 * i;
            const auto mean = [n](unsigned long long s) { return int((s + n / 2) / n); };
            pixel[i] = qRgba(mean(sum[0]), mean(sum[1]), mean(sum[2]), mean(sum[3]));
        }
    }
    return out;
}

} // namespace picture::detail
