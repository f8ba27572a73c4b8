// The figures behind SelvaneStandin_SessionsBegun and SelvaneStandin_ExecuteCount.
#include "standin/hooks/Counters.h"

#include <atomic>

namespace standin::hooks {

namespace {
std::atomic<unsigned long> begun{0};
std::atomic<unsigned long> executions{0};
} // namespace

unsigned long sessionsBegun() noexcept {
    return begun.load();
}
void countSessionBegun() noexcept {
    ++begun;
}

unsigned long executeCount() noexcept {
    return executions.load();
}
void countExecute() noexcept {
    ++executions;
}

} // namespace standin::hooks
