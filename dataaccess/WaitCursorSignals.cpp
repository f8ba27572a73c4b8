// The one observer pointer and the scope that signals through it. The scope
// keeps the observer it started with, so a start is always paired with its end.
#include "dataaccess/WaitCursorSignals.h"

namespace fd {

namespace {
WaitCursorObserver* currentObserver = nullptr;
}

WaitCursorObserver::~WaitCursorObserver() = default;

void setWaitCursorObserver(WaitCursorObserver* observer) {
    currentObserver = observer;
}

WaitCursorScope::WaitCursorScope() : observer_(currentObserver) {
    if (observer_)
        observer_->operationStarted();
}

WaitCursorScope::~WaitCursorScope() {
    if (observer_)
        observer_->operationEnded();
}

} // namespace fd
