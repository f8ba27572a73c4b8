// Handle and descriptor allocation with the driver's error for a refused one.
#include "oradriver/OciHandles.h"

#include "oradriver/OraErrors.h"

namespace ora {

namespace {
void* allocated(sword status, void* handle, const char* action) {
    if ((status != OCI_SUCCESS && status != OCI_SUCCESS_WITH_INFO) || !handle)
        throw driverError(errClientCallFailed,
                          std::string(action) + " が失敗しました (OCI ステータス " +
                              std::to_string(status) + ")。",
                          action);
    return handle;
}
} // namespace

void* allocHandleRaw(const OciApi& api, OCIEnv* env, ub4 type, const char* action) {
    void* handle = nullptr;
    const sword status = api.OCIHandleAlloc(env, &handle, type, 0, nullptr);
    return allocated(status, handle, action);
}

void* allocDescriptorRaw(const OciApi& api, OCIEnv* env, ub4 type, const char* action) {
    void* descriptor = nullptr;
    const sword status = api.OCIDescriptorAlloc(env, &descriptor, type, 0, nullptr);
    return allocated(status, descriptor, action);
}

} // namespace ora
