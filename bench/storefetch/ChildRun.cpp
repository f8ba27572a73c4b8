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

// A figure of /proc/self/status in MiB ("VmRSS:", "VmHWM:").
double statusMiB(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = field;
    while (std::getline(status, line))
        if (line.rfind(prefix, 0) == 0)
            return std::stod(line.substr(prefix.size())) / 1024.0;
    return 0;
}

// A counter of /proc/self/io ("write_bytes:", "wchar:").
double ioFigure(const char* field) {
    std::ifstream io("/proc/self/io");
    std::string line;
    const std::string prefix = field;
    while (std::getline(io, line))
        if (line.rfind(prefix, 0) == 0)
            return std::stod(line.substr(prefix.size()));
    return 0;
}

long minorFaults() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Restarts the peak-resident figure, so set-up (Qt, the login's password
// hashing) does not count towards the operation's peak.
void resetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

unsigned long (*roundTripCounter)() = nullptr;

double roundTripsSoFar() {
    return roundTripCounter ? double(roundTripCounter()) : 0;
}

} // namespace

void countRoundTripsWith(unsigned long (*counter)()) {
    roundTripCounter = counter;
}

ChildRun startInChild(const std::function<void()>& setUp, const std::function<void()>& operation) {
    int fds[2];
    if (::pipe(fds) != 0)
        return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        double figures[7] = {-1, 0, 0, 0, 0, 0, 0};
        try {
            setUp();
            resetPeak();
            figures[1] = statusMiB("VmRSS:");
            const long faults = minorFaults();
            const double written = ioFigure("write_bytes:"), handed = ioFigure("wchar:");
            const double trips = roundTripsSoFar();
            const auto start = std::chrono::steady_clock::now();
            operation();
            figures[0] =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            figures[2] = statusMiB("VmHWM:");
            figures[3] = double(minorFaults() - faults);
            figures[4] = (ioFigure("write_bytes:") - written) / (1 << 20);
            figures[5] = (ioFigure("wchar:") - handed) / (1 << 20);
            figures[6] = roundTripsSoFar() - trips;
        } catch (const std::exception& error) {
            std::fprintf(stderr, "bench: %s\n", error.what());
        }
        (void)!::write(fds[1], figures, sizeof figures);
        ::_exit(figures[0] < 0 ? 1 : 0);
    }
    ::close(fds[1]);
    return ChildRun{pid, fds[0]};
}

Measurement ChildRun::wait() {
    if (pid < 0)
        return {};
    double figures[7] = {-1, 0, 0, 0, 0, 0, 0};
    const bool got = ::read(pipe, figures, sizeof figures) == sizeof figures;
    ::close(pipe);
    int status = 0;
    ::waitpid(pid, &status, 0);
    pid = -1;
    Measurement m;
    m.ok = got && figures[0] >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    m.seconds = figures[0];
    m.baselineMiB = figures[1];
    m.peakMiB = figures[2];
    m.minorFaults = figures[3];
    m.storageMiB = figures[4];
    m.writtenMiB = figures[5];
    m.roundTrips = figures[6];
    return m;
}

} // namespace bench
