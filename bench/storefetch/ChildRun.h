// Runs one measured operation in a child process, so each gets its own peak
// memory figure: the child's peak resident set while the operation runs
// (everything resident at its start included).
#pragma once

#include <functional>

namespace bench {

struct Measurement {
    double seconds = 0;     // wall time of the operation alone
    double peakMiB = 0;     // peak resident memory during the operation
    double baselineMiB = 0; // resident memory just before the operation
    double minorFaults = 0; // page faults that found no page (fresh memory touched)
    double storageMiB = 0;  // bytes the operation caused to be sent to storage
    double writtenMiB = 0;  // bytes handed to write calls (files, pipes)
    double roundTrips = 0;  // server round trips, by the counter given below
    bool ok = false;
};

// A child started by startInChild(), to be waited for once.
struct ChildRun {
    int pid = -1;
    int pipe = -1;
    // Waits for the child and reads its figures.
    Measurement wait();
};

// Where a child reads the server round trips it made so far (none by default).
void countRoundTripsWith(unsigned long (*counter)());

// `setUp` runs first (not timed); then `operation` is timed. Both run in a
// forked child; a throw or a non-zero exit marks the measurement failed.
ChildRun startInChild(const std::function<void()>& setUp, const std::function<void()>& operation);
inline Measurement runInChild(const std::function<void()>& setUp,
                              const std::function<void()>& operation) {
    return startInChild(setUp, operation).wait();
}

} // namespace bench
