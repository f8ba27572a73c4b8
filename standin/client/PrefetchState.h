// What the client holds without asking the server again (docs/oracle-client.md
// §19): rows prefetched with the execute or the last fetch, and a LOB's length
// and first bytes prefetched with its row. Plain data kept on the handles;
// RoundTrips.h decides from it which calls cost a round trip.
#pragma once

#include "ociapi/OciDefs.h"

#include <cstdint>

namespace standin::client {

// OCI_ATTR_LOBPREFETCH_LENGTH and OCI_ATTR_LOBPREFETCH_SIZE as set on a define.
struct LobPrefetch {
    bool length = false;
    ub4 size = 0;
};

// What came with a fetched locator's row: its length, and its first `bytes` bytes.
struct LobPrefetched {
    bool length = false;
    std::uint64_t bytes = 0;
};

// The rows of a query the client has or knows the end of: positions from 1 up to
// `covered` came in earlier round trips; `delivered` of them went to the defines.
struct RowWindow {
    std::uint64_t delivered = 0;
    std::uint64_t covered = 0;
};

} // namespace standin::client
