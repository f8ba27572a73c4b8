#include "ChildRun.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bench {

namespace {

double residentMiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

} // namespace

Measurement runInChild(const std::function<void()>& setUp, const std::function<void()>& operation) {
    int fds[2];
    if (::pipe(fds) != 0)
        return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        double figures[2] = {-1, 0};
        try {
            setUp();
            figures[1] = residentMiB();
            const auto start = std::chrono::steady_clock::now();
            operation();
            figures[0] =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        } catch (const std::exception& error) {
            std::fprintf(stderr, "bench: %s\n", error.what());
        }
        (void)!::write(fds[1], figures, sizeof figures);
        ::_exit(figures[0] < 0 ? 1 : 0);
    }
    ::close(fds[1]);
    double figures[2] = {-1, 0};
    const bool got = ::read(fds[0], figures, sizeof figures) == sizeof figures;
    ::close(fds[0]);
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    Measurement m;
    m.ok = got && figures[0] >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    m.seconds = figures[0];
    m.baselineMiB = figures[1];
    m.peakMiB = double(usage.ru_maxrss) / 1024.0;
    return m;
}

} // namespace bench
