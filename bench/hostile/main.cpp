// Hostile-files benchmark: small files that claim huge pictures or very many
// objects, each fetched into a 105x105 Image1 and copied to a docked,
// proportional Image2 as the image workflow does, painting both. Prints the
// outcome (shown and its size, or the error), wall time and peak memory of
// each, next to the limits. Every run is a fresh process with a time-out: a
// forked child would carry every hostile file the parent built, tens of
// megabytes that are not the picture's. --write stores the files kept as
// fuzz regressions in DIR instead; --show is the child's side.
//
//   bench_hostile [--runs 3] [--timeout 30] | --write DIR
#include "HostileFiles.h"

#include "picture/LoadPicture.h"
#include "rtl/Exception.h"
#include "viewer/TImage.h"

#include <QApplication>
#include <QFrame>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr double limitSeconds = 0.5, limitMiB = 150;

struct Result {
    double seconds = -1;
    double peakMiB = 0;
    char outcome[200] = "";
};

double statusMiB(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::stod(line.substr(std::strlen(field))) / 1024.0;
    return 0;
}

// Loads and shows `bytes` in the child; the peak counts from just before.
Result showInChild(const QByteArray& bytes) {
    int argc = 1;
    char arg0[] = "bench_hostile";
    char* argv[] = {arg0, nullptr};
    QApplication application(argc, argv);
    QFrame panel3;
    panel3.resize(400, 300);
    viewer::TImage image1, image2(&panel3);
    image1.resize(105, 105);
    image2.setDocked(true);
    image2.setProportional(true);
    (void)image1.grab();
    (void)panel3.grab();

    Result result;
    std::ofstream("/proc/self/clear_refs") << "5";
    const auto start = std::chrono::steady_clock::now();
    try {
        image1.setPicture(picture::loadPicture(reinterpret_cast<const std::byte*>(bytes.data()),
                                               std::size_t(bytes.size())));
        (void)image1.grab();
        image2.setPicture(picture::TPicture(image1.picture()));
        (void)panel3.grab();
        std::snprintf(result.outcome, sizeof result.outcome, "shown %dx%d",
                      image1.picture().width(), image1.picture().height());
    } catch (const rtl::Exception& e) {
        std::snprintf(result.outcome, sizeof result.outcome, "%s: %s", e.className(),
                      e.message().c_str());
    } catch (const std::exception& e) {
        std::snprintf(result.outcome, sizeof result.outcome, "UNEXPECTED %s", e.what());
    }
    result.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.peakMiB = statusMiB("VmHWM:");
    return result;
}

// The child's side: shows the file at `path` and writes the result to `fd`.
int showFile(const char* path, int fd) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const Result result = showInChild(QByteArray(bytes.data(), qsizetype(bytes.size())));
    return ::write(fd, &result, sizeof result) == sizeof result ? 0 : 1;
}

// Runs `bytes` in a fresh process of this program; the alarm outlives exec.
Result runInChild(const std::string& path, int timeout) {
    int fds[2];
    if (::pipe(fds) != 0)
        return {};
    const std::string fd = std::to_string(fds[1]);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        ::alarm(unsigned(timeout));
        ::execl("/proc/self/exe", "bench_hostile", "--show", path.c_str(), fd.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    Result result;
    const bool got = ::read(fds[0], &result, sizeof result) == sizeof result;
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!got) {
        result = {};
        std::snprintf(result.outcome, sizeof result.outcome, "%s",
                      WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM ? "timed out"
                      : WIFSIGNALED(status) ? strsignal(WTERMSIG(status))
                                            : "child failed");
    }
    return result;
}

} // namespace

// Writes each file that has a reproducer name into `dir`.
int writeReproducers(const char* dir) {
    for (const auto& file : fixtures::hostileFiles()) {
        if (!file.reproducer)
            continue;
        const std::string path = std::string(dir) + "/" + file.reproducer;
        std::ofstream out(path, std::ios::binary);
        out.write(file.bytes.constData(), file.bytes.size());
        if (!out.flush()) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
        std::printf("%s\n", path.c_str());
    }
    return 0;
}

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--write") == 0)
        return writeReproducers(argv[2]);
    if (argc == 4 && std::strcmp(argv[1], "--show") == 0)
        return showFile(argv[2], std::atoi(argv[3]));
    int runs = 3, timeout = 30;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--runs") == 0)
            runs = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--timeout") == 0)
            timeout = std::max(1, std::atoi(argv[i + 1]));
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    char runtime[] = "/tmp/bench-hostile-XXXXXX"; // Qt wants a private runtime folder
    if (::mkdtemp(runtime))
        qputenv("XDG_RUNTIME_DIR", runtime);
    std::printf("Hostile files fetched into Image1 and copied to a docked Image2 (%d runs each, "
                "time-out %d s)\n\n",
                runs, timeout);
    std::printf("%-40s %8s | %-44s | %8s %6s %6s | %8s %6s %4s\n", "file", "bytes", "outcome",
                "median s", "max s", "limit", "peak MiB", "limit", "ok");
    bool allOk = true;
    const std::string path = std::string(runtime) + "/file";
    for (const auto& file : fixtures::hostileFiles()) {
        {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(file.bytes.constData(), file.bytes.size());
            if (!out.flush()) {
                std::fprintf(stderr, "cannot write %s\n", path.c_str());
                return 1;
            }
        }
        std::vector<double> seconds;
        double peak = 0;
        std::string outcome;
        bool finished = true;
        for (int run = 0; run < runs; ++run) {
            const Result r = runInChild(path, timeout);
            finished = finished && r.seconds >= 0;
            seconds.push_back(r.seconds >= 0 ? r.seconds : timeout);
            peak = std::max(peak, r.peakMiB);
            outcome = r.outcome;
        }
        std::sort(seconds.begin(), seconds.end());
        const double median = seconds[seconds.size() / 2];
        const bool ok = finished && seconds.back() <= limitSeconds && peak <= limitMiB &&
                        outcome.rfind("UNEXPECTED", 0) != 0;
        allOk = allOk && ok;
        std::printf("%-40s %8lld | %-44.44s | %8.3f %6.3f %6.1f | %8.1f %6.0f %4s\n", file.name,
                    static_cast<long long>(file.bytes.size()), outcome.c_str(), median,
                    seconds.back(), limitSeconds, peak, limitMiB, ok ? "yes" : "NO");
        std::fflush(stdout);
    }
    std::printf("\ntime = loading, painting Image1, copying to Image2 and painting it;\n"
                "peak = the child's peak resident memory from just before the load "
                "(Qt and the widgets included).\n");
    ::unlink(path.c_str());
    ::rmdir(runtime);
    return allOk ? 0 : 1;
}
