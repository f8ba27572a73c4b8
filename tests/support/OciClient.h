// A minimal client of a loaded OCI library for the tests that make the calls
// themselves: every function of both shared lists resolved by name with dlsym,
// as the driver does (a missing export fails the load), and a connection
// helper that records the last call's status and error.
#pragma once

#include "ociapi/OciFunctions.h"
#include "standin/hooks/WriteLog.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct OciLibrary {
    void* lib = nullptr;
#define OCI_MEMBER(name) name##_fn name = nullptr;
    SELVANE_OCI_FUNCTIONS(OCI_MEMBER)
    SELVANE_OCI_OTHER_CLIENT_FUNCTIONS(OCI_MEMBER)
#undef OCI_MEMBER
    void (*loseSessions)() = nullptr;
    unsigned long (*executeCount)() = nullptr;
    unsigned long (*sessionsBegun)() = nullptr;
    unsigned long (*sessionsOpen)() = nullptr;
    void (*faultAt)(int, unsigned long) = nullptr;
    int (*faultStruck)() = nullptr;
    unsigned long (*roundTrips)(const void* svc) = nullptr; // NULL: every session's
    void (*recordWrites)(int) = nullptr;
    unsigned long (*recordedWriteCount)() = nullptr;
    const standin::hooks::RecordedWrite* (*recordedWrite)(unsigned long) = nullptr;

    // Loads $SELVANE_STANDIN_LIB with its test hooks; returns an error text, empty on success.
    std::string load() {
        const char* path = std::getenv("SELVANE_STANDIN_LIB");
        if (!path)
            return "SELVANE_STANDIN_LIB is not set";
        return load(path, true);
    }

    // Loads the client library at `path`: the stand-in or a real client. The stand-in's
    // test hooks are required when `withHooks`, else resolved when present (null if not).
    std::string load(const std::string& path, bool withHooks) {
        lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!lib)
            return dlerror();
        std::string missing;
        auto resolve = [&](auto& fn, const char* name, bool required = true) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
            if (!fn && required)
                missing += std::string(" ") + name;
        };
#define OCI_RESOLVE(name) resolve(name, #name);
        SELVANE_OCI_FUNCTIONS(OCI_RESOLVE)
        SELVANE_OCI_OTHER_CLIENT_FUNCTIONS(OCI_RESOLVE)
#undef OCI_RESOLVE
        resolve(loseSessions, "SelvaneStandin_LoseSessions", withHooks);
        resolve(executeCount, "SelvaneStandin_ExecuteCount", withHooks);
        resolve(sessionsBegun, "SelvaneStandin_SessionsBegun", withHooks);
        resolve(sessionsOpen, "SelvaneStandin_SessionsOpen", withHooks);
        resolve(faultAt, "SelvaneStandin_FaultAt", withHooks);
        resolve(faultStruck, "SelvaneStandin_FaultStruck", withHooks);
        resolve(roundTrips, "SelvaneStandin_RoundTrips", withHooks);
        resolve(recordWrites, "SelvaneStandin_RecordWrites", withHooks);
        resolve(recordedWriteCount, "SelvaneStandin_RecordedWriteCount", withHooks);
        resolve(recordedWrite, "SelvaneStandin_RecordedWrite", withHooks);
        return missing.empty() ? std::string() : "missing:" + missing;
    }
};

inline const char* const createTableSql =
    "CREATE TABLE TEST_TBL (TS_NO      INTEGER  not null,TS_NAME    VARCHAR2(60) ,TS_QTY     "
    "NUMBER(14,2) Default 0  ,TSBLOB     BLOB ,primary key(TS_NO))\n";
inline const char* const dropTableSql = "DROP TABLE TEST_TBL \n";
inline const char* const insertSql =
    " INSERT INTO  test_tbl ( ts_no  , tsblob ) \tVALUES ( :ts_no , :tsblob )\n";
inline const char* const selectSql = "SELECT * FROM test_tbl WHERE ts_no = :ts_no\n";

// One environment, error handle, server, service context and session.
class Connection {
public:
    // `charset` is the client character set of the environment (0: NLS_LANG's).
    explicit Connection(OciLibrary& oci, ub2 charset = OCI_CHARSET_AL32UTF8) : oci_(oci) {
        envStatus = oci_.OCIEnvNlsCreate(&env, OCI_THREADED, nullptr, nullptr, nullptr, nullptr, 0,
                                         nullptr, charset, charset);
        oci_.OCIHandleAlloc(env, reinterpret_cast<void**>(&err), OCI_HTYPE_ERROR, 0, nullptr);
        oci_.OCIHandleAlloc(env, reinterpret_cast<void**>(&srv), OCI_HTYPE_SERVER, 0, nullptr);
        oci_.OCIHandleAlloc(env, reinterpret_cast<void**>(&svc), OCI_HTYPE_SVCCTX, 0, nullptr);
        oci_.OCIHandleAlloc(env, reinterpret_cast<void**>(&ses), OCI_HTYPE_SESSION, 0, nullptr);
    }
    ~Connection() { oci_.OCIHandleFree(env, OCI_HTYPE_ENV); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Attaches and logs in; returns the status of the first call that did not succeed
    // (OCI_SUCCESS_WITH_INFO counts as logged in and is returned).
    sword open(const std::string& identifier, const std::string& user, const std::string& password,
               ub4 credentials = OCI_CRED_RDBMS, ub4 mode = OCI_DEFAULT) {
        sword rc =
            oci_.OCIServerAttach(srv, err, reinterpret_cast<const OraText*>(identifier.data()),
                                 static_cast<sb4>(identifier.size()), OCI_DEFAULT);
        if (note(rc) != OCI_SUCCESS)
            return rc;
        oci_.OCIAttrSet(svc, OCI_HTYPE_SVCCTX, srv, 0, OCI_ATTR_SERVER, err);
        oci_.OCIAttrSet(ses, OCI_HTYPE_SESSION, const_cast<char*>(user.data()),
                        static_cast<ub4>(user.size()), OCI_ATTR_USERNAME, err);
        oci_.OCIAttrSet(ses, OCI_HTYPE_SESSION, const_cast<char*>(password.data()),
                        static_cast<ub4>(password.size()), OCI_ATTR_PASSWORD, err);
        rc = note(oci_.OCISessionBegin(svc, err, ses, credentials, mode));
        oci_.OCIAttrSet(svc, OCI_HTYPE_SVCCTX, ses, 0, OCI_ATTR_SESSION, err);
        return rc;
    }

    OCIStmt* prepare(const std::string& sql) {
        OCIStmt* stmt = nullptr;
        oci_.OCIStmtPrepare2(svc, &stmt, err, reinterpret_cast<const OraText*>(sql.data()),
                             static_cast<ub4>(sql.size()), nullptr, 0, OCI_NTV_SYNTAX, OCI_DEFAULT);
        return stmt;
    }
    void release(OCIStmt* stmt) { oci_.OCIStmtRelease(stmt, err, nullptr, 0, OCI_DEFAULT); }

    // Prepares, executes with iters 1 (or 0 for a query) and releases.
    sword run(const std::string& sql, ub4 mode = OCI_COMMIT_ON_SUCCESS) {
        OCIStmt* stmt = prepare(sql);
        ub2 type = 0;
        oci_.OCIAttrGet(stmt, OCI_HTYPE_STMT, &type, nullptr, OCI_ATTR_STMT_TYPE, err);
        const sword rc = execute(stmt, type == OCI_STMT_SELECT ? 0 : 1, mode);
        release(stmt);
        return rc;
    }
    sword execute(OCIStmt* stmt, ub4 iters, ub4 mode = OCI_DEFAULT) {
        return note(oci_.OCIStmtExecute(svc, stmt, err, iters, 0, nullptr, nullptr, mode));
    }

    // The store statement: key as SQLT_INT, bytes as one-piece LONG RAW (null: indicator -1);
    // into the columns TS_NO and TSBLOB of `table` when one is named, else of TEST_TBL.
    sword insert(int key, const std::vector<unsigned char>* bytes, ub4 mode = OCI_COMMIT_ON_SUCCESS,
                 const std::string& table = {}) {
        return insert(key,
                      bytes ? std::optional(std::span<const unsigned char>(*bytes)) : std::nullopt,
                      mode, table);
    }
    // The same over any bytes in memory (an aligned buffer, say); none: NULL.
    sword insert(int key, std::optional<std::span<const unsigned char>> bytes,
                 ub4 mode = OCI_COMMIT_ON_SUCCESS, const std::string& table = {}) {
        OCIStmt* stmt = prepare(table.empty() ? std::string(insertSql)
                                              : "INSERT INTO " + table +
                                                    " (ts_no, tsblob) VALUES (:ts_no, :tsblob)");
        OCIBind* b1 = nullptr;
        OCIBind* b2 = nullptr;
        sb2 blobIndicator = bytes ? OCI_IND_NOTNULL : OCI_IND_NULL;
        oci_.OCIBindByName(stmt, &b1, err, reinterpret_cast<const OraText*>(":ts_no"), 6, &key,
                           sizeof key, SQLT_INT, nullptr, nullptr, nullptr, 0, nullptr,
                           OCI_DEFAULT);
        oci_.OCIBindByName(stmt, &b2, err, reinterpret_cast<const OraText*>(":tsblob"), 7,
                           bytes ? const_cast<unsigned char*>(bytes->data()) : nullptr,
                           bytes ? static_cast<sb4>(bytes->size()) : 0, SQLT_LBI, &blobIndicator,
                           nullptr, nullptr, 0, nullptr, OCI_DEFAULT);
        const sword rc = execute(stmt, 1, mode);
        release(stmt);
        return rc;
    }

    // How insertInPieces() hands its value over, from its OCIBindDynamic callback.
    struct Pieces {
        std::size_t size = 4096; // bytes per piece; the last may be shorter or empty
        int failAt = -1;         // the call that answers OCI_ERROR instead
        bool null = false;       // one piece with indicator -1
        std::vector<ub1> codes;  // the piece code of each call, when given
        bool registered = true;  // false: OCI_DATA_AT_EXEC without OCIBindDynamic
        int calls = 0;           // how many times the client asked
    };
    // The store statement with the BLOB bound OCI_DATA_AT_EXEC and sent in pieces.
    sword insertInPieces(int key, std::span<const unsigned char> bytes, Pieces& how,
                         ub4 mode = OCI_COMMIT_ON_SUCCESS, const std::string& table = {}) {
        struct Context {
            std::span<const unsigned char> bytes;
            Pieces* how;
            std::size_t sent = 0;
            sb2 indicator = OCI_IND_NOTNULL;
        } context{bytes, &how};
        const OCICallbackInBind next = [](void* ctx, OCIBind*, ub4, ub4, void** buffer, ub4* length,
                                          ub1* piece, void** indicator) -> sb4 {
            auto& c = *static_cast<Context*>(ctx);
            const int call = c.how->calls++;
            if (call == c.how->failAt)
                return OCI_ERROR;
            const std::size_t n = std::min(c.how->size, c.bytes.size() - c.sent);
            const bool last = c.sent + n == c.bytes.size() && n < c.how->size;
            *buffer = const_cast<unsigned char*>(c.bytes.data() + c.sent);
            *length = static_cast<ub4>(c.how->null ? 0 : n);
            c.sent += n;
            *piece = std::size_t(call) < c.how->codes.size() ? c.how->codes[std::size_t(call)]
                     : c.how->null                           ? ub1(OCI_ONE_PIECE)
                     : call == 0 ? ub1(last ? OCI_ONE_PIECE : OCI_FIRST_PIECE)
                                 : ub1(last ? OCI_LAST_PIECE : OCI_NEXT_PIECE);
            c.indicator = c.how->null ? OCI_IND_NULL : OCI_IND_NOTNULL;
            *indicator = &c.indicator;
            return OCI_CONTINUE;
        };
        OCIStmt* stmt = prepare(table.empty() ? std::string(insertSql)
                                              : "INSERT INTO " + table +
                                                    " (ts_no, tsblob) VALUES (:ts_no, :tsblob)");
        OCIBind* b1 = nullptr;
        OCIBind* b2 = nullptr;
        oci_.OCIBindByName(stmt, &b1, err, reinterpret_cast<const OraText*>(":ts_no"), 6, &key,
                           sizeof key, SQLT_INT, nullptr, nullptr, nullptr, 0, nullptr,
                           OCI_DEFAULT);
        sword rc = note(oci_.OCIBindByName(
            stmt, &b2, err, reinterpret_cast<const OraText*>(":tsblob"), 7, nullptr, 0x7FFFFFFF,
            SQLT_LBI, nullptr, nullptr, nullptr, 0, nullptr, OCI_DATA_AT_EXEC));
        if (rc == OCI_SUCCESS && how.registered)
            rc = note(oci_.OCIBindDynamic(b2, err, &context, next, nullptr, nullptr));
        if (rc == OCI_SUCCESS)
            rc = execute(stmt, 1, mode);
        release(stmt);
        return rc;
    }

    struct Row {
        bool found = false;
        std::string key;
        sb2 blobIndicator = 0;
        std::vector<unsigned char> blob; // empty when read into the caller's buffer
        std::size_t length = 0;          // bytes read
    };
    // The fetch statement, reading the whole BLOB as the driver does, into `into` when
    // given (it must have room), else into the row.
    Row fetch(int key, std::span<unsigned char> into = {}) {
        Row row;
        OCIStmt* stmt = prepare(selectSql);
        OCIBind* b = nullptr;
        oci_.OCIBindByName(stmt, &b, err, reinterpret_cast<const OraText*>("ts_no"), 5, &key,
                           sizeof key, SQLT_INT, nullptr, nullptr, nullptr, 0, nullptr,
                           OCI_DEFAULT);
        if (execute(stmt, 0) != OCI_SUCCESS) {
            release(stmt);
            return row;
        }
        char keyText[64] = {};
        sb2 keyIndicator = 0;
        OCILobLocator* locator = nullptr;
        oci_.OCIDescriptorAlloc(env, reinterpret_cast<void**>(&locator), OCI_DTYPE_LOB, 0, nullptr);
        OCIDefine* d1 = nullptr;
        OCIDefine* d4 = nullptr;
        oci_.OCIDefineByPos(stmt, &d1, err, 1, keyText, sizeof keyText, SQLT_STR, &keyIndicator,
                            nullptr, nullptr, OCI_DEFAULT);
        oci_.OCIDefineByPos(stmt, &d4, err, 4, &locator, sizeof locator, SQLT_BLOB,
                            &row.blobIndicator, nullptr, nullptr, OCI_DEFAULT);
        if (note(oci_.OCIStmtFetch2(stmt, err, 1, OCI_FETCH_NEXT, 0, OCI_DEFAULT)) == OCI_SUCCESS) {
            row.found = true;
            row.key = keyText;
            if (row.blobIndicator == OCI_IND_NOTNULL) {
                oraub8 length = 0;
                note(oci_.OCILobGetLength2(svc, err, locator, &length));
                if (into.empty())
                    row.blob.resize(length);
                unsigned char* buffer = into.empty() ? row.blob.data() : into.data();
                length = std::min<oraub8>(length, into.empty() ? length : into.size());
                oraub8 bytes = length, chars = 0;
                if (length > 0)
                    note(oci_.OCILobRead2(svc, err, locator, &bytes, &chars, 1, buffer, length,
                                          OCI_ONE_PIECE, nullptr, nullptr, 0, SQLCS_IMPLICIT));
                row.length = std::size_t(bytes);
                if (into.empty())
                    row.blob.resize(bytes);
            }
        }
        oci_.OCIDescriptorFree(locator, OCI_DTYPE_LOB);
        release(stmt);
        return row;
    }

    // A row's BLOB locator, held open to be read later (or never).
    struct HeldLocator {
        OCIStmt* stmt = nullptr;
        OCILobLocator* locator = nullptr;
        sb2 indicator = -1;
    };
    // Fetches the row of `key` in `table` and keeps its locator; `indicator` stays -1
    // without a row.
    HeldLocator hold(int key, const std::string& table = "test_tbl") {
        HeldLocator held;
        held.stmt = prepare("SELECT tsblob FROM " + table + " WHERE ts_no = :k");
        OCIBind* b = nullptr;
        oci_.OCIBindByName(held.stmt, &b, err, reinterpret_cast<const OraText*>(":k"), 2, &key,
                           sizeof key, SQLT_INT, nullptr, nullptr, nullptr, 0, nullptr,
                           OCI_DEFAULT);
        oci_.OCIDescriptorAlloc(env, reinterpret_cast<void**>(&held.locator), OCI_DTYPE_LOB, 0,
                                nullptr);
        OCIDefine* d = nullptr;
        oci_.OCIDefineByPos(held.stmt, &d, err, 1, &held.locator, sizeof held.locator, SQLT_BLOB,
                            &held.indicator, nullptr, nullptr, OCI_DEFAULT);
        if (execute(held.stmt, 0) == OCI_SUCCESS)
            note(oci_.OCIStmtFetch2(held.stmt, err, 1, OCI_FETCH_NEXT, 0, OCI_DEFAULT));
        return held;
    }
    // Reads the whole value of a held locator (length, then one read); the status of the
    // first call that did not succeed, else OCI_SUCCESS. Frees the locator and statement.
    sword readAndRelease(HeldLocator& held, std::vector<unsigned char>& out) {
        oraub8 length = 0;
        sword rc = note(oci_.OCILobGetLength2(svc, err, held.locator, &length));
        if (rc == OCI_SUCCESS) {
            out.resize(length);
            oraub8 bytes = length, chars = 0;
            rc = note(oci_.OCILobRead2(svc, err, held.locator, &bytes, &chars, 1, out.data(),
                                       length, OCI_ONE_PIECE, nullptr, nullptr, 0, SQLCS_IMPLICIT));
            out.resize(bytes);
        }
        oci_.OCIDescriptorFree(held.locator, OCI_DTYPE_LOB);
        release(held.stmt);
        held = {};
        return rc;
    }

    // The code of error record 1 of the last failing or warning call, 0 if none.
    sb4 code() const { return code_; }
    const std::string& message() const { return message_; }

    OCIEnv* env = nullptr;
    sword envStatus = OCI_SUCCESS;
    OCIError* err = nullptr;
    OCIServer* srv = nullptr;
    OCISvcCtx* svc = nullptr;
    OCISession* ses = nullptr;

private:
    sword note(sword rc) {
        code_ = 0;
        message_.clear();
        if (rc == OCI_ERROR || rc == OCI_SUCCESS_WITH_INFO || rc == OCI_NO_DATA) {
            char text[OCI_ERROR_MAXMSG_SIZE2] = {};
            if (oci_.OCIErrorGet(err, 1, nullptr, &code_, reinterpret_cast<OraText*>(text),
                                 sizeof text, OCI_HTYPE_ERROR) == OCI_SUCCESS)
                message_ = text;
        }
        return rc;
    }

    OciLibrary& oci_;
    sb4 code_ = 0;
    std::string message_;
};
