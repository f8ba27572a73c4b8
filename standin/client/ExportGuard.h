// What every exported OCI function shares: C linkage with default visibility,
// and the guard that turns a thrown OraError into an error-handle record and
// OCI_ERROR. No exception leaves the library. The guard is also where the
// fault switch counts client calls.
#pragma once

#include "standin/client/Handles.h"
#include "standin/hooks/FaultSwitch.h"
#include "standin/storage/Session.h"

#include <memory>
#include <new>

#define STANDIN_EXPORT extern "C" __attribute__((visibility("default")))

namespace standin::client {

// The answer of a call that had the fault switch's warning due: OCI_SUCCESS
// becomes OCI_SUCCESS_WITH_INFO with a warning record; any other status stays.
inline sword warned(ErrorRecords* records, sword status) {
    if (status != OCI_SUCCESS || !records)
        return status;
    records->set(common::OraError(common::errc::PasswordWillExpire,
                                  "the password will expire within 7 days"));
    return OCI_SUCCESS_WITH_INFO;
}

template <class F> sword guarded(ErrorRecords* records, F&& f) noexcept {
    try {
        const bool warning = hooks::beforeCall();
        const sword status = f();
        return warning ? warned(records, status) : status;
    } catch (const common::OraError& e) {
        if (records)
            records->set(e);
    } catch (const std::bad_alloc&) {
        if (records)
            records->set(common::OraError(common::errc::OutOfMemory, "out of process memory"));
    } catch (const std::exception& e) {
        if (records)
            records->set(common::OraError(common::errc::InternalError, e.what()));
    } catch (...) {
        if (records)
            records->set(common::OraError(common::errc::InternalError));
    }
    return OCI_ERROR;
}

// Refuses a mode with any bit outside `accepted`: ORA-24300, the real client's answer to a
// mode it does not define. A mode the stand-in does not implement is refused the same
// way, never ignored.
inline void checkMode(ub4 mode, ub4 accepted) {
    if (mode & ~accepted)
        throw common::OraError(common::errc::BadMode);
}

// Records a warning and returns OCI_SUCCESS_WITH_INFO.
inline sword warn(ErrorRecords& records, const common::OraError& warning) {
    records.set(warning);
    return OCI_SUCCESS_WITH_INFO;
}

// The begun session of a service context: ORA-03114 without an attached server,
// ORA-01012 without a session, ORA-03113/03114 when the link was lost.
std::shared_ptr<storage::Session> sessionOf(SvcCtxHandle* svc);

} // namespace standin::client
