// The exported OCI functions for environments, handles, connecting and
// logging in, errors and version.
#include "ociapi/CharacterSets.h"
#include "standin/accounts/Accounts.h"
#include "standin/client/ClientCharset.h"
#include "standin/client/ExportGuard.h"
#include "standin/client/Statement.h"
#include "standin/hooks/Counters.h"
#include "standin/hooks/WriteLog.h"

#include "base/Secret.h"
#include <cstring>
#include <pwd.h>
#include <unistd.h>

using namespace standin;
using namespace standin::client;

namespace {

constexpr ub4 privilegedModes = OCI_SYSDBA | OCI_SYSOPER | OCI_SYSASM | OCI_SYSBKP | OCI_SYSDGD |
                                OCI_SYSKMT | 0x100000 /* SYSRAC */;

std::unique_ptr<Handle> newHandle(ub4 type, Handle* env) {
    switch (type) {
    case OCI_HTYPE_ERROR:
        return std::make_unique<ErrorHandle>(env);
    case OCI_HTYPE_SVCCTX:
        return std::make_unique<SvcCtxHandle>(env);
    case OCI_HTYPE_STMT:
        return std::make_unique<StmtHandle>(env, nullptr);
    case OCI_HTYPE_DESCRIBE:
        return std::make_unique<DescribeHandle>(env);
    case OCI_HTYPE_SERVER:
        return std::make_unique<ServerHandle>(env);
    case OCI_HTYPE_SESSION:
        return std::make_unique<SessionHandle>(env);
    default:
        return nullptr;
    }
}

} // namespace

namespace standin::client {

std::shared_ptr<storage::Session> sessionOf(SvcCtxHandle* svc) {
    ServerHandle* server = lookup<ServerHandle>(svc->server);
    if (!server || !server->service)
        throw common::OraError(common::errc::NotConnected);
    SessionHandle* session = lookup<SessionHandle>(svc->session);
    if (!session || !session->session) {
        server->link->check();
        throw common::OraError(common::errc::NotLoggedOn);
    }
    session->session->checkAlive();
    return session->session;
}

} // namespace standin::client

STANDIN_EXPORT void OCIClientVersion(sword* featureRelease, sword* releaseUpdate,
                                     sword* releaseUpdateRevision, sword* increment, sword* ext) {
    const sword version[] = {19, 20, 0, 0, 0};
    sword* out[] = {featureRelease, releaseUpdate, releaseUpdateRevision, increment, ext};
    for (int i = 0; i < 5; ++i)
        if (out[i])
            *out[i] = version[i];
}

STANDIN_EXPORT sword OCIEnvNlsCreate(OCIEnv** envp, ub4 mode, void*, void* (*)(void*, size_t),
                                     void* (*)(void*, void*, size_t), void (*)(void*, void*),
                                     size_t xtramemsz, void** usrmempp, ub2 charset, ub2 ncharset) {
    if (!envp)
        return OCI_INVALID_HANDLE;
    *envp = nullptr;
    EnvHandle* env = nullptr;
    try {
        env = static_cast<EnvHandle*>(adopt(std::make_unique<EnvHandle>()));
        giveUserMemory(env, xtramemsz, usrmempp);
    } catch (...) {
        destroy(env);
        return OCI_ERROR;
    }
    *envp = reinterpret_cast<OCIEnv*>(env);
    return guarded(env, [&] {
        // Thread-safe in any mode; no object calls are offered, so object mode changes nothing.
        checkMode(mode, OCI_THREADED | OCI_OBJECT);
        if ((charset == 0) != (ncharset == 0))
            throw common::OraError(common::errc::CharsetPair);
        env->charset = resolveClientCharset(charset);
        env->ncharset = ncharset == 0 ? env->charset : resolveClientCharset(ncharset);
        if (env->charset == OCI_CHARSET_AL16UTF16) // a national set only
            throw common::OraError(common::errc::InvalidCharset);
        return OCI_SUCCESS;
    });
}

STANDIN_EXPORT ub2 OCINlsCharSetNameToId(void* envhp, const OraText* name) {
    if (!name || (!lookup<EnvHandle>(envhp) && !lookup<SessionHandle>(envhp)))
        return 0;
    const oci::CharacterSet* set = oci::characterSetByName(reinterpret_cast<const char*>(name));
    return set ? set->id : 0;
}

// OCI_NLS_CHARSET_MAXBYTESZ, the only item offered: the widest character of the
// environment's set, in bytes.
STANDIN_EXPORT sword OCINlsNumericInfoGet(void* envhp, OCIError* errhp, sb4* val, ub2 item) {
    EnvHandle* env = lookup<EnvHandle>(envhp);
    ErrorHandle* err = lookup<ErrorHandle>(errhp);
    if (!env || !err || !val)
        return OCI_INVALID_HANDLE;
    return guarded(err, [&] {
        const oci::CharacterSet* set = oci::characterSetById(env->charset);
        if (item != OCI_NLS_CHARSET_MAXBYTESZ || !set)
            throw common::OraError(common::errc::BadMode);
        *val = static_cast<sb4>(set->maxBytesPerChar);
        return OCI_SUCCESS;
    });
}

STANDIN_EXPORT sword OCIHandleAlloc(const void* parenth, void** hndlpp, ub4 type, size_t xtramem_sz,
                                    void** usrmempp) {
    EnvHandle* env = lookup<EnvHandle>(parenth);
    if (!env || !hndlpp)
        return OCI_INVALID_HANDLE;
    try {
        std::unique_ptr<Handle> h = newHandle(type, env);
        if (!h)
            return OCI_INVALID_HANDLE;
        giveUserMemory(h.get(), xtramem_sz, usrmempp);
        *hndlpp = adopt(std::move(h));
        return OCI_SUCCESS;
    } catch (...) {
        return OCI_ERROR;
    }
}

STANDIN_EXPORT sword OCIHandleFree(void* hndlp, ub4 type) {
    if (type == OCI_DTYPE_LOB || type == OCI_DTYPE_PARAM || type == OCI_DTYPE_ROWID)
        return OCI_INVALID_HANDLE;
    Handle* h = find(hndlp, static_cast<Kind>(type));
    if (!h)
        return OCI_INVALID_HANDLE;
    destroy(h);
    return OCI_SUCCESS;
}

STANDIN_EXPORT sword OCIDescriptorAlloc(const void* parenth, void** descpp, ub4 type,
                                        size_t xtramem_sz, void** usrmempp) {
    EnvHandle* env = lookup<EnvHandle>(parenth);
    if (!env || !descpp || (type != OCI_DTYPE_LOB && type != OCI_DTYPE_ROWID))
        return OCI_INVALID_HANDLE;
    try {
        std::unique_ptr<Handle> descriptor;
        if (type == OCI_DTYPE_LOB)
            descriptor = std::make_unique<LobHandle>(env);
        else
            descriptor = std::make_unique<RowidHandle>(env);
        giveUserMemory(descriptor.get(), xtramem_sz, usrmempp);
        *descpp = adopt(std::move(descriptor));
        return OCI_SUCCESS;
    } catch (...) {
        return OCI_ERROR;
    }
}

STANDIN_EXPORT sword OCIDescriptorFree(void* descp, ub4 type) {
    if (type != OCI_DTYPE_LOB && type != OCI_DTYPE_PARAM && type != OCI_DTYPE_ROWID)
        return OCI_INVALID_HANDLE;
    Handle* h = find(descp, static_cast<Kind>(type));
    if (!h)
        return OCI_INVALID_HANDLE;
    destroy(h);
    return OCI_SUCCESS;
}

STANDIN_EXPORT sword OCIServerAttach(OCIServer* srvhp, OCIError* errhp, const OraText* dblink,
                                     sb4 dblink_len, ub4 mode) {
    ServerHandle* server = lookup<ServerHandle>(srvhp);
    ErrorHandle* err = lookup<ErrorHandle>(errhp);
    if (!server || !err)
        return OCI_INVALID_HANDLE;
    return guarded(err, [&] {
        checkMode(mode, OCI_DEFAULT);
        if (server->service)
            throw common::OraError(common::errc::AlreadyAttached);
        const std::string identifier = decodeClient(
            clientCharset(server),
            dblink && dblink_len > 0
                ? std::string_view(reinterpret_cast<const char*>(dblink), std::size_t(dblink_len))
                : std::string_view());
        server->service = common::resolveService(common::defaultHome(), identifier);
        server->link = std::make_shared<storage::Link>();
        server->link->wire().roundTrip();
        return OCI_SUCCESS;
    });
}

STANDIN_EXPORT sword OCIServerDetach(OCIServer* srvhp, OCIError* errhp, ub4 mode) {
    ServerHandle* server = lookup<ServerHandle>(srvhp);
    ErrorHandle* err = lookup<ErrorHandle>(errhp);
    if (!server || !err)
        return OCI_INVALID_HANDLE;
    return guarded(err, [&] {
        checkMode(mode, OCI_DEFAULT);
        if (!server->service)
            throw common::OraError(common::errc::NotConnected);
        server->link->wire().roundTrip();
        server->link->markClosed(); // sessions still open on it are gone, their work rolled back
        server->service.reset();
        server->link.reset();
        return OCI_SUCCESS;
    });
}

STANDIN_EXPORT sword OCISessionBegin(OCISvcCtx* svchp, OCIError* errhp, OCISession* usrhp,
                                     ub4 credt, ub4 mode) {
    SvcCtxHandle* svc = lookup<SvcCtxHandle>(svchp);
    ErrorHandle* err = lookup<ErrorHandle>(errhp);
    SessionHandle* ses = lookup<SessionHandle>(usrhp);
    if (!svc || !err || !ses)
        return OCI_INVALID_HANDLE;
    return guarded(err, [&] {
        // A statement cache would not change any answer, so asking for one is taken.
        checkMode(mode, OCI_STMT_CACHE | privilegedModes);
        ServerHandle* server = lookup<ServerHandle>(svc->server);
        if (!server || !server->service)
            throw common::OraError(common::errc::NotConnected);
        server->link->check();
        if (ses->session)
            throw common::OraError(common::errc::AlreadyAuthenticated);
        server->link->wire().roundTrip(); // answered by the server, a refusal included
        accounts::Accounts accounts(*server->service);
        accounts::Accounts::Login login;
        if (credt == OCI_CRED_EXT) {
            const passwd* pw = getpwuid(geteuid());
            login = accounts.logInExternal(pw ? pw->pw_name : "");
        } else if (credt == OCI_CRED_RDBMS) {
            const ub2 charset = clientCharset(ses);
            std::string password = decodeClient(charset, ses->password);
            const base::WipeOnExit wipePassword(password);
            login = accounts.logIn(decodeClient(charset, ses->user), password);
        } else {
            throw common::OraError(common::errc::InvalidLogon);
        }
        // No account holds an administrative privilege (SYSDBA, SYSOPER, SYSASM, ...).
        if (mode & privilegedModes)
            throw common::OraError(common::errc::InsufficientPrivileges);
        ses->session =
            std::make_shared<storage::Session>(*server->service, login.user, server->link);
        svc->session = ses;
        if (login.expiresInDays > 0)
            return warn(*err, common::OraError(common::errc::PasswordWillExpire,
                                               "the password will expire within " +
                                                   std::to_string(login.expiresInDays) + " days"));
        return OCI_SUCCESS;
    });
}

STANDIN_EXPORT sword OCISessionEnd(OCISvcCtx* svchp, OCIError* errhp, OCISession* usrhp, ub4 mode) {
    SvcCtxHandle* svc = lookup<SvcCtxHandle>(svchp);
    ErrorHandle* err = lookup<ErrorHandle>(errhp);
    if (!svc || !err)
        return OCI_INVALID_HANDLE;
    SessionHandle* ses = lookup<SessionHandle>(usrhp ? static_cast<void*>(usrhp) : svc->session);
    if (!ses)
        return OCI_INVALID_HANDLE;
    return guarded(err, [&] {
        checkMode(mode, OCI_DEFAULT);
        if (!ses->session)
            throw common::OraError(common::errc::NotLoggedOn);
        const std::shared_ptr<storage::Session> session = std::move(ses->session);
        session->link().wire().roundTrip();
        session->end();
        return OCI_SUCCESS;
    });
}

// The server's banner and release, 19.20.0.0.0 as the client's: the number packs
// release, update, revision, increment and extension as 18c and later do.
STANDIN_EXPORT sword OCIServerRelease2(void* hndlp, OCIError* errhp, OraText* bufp, ub4 bufsz,
                                       ub1 hndltype, ub4* version, ub4 mode) {
    SvcCtxHandle* svc = hndltype == OCI_HTYPE_SVCCTX ? lookup<SvcCtxHandle>(hndlp) : nullptr;
    ServerHandle* server = hndltype == OCI_HTYPE_SERVER
                               ? lookup<ServerHandle>(hndlp)
                               : (svc ? lookup<ServerHandle>(svc->server) : nullptr);
    ErrorHandle* err = lookup<ErrorHandle>(errhp);
    if ((!svc && !server) || !err)
        return OCI_INVALID_HANDLE;
    return guarded(err, [&] {
        // OCI_SRVRELEASE2_CACHED came with 20.3: a 19c client refuses it.
        checkMode(mode, OCI_DEFAULT);
        if (!server || !server->service)
            throw common::OraError(common::errc::NotConnected);
        server->link->check();
        server->link->wire().roundTrip(); // as OCIServerVersion
        static constexpr char banner[] =
            "Selvane stand-in database Release 19.0.0.0.0 - Production\nVersion 19.20.0.0.0";
        if (bufp && bufsz > 0) {
            const std::size_t n = std::min<std::size_t>(sizeof banner - 1, bufsz - 1);
            std::memcpy(bufp, banner, n);
            bufp[n] = '\0';
        }
        if (version)
            *version = (ub4(19) << 24) | (ub4(20) << 16);
        return OCI_SUCCESS;
    });
}

STANDIN_EXPORT sword OCIPing(OCISvcCtx* svchp, OCIError* errhp, ub4 mode) {
    SvcCtxHandle* svc = lookup<SvcCtxHandle>(svchp);
    ErrorHandle* err = lookup<ErrorHandle>(errhp);
    if (!svc || !err)
        return OCI_INVALID_HANDLE;
    return guarded(err, [&] {
        checkMode(mode, OCI_DEFAULT);
        sessionOf(svc)->link().wire().roundTrip();
        return OCI_SUCCESS;
    });
}

STANDIN_EXPORT sword OCIErrorGet(void* hndlp, ub4 recordno, OraText*, sb4* errcodep, OraText* bufp,
                                 ub4 bufsiz, ub4 type) {
    ErrorRecords* records = nullptr;
    if (type == OCI_HTYPE_ERROR)
        records = lookup<ErrorHandle>(hndlp);
    else if (type == OCI_HTYPE_ENV)
        records = lookup<EnvHandle>(hndlp);
    if (!records)
        return OCI_INVALID_HANDLE;
    if (recordno < 1 || recordno > records->records.size())
        return OCI_NO_DATA;
    const common::OraError& e = records->records[recordno - 1];
    if (errcodep)
        *errcodep = e.code();
    std::string text;
    try {
        text = encodeClient(clientCharset(type == OCI_HTYPE_ERROR
                                              ? static_cast<Handle*>(lookup<ErrorHandle>(hndlp))
                                              : lookup<EnvHandle>(hndlp)),
                            e.text());
    } catch (...) {
        return OCI_ERROR;
    }
    if (!bufp || bufsiz == 0)
        return OCI_ERROR;
    const std::size_t n = std::min<std::size_t>(text.size(), bufsiz - 1);
    std::memcpy(bufp, text.data(), n);
    bufp[n] = '\0';
    return n < text.size() ? OCI_ERROR : OCI_SUCCESS;
}

STANDIN_EXPORT void SelvaneStandin_LoseSessions(void) {
    storage::Session::loseAll();
}
STANDIN_EXPORT unsigned long SelvaneStandin_ExecuteCount(void) {
    return hooks::executeCount();
}
STANDIN_EXPORT unsigned long SelvaneStandin_SessionsBegun(void) {
    return hooks::sessionsBegun();
}
STANDIN_EXPORT unsigned long SelvaneStandin_SessionsOpen(void) {
    return storage::Session::openCount();
}
// Arms fault `fault` (see hooks::Fault) at its `n`-th point from now; 0 disarms.
STANDIN_EXPORT void SelvaneStandin_FaultAt(int fault, unsigned long n) {
    hooks::arm(static_cast<hooks::Fault>(fault), n,
               []() noexcept { storage::Session::loseAll(true); });
}
// 1 when the armed fault has struck since it was armed, else 0.
STANDIN_EXPORT int SelvaneStandin_FaultStruck(void) {
    return hooks::struck() ? 1 : 0;
}
// Starts the write log afresh (1) or stops it (0); see hooks/WriteLog.h.
STANDIN_EXPORT void SelvaneStandin_RecordWrites(int on) {
    hooks::recordWrites(on != 0);
}
STANDIN_EXPORT unsigned long SelvaneStandin_RecordedWriteCount(void) {
    return hooks::recordedWriteCount();
}
// The `i`-th recorded call (0-based), valid until recording starts again; null past the end.
STANDIN_EXPORT const hooks::RecordedWrite* SelvaneStandin_RecordedWrite(unsigned long i) {
    return hooks::recordedWrite(i);
}
