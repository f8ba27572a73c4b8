// RAII owners of the client's handles and descriptors: each is a move-only
// unique_ptr whose deleter knows the one call that gives the thing back.
// Deleters never throw; a failure while giving back is ignored.
#pragma once

#include "oradriver/OciLibrary.h"

#include <memory>

namespace ora {

template <ub4 Type> struct HandleFree {
    const OciApi* api = nullptr;
    void operator()(void* handle) const noexcept { api->OCIHandleFree(handle, Type); }
};

template <ub4 Type> struct DescriptorFree {
    const OciApi* api = nullptr;
    void operator()(void* descriptor) const noexcept { api->OCIDescriptorFree(descriptor, Type); }
};

// Detaches from the server (the server handle itself is freed separately).
struct ServerDetach {
    const OciApi* api = nullptr;
    OCIError* err = nullptr;
    void operator()(OCIServer* server) const noexcept { api->OCIServerDetach(server, err, 0); }
};

// Ends a session that was begun (the session handle is freed separately).
struct SessionEnd {
    const OciApi* api = nullptr;
    OCISvcCtx* svc = nullptr;
    OCIError* err = nullptr;
    void operator()(OCISession* session) const noexcept {
        api->OCISessionEnd(svc, err, session, OCI_DEFAULT);
    }
};

// Gives a statement from OCIStmtPrepare2 back with its pair call.
struct StmtRelease {
    const OciApi* api = nullptr;
    OCIError* err = nullptr;
    void operator()(OCIStmt* stmt) const noexcept {
        api->OCIStmtRelease(stmt, err, nullptr, 0, OCI_DEFAULT);
    }
};

using EnvHandle = std::unique_ptr<OCIEnv, HandleFree<OCI_HTYPE_ENV>>;
using ErrorHandle = std::unique_ptr<OCIError, HandleFree<OCI_HTYPE_ERROR>>;
using ServerHandle = std::unique_ptr<OCIServer, HandleFree<OCI_HTYPE_SERVER>>;
using SvcCtxHandle = std::unique_ptr<OCISvcCtx, HandleFree<OCI_HTYPE_SVCCTX>>;
using SessionHandle = std::unique_ptr<OCISession, HandleFree<OCI_HTYPE_SESSION>>;
using ServerAttachment = std::unique_ptr<OCIServer, ServerDetach>;
using SessionBegun = std::unique_ptr<OCISession, SessionEnd>;
using StmtHandle = std::unique_ptr<OCIStmt, StmtRelease>;
using LobLocator = std::unique_ptr<OCILobLocator, DescriptorFree<OCI_DTYPE_LOB>>;
using ParamDescriptor = std::unique_ptr<OCIParam, DescriptorFree<OCI_DTYPE_PARAM>>;

// Allocates a handle / a descriptor of `type` under `env`. The client gives no
// diagnostics for these calls (docs/oracle-client.md §4), so a failure becomes
// driver error 319 naming `action`.
void* allocHandleRaw(const OciApi& api, OCIEnv* env, ub4 type, const char* action);
void* allocDescriptorRaw(const OciApi& api, OCIEnv* env, ub4 type, const char* action);

template <class T, ub4 Type>
std::unique_ptr<T, HandleFree<Type>> allocHandle(const OciApi& api, OCIEnv* env,
                                                 const char* action) {
    return {static_cast<T*>(allocHandleRaw(api, env, Type, action)), HandleFree<Type>{&api}};
}

template <class T, ub4 Type>
std::unique_ptr<T, DescriptorFree<Type>> allocDescriptor(const OciApi& api, OCIEnv* env,
                                                         const char* action) {
    return {static_cast<T*>(allocDescriptorRaw(api, env, Type, action)),
            DescriptorFree<Type>{&api}};
}

} // namespace ora
