// The test and bench hook that reads the round trips the stand-in counted
// (docs/oracle-client.md §19).
#include "standin/client/ExportGuard.h"

using namespace standin;
using namespace standin::client;

// The round trips of the attachment behind service context `svchp` (0 for one never
// attached); with NULL, those of every attachment since the library was loaded.
STANDIN_EXPORT unsigned long SelvaneStandin_RoundTrips(const void* svchp) {
    if (!svchp)
        return storage::Wire::total();
    const SvcCtxHandle* svc = lookup<SvcCtxHandle>(svchp);
    const ServerHandle* server = svc ? lookup<ServerHandle>(svc->server) : nullptr;
    return server && server->link ? server->link->wire().roundTrips() : 0;
}
