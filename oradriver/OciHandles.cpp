// Handle allocation with the driver's error for a refused allocation.
#include "oradriver/OciHandles.h"

#include "oradriver/OraErrors.h"

namespace ora {

void* allocHandleRaw(const OciApi& api, OCIEnv* env, ub4 type, const char* action) {
    void* handle = nullptr;
    const sword status = api.OCIHandleAlloc(env, &handle, type, 0, nullptr);
    if ((status != OCI_SUCCESS && status != OCI_SUCCESS_WITH_INFO) || !handle)
        throw driverError(errClientCallFailed,
                          std::string(action) + " が失敗しました (OCI ステータス " +
                              std::to_string(status) + ")。",
                          action);
    return handle;
}

} // namespace ora
