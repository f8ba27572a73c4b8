// Start and end signals of statement operations, for whoever shows the wait
// cursor. The data-access layer only signals; the user interface decides how
// the cursor looks and when it goes back.
#pragma once

namespace fd {

class WaitCursorObserver {
public:
    virtual ~WaitCursorObserver();
    virtual void operationStarted() = 0;
    virtual void operationEnded() = 0;
};

// One process-wide observer; null = none. The observer must outlive its use.
void setWaitCursorObserver(WaitCursorObserver* observer);

// Signals one operation: started on construction, ended on destruction
// (also when the operation throws). Not copyable.
class WaitCursorScope {
public:
    WaitCursorScope();
    ~WaitCursorScope();
    WaitCursorScope(const WaitCursorScope&) = delete;
    WaitCursorScope& operator=(const WaitCursorScope&) = delete;

private:
    WaitCursorObserver* observer_;
};

} // namespace fd
