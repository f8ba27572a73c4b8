// The exported transaction calls: commit and rollback by call rather than by
// statement, on the service context's session. Only the default local
// transaction is offered; two-phase and sessionless flags are refused.
#include "standin/client/ExportGuard.h"

using namespace standin;
using namespace standin::client;

namespace {

template <class F> sword onServiceContext(OCISvcCtx* svchp, OCIError* errhp, ub4 flags, F&& f) {
    SvcCtxHandle* svc = lookup<SvcCtxHandle>(svchp);
    ErrorHandle* err = lookup<ErrorHandle>(errhp);
    if (!svc || !err)
        return OCI_INVALID_HANDLE;
    return guarded(err, [&] {
        checkMode(flags, OCI_DEFAULT);
        const std::shared_ptr<storage::Session> session = sessionOf(svc);
        session->link().wire().roundTrip();
        try {
            f(*session);
        } catch (const common::OraError& e) {
            session->raiseLoss(e);
            throw;
        }
        return OCI_SUCCESS;
    });
}

} // namespace

// Commits the session's open transaction; none open: succeeds and does nothing.
STANDIN_EXPORT sword OCITransCommit(OCISvcCtx* svchp, OCIError* errhp, ub4 flags) {
    return onServiceContext(svchp, errhp, flags, [](storage::Session& s) { s.commit(); });
}

// Rolls back the session's open transaction; none open: succeeds and does nothing.
STANDIN_EXPORT sword OCITransRollback(OCISvcCtx* svchp, OCIError* errhp, ub4 flags) {
    return onServiceContext(svchp, errhp, flags, [](storage::Session& s) { s.rollback(); });
}
