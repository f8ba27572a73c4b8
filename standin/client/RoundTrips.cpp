// Round trips of execute, fetch and the LOB calls. Rows are delivered lazily
// from the schema file, so the rows a real client would hold are tracked by
// position: a call costs a round trip only when it needs a position beyond
// those an earlier round trip brought.
#include "standin/client/RoundTrips.h"

#include "standin/storage/Session.h"

#include <algorithm>
#include <cstring>

namespace standin::client {

namespace {

Statement& prepared(StmtHandle& stmt) {
    if (!stmt.statement)
        throw common::OraError(common::errc::NotPrepared);
    return *stmt.statement;
}

// Counts the round trip of a call on `link` when it leaves, unless the link is lost: a
// call the server answered costs its trip whether it succeeded or not.
class TripOnExit {
public:
    explicit TripOnExit(storage::Link& link) : link_(link) {}
    ~TripOnExit() {
        if (!link_.lost())
            link_.wire().roundTrip();
    }
    TripOnExit(const TripOnExit&) = delete;
    TripOnExit& operator=(const TripOnExit&) = delete;

private:
    storage::Link& link_;
};

} // namespace

Outcome executeCounted(StmtHandle& stmt, const std::shared_ptr<storage::Session>& session,
                       ub4 iters, ub4 mode) {
    Statement& statement = prepared(stmt);
    const TripOnExit trip(session->link());
    stmt.rows = {};
    Outcome outcome = statement.execute(session, iters, mode);
    if (statement.isQuery() && !(mode & OCI_DESCRIBE_ONLY))
        stmt.rows = {statement.rowCount(), std::max<std::uint64_t>(iters, stmt.prefetchRows)};
    return outcome;
}

Outcome fetchCounted(StmtHandle& stmt, ub4 rows, ub2 orientation) {
    Statement& statement = prepared(stmt);
    const Outcome outcome = statement.fetch(rows, orientation);
    if (rows == 0)
        return outcome;
    RowWindow& window = stmt.rows;
    const std::uint64_t first = window.delivered + 1;
    // The last position this call needed: its last row, or the end it reported.
    const std::uint64_t needed =
        window.delivered + statement.rowsFetched() + (outcome.status == Outcome::NoData ? 1 : 0);
    window.delivered += statement.rowsFetched();
    if (needed > window.covered) {
        if (const auto* svc = lookup<SvcCtxHandle>(stmt.parent))
            if (const auto* ses = lookup<SessionHandle>(svc->session); ses && ses->session)
                ses->session->link().wire().roundTrip();
        window.covered = first - 1 + std::max<std::uint64_t>(rows, stmt.prefetchRows);
    }
    return outcome;
}

LobPrefetched prefetchWithRow(const LobPrefetch& prefetch, std::uint64_t length,
                              storage::Wire& wire) {
    if (!prefetch.length)
        return {};
    const LobPrefetched got{true, std::min<std::uint64_t>(prefetch.size, length)};
    wire.carry(got.bytes);
    return got;
}

void lobLengthTrip(const LobHandle& lob, storage::Session& session) {
    if (!lob.prefetched.length)
        session.link().wire().roundTrip();
}

void lobReadTrip(const LobHandle& lob, storage::Session& session, std::uint64_t offset,
                 std::uint64_t amount) {
    const std::uint64_t held = lob.prefetched.bytes;
    if (amount > 0 && offset + amount <= held)
        return;
    session.link().wire().roundTrip(offset + amount -
                                    std::max(offset, std::min(held, offset + amount)));
}

bool setLobPrefetch(DefineHandle& define, ub4 attr, const void* value) {
    if (attr != OCI_ATTR_LOBPREFETCH_LENGTH && attr != OCI_ATTR_LOBPREFETCH_SIZE)
        return false;
    if (!value)
        throw common::OraError(common::errc::AttributeNotValid);
    auto* stmt = static_cast<StmtHandle*>(define.parent);
    Definition* definition = prepared(*stmt).definitionAt(define.position);
    if (!definition)
        throw common::OraError(common::errc::AttributeNotValid);
    if (attr == OCI_ATTR_LOBPREFETCH_LENGTH) {
        boolean on = 0;
        std::memcpy(&on, value, sizeof on);
        definition->lobPrefetch.length = on != 0;
    } else {
        std::memcpy(&definition->lobPrefetch.size, value, sizeof(ub4));
    }
    return true;
}

bool getLobPrefetch(const DefineHandle& define, ub4 attr, void* out, ub4* sizep) {
    if (attr != OCI_ATTR_LOBPREFETCH_LENGTH && attr != OCI_ATTR_LOBPREFETCH_SIZE)
        return false;
    auto* stmt = static_cast<StmtHandle*>(define.parent);
    const Definition* definition = prepared(*stmt).definitionAt(define.position);
    if (!definition || !out)
        throw common::OraError(common::errc::AttributeNotValid);
    if (attr == OCI_ATTR_LOBPREFETCH_LENGTH) {
        const boolean on = definition->lobPrefetch.length ? 1 : 0;
        std::memcpy(out, &on, sizeof on);
        if (sizep)
            *sizep = sizeof on;
    } else {
        std::memcpy(out, &definition->lobPrefetch.size, sizeof(ub4));
        if (sizep)
            *sizep = sizeof(ub4);
    }
    return true;
}

} // namespace standin::client
