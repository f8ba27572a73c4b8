// dlopen and dlsym of the client library. The loaded library is never
// closed: sessions may still be ending while static objects are destroyed.
#include "oradriver/OciLibrary.h"

#include "oradriver/DlHandle.h"
#include "oradriver/OraErrors.h"

#include <mutex>

namespace ora {

namespace {
std::mutex loadMutex;
const OciApi* loadedApi = nullptr;

template <class Fn> Fn resolve(void* library, const char* name, const std::string& path) {
    ::dlerror();
    void* symbol = ::dlsym(library, name);
    if (!symbol)
        throw driverError(errMissingEntryPoint, "ベンダ ライブラリ [" + path +
                                                    "] にエントリ ポイント [" + name +
                                                    "] が見つかりません。");
    return reinterpret_cast<Fn>(symbol);
}
} // namespace

const OciApi& loadOciLibrary(const std::string& path) {
    std::lock_guard lock(loadMutex);
    if (loadedApi)
        return *loadedApi;
    ::dlerror();
    DlHandle library(::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL));
    if (!library.get()) {
        const char* reason = ::dlerror();
        throw loadFailure(path, reason ? reason : "");
    }
    OciApi api;
#define SELVANE_OCI_RESOLVE(name) api.name = resolve<name##_fn>(library.get(), #name, path);
    SELVANE_OCI_FUNCTIONS(SELVANE_OCI_RESOLVE)
#undef SELVANE_OCI_RESOLVE
    // Deliberately immortal, like the loaded code it points into.
    loadedApi = new OciApi(api);
    library.release();
    return *loadedApi;
}

bool ociLibraryLoaded() noexcept {
    std::lock_guard lock(loadMutex);
    return loadedApi != nullptr;
}

} // namespace ora
