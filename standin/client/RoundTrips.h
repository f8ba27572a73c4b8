// Which client calls cost a server round trip, by Oracle's table and its
// prefetch rules (docs/oracle-client.md §19). The exported calls ask here and
// the link's wire (storage/Wire.h) counts and slows each one.
#pragma once

#include "standin/client/Handles.h"
#include "standin/client/Statement.h"

#include <memory>

namespace standin::client {

// OCIStmtExecute: one round trip, whatever it answers (none when the link is lost).
// A query brings max(iters, OCI_ATTR_PREFETCH_ROWS) rows, or tells their end, with it.
Outcome executeCounted(StmtHandle& stmt, const std::shared_ptr<storage::Session>& session,
                       ub4 iters, ub4 mode);
// OCIStmtFetch2: no round trip while its rows, or the end, came with an earlier one;
// otherwise one, which brings max(rows, OCI_ATTR_PREFETCH_ROWS) rows. Cancelling
// (0 rows) needs none.
Outcome fetchCounted(StmtHandle& stmt, ub4 rows, ub2 orientation);

// The LOB state a fetched locator's row brings with it for a define of `prefetch`:
// the length when OCI_ATTR_LOBPREFETCH_LENGTH is set, and then the first
// OCI_ATTR_LOBPREFETCH_SIZE bytes too; those bytes travel on `wire`.
LobPrefetched prefetchWithRow(const LobPrefetch& prefetch, std::uint64_t length,
                              storage::Wire& wire);
// OCILobGetLength2: none when the length came with the row, else one.
void lobLengthTrip(const LobHandle& lob, storage::Session& session);
// OCILobRead2 of `amount` bytes from 0-based `offset`: none when they all came with
// the row, else one carrying the bytes beyond those.
void lobReadTrip(const LobHandle& lob, storage::Session& session, std::uint64_t offset,
                 std::uint64_t amount);

// OCIAttrSet / OCIAttrGet of OCI_ATTR_LOBPREFETCH_LENGTH (boolean) or _SIZE (ub4) on
// a define; false for any other attribute.
bool setLobPrefetch(DefineHandle& define, ub4 attr, const void* value);
bool getLobPrefetch(const DefineHandle& define, ub4 attr, void* out, ub4* sizep);

} // namespace standin::client
