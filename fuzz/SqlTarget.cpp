// Fuzz target for the stand-in's SQL text, reached only as a client reaches
// it: through the client library's exported functions (prepare, execute,
// fetch) on one session to a service made by the admin command in a fresh
// stand-in home. Any answer, error included, is a pass; a crash, a sanitizer
// report or a hang is a finding.
#include "ociapi/OciFunctions.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <type_traits>
#include <unistd.h>

#define SELVANE_DECLARE_OCI(name) std::remove_pointer_t<name##_fn> name;
extern "C" {
SELVANE_OCI_FUNCTIONS(SELVANE_DECLARE_OCI)
}

namespace {

[[noreturn]] void setupFailed(const char* what) {
    std::fprintf(stderr, "sql fuzz set-up failed: %s\n", what);
    std::abort();
}

void run(const std::string& command) {
    if (std::system(command.c_str()) != 0)
        setupFailed(command.c_str());
}

template <typename Handle> Handle* alloc(OCIEnv* env, ub4 type) {
    void* handle = nullptr;
    if (OCIHandleAlloc(env, &handle, type, 0, nullptr) != OCI_SUCCESS)
        setupFailed("OCIHandleAlloc");
    return static_cast<Handle*>(handle);
}

struct Session {
    OCIEnv* env = nullptr;
    OCIError* err = nullptr;
    OCISvcCtx* svc = nullptr;
};

// A stand-in home of its own with service "xe" and account FUZZ, and one
// session on it for the whole run.
Session& session() {
    static Session s = [] {
        static char home[] = "/tmp/selvane-fuzz-sql-XXXXXX";
        if (!::mkdtemp(home))
            setupFailed("mkdtemp");
        std::atexit([] { std::filesystem::remove_all(home); });
        ::setenv("SELVANE_STANDIN_HOME", home, 1);
        const std::string admin = std::string("'") + SELVANE_STANDIN_ADMIN + "'";
        run(admin + " create-service xe >/dev/null");
        run("echo fuzz | " + admin + " add-account xe FUZZ >/dev/null");

        Session made;
        if (OCIEnvNlsCreate(&made.env, OCI_DEFAULT, nullptr, nullptr, nullptr, nullptr, 0, nullptr,
                            873, 873) != OCI_SUCCESS)
            setupFailed("OCIEnvNlsCreate");
        made.err = alloc<OCIError>(made.env, OCI_HTYPE_ERROR);
        auto* server = alloc<OCIServer>(made.env, OCI_HTYPE_SERVER);
        if (OCIServerAttach(server, made.err, reinterpret_cast<const OraText*>("xe"), 2,
                            OCI_DEFAULT) != OCI_SUCCESS)
            setupFailed("OCIServerAttach");
        made.svc = alloc<OCISvcCtx>(made.env, OCI_HTYPE_SVCCTX);
        OCIAttrSet(made.svc, OCI_HTYPE_SVCCTX, server, 0, OCI_ATTR_SERVER, made.err);
        auto* user = alloc<OCISession>(made.env, OCI_HTYPE_SESSION);
        char name[] = "FUZZ", password[] = "fuzz";
        OCIAttrSet(user, OCI_HTYPE_SESSION, name, 4, OCI_ATTR_USERNAME, made.err);
        OCIAttrSet(user, OCI_HTYPE_SESSION, password, 4, OCI_ATTR_PASSWORD, made.err);
        if (OCISessionBegin(made.svc, made.err, user, OCI_CRED_RDBMS, OCI_DEFAULT) != OCI_SUCCESS)
            setupFailed("OCISessionBegin");
        OCIAttrSet(made.svc, OCI_HTYPE_SVCCTX, user, 0, OCI_ATTR_SESSION, made.err);
        return made;
    }();
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Session& s = session();
    OCIStmt* stmt = nullptr;
    if (OCIStmtPrepare2(s.svc, &stmt, s.err, data, static_cast<ub4>(size), nullptr, 0,
                        OCI_NTV_SYNTAX, OCI_DEFAULT) != OCI_SUCCESS)
        return 0;
    ub2 type = 0;
    OCIAttrGet(stmt, OCI_HTYPE_STMT, &type, nullptr, OCI_ATTR_STMT_TYPE, s.err);
    const ub4 iters = type == OCI_STMT_SELECT ? 0 : 1;
    if (OCIStmtExecute(s.svc, stmt, s.err, iters, 0, nullptr, nullptr, OCI_DEFAULT) ==
        OCI_SUCCESS) {
        for (int row = 0; row < 100; ++row)
            if (OCIStmtFetch2(stmt, s.err, 1, OCI_FETCH_NEXT, 0, OCI_DEFAULT) != OCI_SUCCESS)
                break;
    }
    OCIStmtRelease(stmt, s.err, nullptr, 0, OCI_DEFAULT);
    return 0;
}
