// Decode benchmark: our loader (decoding for display) against each library's
// plain decode into one RGBA buffer, alternating in the same run. Prints the
// median wall time and the peak memory of one decode in a forked child.
#include "Baselines.h"
#include "Samples.h"

#include "picture/LoadPicture.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using bench::Bytes;
using Clock = std::chrono::steady_clock;

struct Case {
    const char* name;
    Bytes file;
    bench::Rgba (*plain)(const Bytes&);
    double timeTarget;
};

void decodeOurs(const Bytes& file) {
    const picture::TPicture picture =
        picture::loadPicture(reinterpret_cast<const std::byte*>(file.data()), file.size());
    if (picture.isEmpty())
        std::abort();
}

double millisecondsOf(const std::function<void()>& run) {
    const auto start = Clock::now();
    run();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A line "Name:   1234 kB" of /proc/self/status, in kB.
long statusKb(const char* name) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(name) + ":";
    while (std::getline(status, line))
        if (line.rfind(prefix, 0) == 0)
            return std::stol(line.substr(prefix.size()));
    return -1;
}

// Memory taken above what was resident before one run, in bytes: measured in
// a forked child whose high-water mark is reset first.
long long peakExtraBytes(const std::function<void()>& run) {
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        std::ofstream("/proc/self/clear_refs") << "5";
        const long before = statusKb("VmRSS");
        run();
        const long long extra = (statusKb("VmHWM") - before) * 1024LL;
        (void)!write(fds[1], &extra, sizeof extra);
        _exit(0);
    }
    close(fds[1]);
    long long extra = -1;
    (void)!read(fds[0], &extra, sizeof extra);
    close(fds[0]);
    waitpid(child, nullptr, 0);
    return extra;
}

double mb(double bytes) {
    return bytes / (1024.0 * 1024.0);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int width = 6000, height = 4000;
    std::vector<Case> cases;
    {
        std::printf("generating %dx%d photo-like picture...\n", width, height);
        const Bytes photo = bench::photoRgb(width, height);
        cases.push_back({"JPEG q90 6000x4000", bench::encodeJpeg(photo, width, height, 90),
                         bench::plainJpeg, 1.0});
        cases.push_back(
            {"PNG 6000x4000", bench::encodePng(photo, width, height), bench::plainPng, 1.0});
        cases.push_back(
            {"BMP 6000x4000", bench::encodeBmp(photo, width, height), bench::plainBmp, 1.2});
        cases.push_back(
            {"GIF 6000x4000", bench::encodeGif(photo, width, height), bench::plainGif, 1.2});
    }

    std::printf("\n%-20s %8s | %9s %9s %6s %6s | %9s %9s %9s %4s\n", "case", "file MB", "ours ms",
                "plain ms", "ratio", "target", "ours MB", "plain MB", "budget MB", "ok");
    bool allOk = true;
    for (const Case& c : cases) {
        const bench::Rgba check = c.plain(c.file);
        const double pixels = double(check.width) * check.height;
        const int runs = pixels > 1e7 ? 5 : 25;
        std::vector<double> ours, plain;
        for (int i = 0; i < runs; ++i) {
            // Alternate which goes first so neither always meets a warm cache.
            auto runOurs = [&] { ours.push_back(millisecondsOf([&] { decodeOurs(c.file); })); };
            auto runPlain = [&] { plain.push_back(millisecondsOf([&] { c.plain(c.file); })); };
            if (i % 2) {
                runPlain();
                runOurs();
            } else {
                runOurs();
                runPlain();
            }
        }
        const double oursMs = median(ours), plainMs = median(plain);
        const double file = double(c.file.size());
        const double oursPeak = file + double(peakExtraBytes([&] { decodeOurs(c.file); }));
        const double plainPeak = file + double(peakExtraBytes([&] { (void)c.plain(c.file); }));
        const double budget = file + 1.1 * 4 * pixels;
        const bool ok = oursMs <= c.timeTarget * plainMs && oursPeak <= budget;
        allOk = allOk && ok;
        std::printf("%-20s %8.1f | %9.1f %9.1f %6.2f %6.1f | %9.1f %9.1f %9.1f %4s\n", c.name,
                    mb(file), oursMs, plainMs, oursMs / plainMs, c.timeTarget, mb(oursPeak),
                    mb(plainPeak), mb(budget), ok ? "yes" : "NO");
    }
    std::printf("\npeak = file + memory taken above the resident set during one decode;\n"
                "budget = file + 1.1 x 4 bytes per pixel; time = median of alternating runs.\n");
    return allOk ? 0 : 1;
}
