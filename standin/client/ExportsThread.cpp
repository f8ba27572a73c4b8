// The exported thread calls: process initialisation and thread-local keys,
// which clients such as ODPI-C use for per-thread error buffers. The
// stand-in is thread-safe without set-up, so only the keys do anything.
#include "standin/client/ExportGuard.h"

#include <pthread.h>

using namespace standin;
using namespace standin::client;

// The opaque OCIThreadKey: a POSIX thread-specific key.
struct OCIThreadKey {
    pthread_key_t key;
};

namespace {

// Keys belong to the process; the handle a caller passes must still be a live
// environment or session, and the error handle, when given, a live one.
bool validHandles(void* hndl, OCIError* err) {
    return (lookup<EnvHandle>(hndl) || lookup<SessionHandle>(hndl)) &&
           (!err || lookup<ErrorHandle>(err));
}

} // namespace

STANDIN_EXPORT void OCIThreadProcessInit(void) {}

STANDIN_EXPORT sword OCIThreadKeyInit(void* hndl, OCIError* err, OCIThreadKey** key,
                                      void (*destFn)(void*)) {
    if (!validHandles(hndl, err) || !key)
        return OCI_INVALID_HANDLE;
    auto* k = new (std::nothrow) OCIThreadKey;
    if (!k || ::pthread_key_create(&k->key, destFn) != 0) {
        delete k;
        if (ErrorHandle* e = lookup<ErrorHandle>(err))
            e->set(common::OraError(common::errc::OutOfMemory, "out of process memory"));
        return OCI_ERROR;
    }
    *key = k;
    return OCI_SUCCESS;
}

STANDIN_EXPORT sword OCIThreadKeyDestroy(void* hndl, OCIError* err, OCIThreadKey** key) {
    if (!validHandles(hndl, err) || !key || !*key)
        return OCI_INVALID_HANDLE;
    ::pthread_key_delete((*key)->key);
    delete *key;
    *key = nullptr;
    return OCI_SUCCESS;
}

STANDIN_EXPORT sword OCIThreadKeyGet(void* hndl, OCIError* err, OCIThreadKey* key, void** pValue) {
    if (!validHandles(hndl, err) || !key || !pValue)
        return OCI_INVALID_HANDLE;
    *pValue = ::pthread_getspecific(key->key);
    return OCI_SUCCESS;
}

STANDIN_EXPORT sword OCIThreadKeySet(void* hndl, OCIError* err, OCIThreadKey* key, void* value) {
    if (!validHandles(hndl, err) || !key)
        return OCI_INVALID_HANDLE;
    return ::pthread_setspecific(key->key, value) == 0 ? OCI_SUCCESS : OCI_ERROR;
}
