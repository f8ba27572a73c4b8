// Each row is the median of a few runs; the fewest round trips come from
// docs/oracle-client.md §19 and the driver's LOB prefetch size.
#include "LinkTable.h"

#include "oradriver/OraCommand.h"
#include "rtl/LargeValues.h"

#include <QGuiApplication>
#include <QImage>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace fs = std::filesystem;

namespace bench {

namespace {

// A streamed fetch reads a piece per call, so one round trip each.
constexpr std::uint64_t streamRange = rtl::StreamPiece;

struct Runs {
    std::vector<Measurement> runs;
    Measurement median() const {
        std::vector<Measurement> sorted = runs;
        std::sort(sorted.begin(), sorted.end(),
                  [](const Measurement& a, const Measurement& b) { return a.seconds < b.seconds; });
        return sorted.empty() ? Measurement{} : sorted[sorted.size() / 2];
    }
    bool ok() const {
        return std::all_of(runs.begin(), runs.end(), [](const Measurement& m) { return m.ok; });
    }
};

template <class F> Runs repeat(int times, F&& f) {
    Runs r;
    for (int i = 0; i < times; ++i)
        r.runs.push_back(f(i));
    return r;
}

// A fetch brings the row, the length and lobPrefetchSize bytes with its execute; a
// streamed read needs one more round trip per range once the value is larger.
double fewestFetchTrips(std::uint64_t size, bool streamed) {
    if (size <= ora::lobPrefetchSize)
        return 1;
    return 1 + (streamed ? double((size + streamRange - 1) / streamRange) : 1);
}

void printRow(const char* action, const std::string& size, const Runs& r, double fewest,
              std::uint64_t bytes, double roundTripMs, double bandwidthMbit) {
    const Measurement m = r.median();
    const double linkSeconds = fewest * roundTripMs / 1e3 +
                               (bandwidthMbit > 0 ? double(bytes) * 8 / (bandwidthMbit * 1e6) : 0);
    std::printf("%-10s %8s  %6.0f %6.0f  %8.3f %8.3f  %s\n", action, size.c_str(), m.roundTrips,
                fewest, m.seconds, linkSeconds,
                !r.ok()                  ? "FAILED"
                : m.roundTrips == fewest ? "at the minimum"
                                         : "above the minimum");
    std::fflush(stdout);
}

std::string sizeText(std::uint64_t bytes) {
    return bytes >= (1 << 20) ? std::to_string(bytes >> 20) + " MiB"
                              : std::to_string(bytes >> 10) + " KiB";
}

// A PNG of noise, so it does not compress: about 197 KiB.
void writeNoisePng(const std::string& path) {
    int argc = 1;
    char arg0[] = "bench";
    char* argv[] = {arg0, nullptr};
    QGuiApplication painting(argc, argv);
    QImage image(256, 256, QImage::Format_RGB32);
    QRandomGenerator random(23);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = 0xFF000000u | (random.generate() & 0xFFFFFFu);
    }
    image.save(QString::fromStdString(path), "PNG");
}

} // namespace

void printLinkTable(const LinkActions& actions, const fs::path& work, double roundTripMs,
                    double bandwidthMbit, std::vector<std::uint64_t> sizes, int& key) {
    if (sizes.empty())
        sizes = {std::uint64_t(100) << 10, std::uint64_t(1) << 20, std::uint64_t(64) << 20};
    std::printf("Over a link of %.1f ms a round trip%s: server round trips counted and the fewest "
                "the client allows, wall time and the time the fewest take on the link\n",
                roundTripMs,
                bandwidthMbit > 0
                    ? (" and " + std::to_string(int(bandwidthMbit)) + " Mbit/s").c_str()
                    : "");
    std::printf("%-10s %8s  %6s %6s  %8s %8s\n", "action", "size", "trips", "fewest", "wall s",
                "link s");
    const int times = 3;
    printRow("connect", "-", repeat(times, [&](int) { return actions.connect(); }), 2, 0,
             roundTripMs, bandwidthMbit);
    printRow("drop", "-",
             repeat(times,
                    [&](int) {
                        const Measurement m = actions.drop();
                        actions.create();
                        return m;
                    }),
             1, 0, roundTripMs, bandwidthMbit);
    printRow("create", "-",
             repeat(times,
                    [&](int) {
                        actions.drop();
                        return actions.create();
                    }),
             1, 0, roundTripMs, bandwidthMbit);

    const std::string input = (work / "link-input.bin").string();
    const std::string out = (work / "link-out.bin").string();
    for (const std::uint64_t size : sizes) {
        actions.writeInput(input, std::size_t(size));
        const int first = key;
        key += times;
        printRow("store", sizeText(size),
                 repeat(times, [&](int i) { return actions.store(first + i, input); }), 1, size,
                 roundTripMs, bandwidthMbit);
        printRow("fetch-hit", sizeText(size),
                 repeat(times, [&](int i) { return actions.fetch(first + i, out); }),
                 fewestFetchTrips(size, true), size, roundTripMs, bandwidthMbit);
        printRow("fetch-miss", sizeText(size),
                 repeat(times, [&](int) { return actions.miss(first + times); }), 1, 0, roundTripMs,
                 bandwidthMbit);
    }
    fs::remove(input);
    fs::remove(out);

    const std::string png = (work / "noise.png").string();
    writeNoisePng(png);
    const std::uint64_t pngSize = fs::file_size(png);
    const int pngKey = key;
    key += times;
    printRow("store-png", sizeText(pngSize),
             repeat(times, [&](int i) { return actions.store(pngKey + i, png); }), 1, pngSize,
             roundTripMs, bandwidthMbit);
    printRow("fetch-show", sizeText(pngSize),
             repeat(times, [&](int) { return actions.show(pngKey); }),
             fewestFetchTrips(pngSize, false), pngSize, roundTripMs, bandwidthMbit);
    fs::remove(png);
}

} // namespace bench
