// The exported OCI functions for statements, binds, defines, describe and LOB reads.
#include "standin/client/BindDefine.h"
#include "standin/client/ClientCharset.h"
#include "standin/client/ExportGuard.h"
#include "standin/client/RoundTrips.h"
#include "standin/client/Statement.h"
#include "standin/hooks/Counters.h"
#include "standin/storage/LobStore.h"

using namespace standin;
using namespace standin::client;

namespace {

Statement& prepared(StmtHandle* stmt) {
    if (!stmt->statement)
        throw common::OraError(common::errc::NotPrepared);
    return *stmt->statement;
}

// Runs `f` on the session; a failure caused by a lost link reports the loss.
template <class F> sword onSession(storage::Session& session, F&& f) {
    try {
        return f();
    } catch (const common::OraError& e) {
        session.raiseLoss(e);
        throw;
    }
}

sword bindByName(OCIStmt* stmtp, OCIBind** bindp, OCIError* errhp, const OraText* placeholder,
                 sb4 placeh_len, void* valuep, orasb8 value_sz, ub2 dty, void* indp,
                 Lengths lengths, ub4 mode) {
    StmtHandle* stmt = lookup<StmtHandle>(stmtp);
    ErrorHandle* err = lookup<ErrorHandle>(errhp);
    if (!stmt || !err || !bindp)
        return OCI_INVALID_HANDLE;
    return guarded(err, [&] {
        // Values in pieces (OCI_DATA_AT_EXEC) only as bytes, the way BLOBs are sent.
        checkMode(mode, binary(dty) ? OCI_DATA_AT_EXEC : OCI_DEFAULT);
        if (!placeholder || placeh_len <= 0)
            throw common::OraError(common::errc::IllegalVariable);
        const ub2 charset = clientCharset(stmt);
        const std::string name =
            decodeClient(charset, std::string_view(reinterpret_cast<const char*>(placeholder),
                                                   std::size_t(placeh_len)));
        Binding binding{valuep, value_sz, dty, static_cast<sb2*>(indp), lengths, charset};
        binding.atExec = (mode & OCI_DATA_AT_EXEC) != 0;
        std::string key = prepared(stmt).bind(name, binding);
        *bindp =
            reinterpret_cast<OCIBind*>(adopt(std::make_unique<BindHandle>(stmt, std::move(key))));
        return OCI_SUCCESS;
    });
}

sword defineByPos(OCIStmt* stmtp, OCIDefine** defnp, OCIError* errhp, ub4 position, void* valuep,
                  orasb8 value_sz, ub2 dty, void* indp, Lengths lengths, ub2* rcodep, ub4 mode) {
    StmtHandle* stmt = lookup<StmtHandle>(stmtp);
    ErrorHandle* err = lookup<ErrorHandle>(errhp);
    if (!stmt || !err || !defnp)
        return OCI_INVALID_HANDLE;
    return guarded(err, [&] {
        // OCI_DYNAMIC_FETCH: the buffers come from OCIDefineDynamic's callback, for values
        // read as bytes or text (LONG RAW, a BLOB as bytes).
        checkMode(mode, binary(dty) || dty == SQLT_LNG || dty == SQLT_CHR ? OCI_DYNAMIC_FETCH
                                                                          : OCI_DEFAULT);
        Definition definition{valuep, value_sz,           dty, static_cast<sb2*>(indp), lengths,
                              rcodep, clientCharset(stmt)};
        definition.dynamic = (mode & OCI_DYNAMIC_FETCH) != 0;
        prepared(stmt).define(position, definition);
        *defnp =
            reinterpret_cast<OCIDefine*>(adopt(std::make_unique<DefineHandle>(stmt, position)));
        return OCI_SUCCESS;
    });
}

sword reported(ErrorHandle& err, const Outcome& outcome) {
    switch (outcome.status) {
    case Outcome::SuccessWithInfo:
        return warn(err, *outcome.warning);
    case Outcome::NoData:
        err.set(*outcome.warning);
        return OCI_NO_DATA;
    default:
        return OCI_SUCCESS;
    }
}

} // namespace

STANDIN_EXPORT sword OCIStmtPrepare2(OCISvcCtx* svchp, OCIStmt** stmtp, OCIError* errhp,
                                     const OraText* stmt, ub4 stmt_len, const OraText*, ub4, ub4,
                                     ub4 mode) {
    SvcCtxHandle* svc = lookup<SvcCtxHandle>(svchp);
    ErrorHandle* err = lookup<ErrorHandle>(errhp);
    if (!svc || !err || !stmtp)
        return OCI_INVALID_HANDLE;
    return guarded(err, [&] {
        // The SQL_ID is kept in any case; asking for it changes nothing.
        checkMode(mode, OCI_PREP2_GET_SQL_ID);
        std::string text = decodeClient(
            clientCharset(svc),
            std::string_view(stmt ? reinterpret_cast<const char*>(stmt) : "", stmt ? stmt_len : 0));
        auto handle =
            std::make_unique<StmtHandle>(svc, std::make_unique<Statement>(std::move(text)));
        *stmtp = reinterpret_cast<OCIStmt*>(adopt(std::move(handle)));
        return OCI_SUCCESS;
    });
}

STANDIN_EXPORT sword OCIStmtRelease(OCIStmt* stmtp, OCIError* errhp, const OraText*, ub4,
                                    ub4 mode) {
    StmtHandle* stmt = lookup<StmtHandle>(stmtp);
    ErrorHandle* err = lookup<ErrorHandle>(errhp);
    if (!stmt || !err)
        return OCI_INVALID_HANDLE;
    // Local, so no fault point. There is no statement cache: a statement kept out of it
    // goes like any other.
    if (mode & ~ub4(OCI_STRLS_CACHE_DELETE)) {
        err->set(common::OraError(common::errc::BadMode));
        return OCI_ERROR;
    }
    destroy(stmt);
    return OCI_SUCCESS;
}

STANDIN_EXPORT sword OCIBindByName(OCIStmt* stmtp, OCIBind** bindp, OCIError* errhp,
                                   const OraText* placeholder, sb4 placeh_len, void* valuep,
                                   sb4 value_sz, ub2 dty, void* indp, ub2* alenp, ub2*, ub4, ub4*,
                                   ub4 mode) {
    return bindByName(stmtp, bindp, errhp, placeholder, placeh_len, valuep, value_sz, dty, indp,
                      Lengths{alenp, nullptr}, mode);
}

// As OCIBindByName, with a 64-bit size and 32-bit lengths.
STANDIN_EXPORT sword OCIBindByName2(OCIStmt* stmtp, OCIBind** bindp, OCIError* errhp,
                                    const OraText* placeholder, sb4 placeh_len, void* valuep,
                                    orasb8 value_sz, ub2 dty, void* indp, ub4* alenp, ub2*, ub4,
                                    ub4*, ub4 mode) {
    return bindByName(stmtp, bindp, errhp, placeholder, placeh_len, valuep, value_sz, dty, indp,
                      Lengths{nullptr, alenp}, mode);
}

STANDIN_EXPORT sword OCIBindDynamic(OCIBind* bindp, OCIError* errhp, void* ictxp,
                                    OCICallbackInBind icbfp, void*, OCICallbackOutBind) {
    BindHandle* bind = lookup<BindHandle>(bindp);
    ErrorHandle* err = lookup<ErrorHandle>(errhp);
    if (!bind || !err)
        return OCI_INVALID_HANDLE;
    return guarded(err, [&] {
        // Only IN values are sent here; an OUT callback would never be called.
        auto* stmt = static_cast<StmtHandle*>(bind->parent);
        prepared(stmt).bindPieces(bind->placeholder, bindp, icbfp, ictxp);
        return OCI_SUCCESS;
    });
}

STANDIN_EXPORT sword OCIDefineByPos(OCIStmt* stmtp, OCIDefine** defnp, OCIError* errhp,
                                    ub4 position, void* valuep, sb4 value_sz, ub2 dty, void* indp,
                                    ub2* rlenp, ub2* rcodep, ub4 mode) {
    return defineByPos(stmtp, defnp, errhp, position, valuep, value_sz, dty, indp,
                       Lengths{rlenp, nullptr}, rcodep, mode);
}

// As OCIDefineByPos, with a 64-bit size and 32-bit lengths.
STANDIN_EXPORT sword OCIDefineByPos2(OCIStmt* stmtp, OCIDefine** defnp, OCIError* errhp,
                                     ub4 position, void* valuep, orasb8 value_sz, ub2 dty,
                                     void* indp, ub4* rlenp, ub2* rcodep, ub4 mode) {
    return defineByPos(stmtp, defnp, errhp, position, valuep, value_sz, dty, indp,
                       Lengths{nullptr, rlenp}, rcodep, mode);
}

// Gives an OCI_DYNAMIC_FETCH define the callback that hands out a buffer per piece.
STANDIN_EXPORT sword OCIDefineDynamic(OCIDefine* defnp, OCIError* errhp, void* octxp,
                                      OCICallbackDefine ocbfp) {
    DefineHandle* define = lookup<DefineHandle>(defnp);
    ErrorHandle* err = lookup<ErrorHandle>(errhp);
    if (!define || !err)
        return OCI_INVALID_HANDLE;
    return guarded(err, [&] {
        auto* stmt = static_cast<StmtHandle*>(define->parent);
        prepared(stmt).defineDynamic(define->position, defnp, ocbfp, octxp);
        return OCI_SUCCESS;
    });
}

// There are no implicit results (no PL/SQL runs here): always OCI_NO_DATA.
STANDIN_EXPORT sword OCIStmtGetNextResult(OCIStmt* stmtp, OCIError* errhp, void** result,
                                          ub4* rtype, ub4 mode) {
    StmtHandle* stmt = lookup<StmtHandle>(stmtp);
    ErrorHandle* err = lookup<ErrorHandle>(errhp);
    if (!stmt || !err || !result || !rtype)
        return OCI_INVALID_HANDLE;
    return guarded(err, [&] {
        checkMode(mode, OCI_DEFAULT);
        prepared(stmt);
        *result = nullptr;
        return OCI_NO_DATA;
    });
}

STANDIN_EXPORT sword OCIStmtExecute(OCISvcCtx* svchp, OCIStmt* stmtp, OCIError* errhp, ub4 iters,
                                    ub4, const OCISnapshot*, OCISnapshot*, ub4 mode) {
    hooks::countExecute();
    SvcCtxHandle* svc = lookup<SvcCtxHandle>(svchp);
    StmtHandle* stmt = lookup<StmtHandle>(stmtp);
    ErrorHandle* err = lookup<ErrorHandle>(errhp);
    if (!svc || !stmt || !err)
        return OCI_INVALID_HANDLE;
    return guarded(err, [&] {
        checkMode(mode, OCI_COMMIT_ON_SUCCESS | OCI_DESCRIBE_ONLY);
        return reported(*err, executeCounted(*stmt, sessionOf(svc), iters, mode));
    });
}

STANDIN_EXPORT sword OCIStmtFetch2(OCIStmt* stmtp, OCIError* errhp, ub4 nrows, ub2 orientation, sb4,
                                   ub4 mode) {
    StmtHandle* stmt = lookup<StmtHandle>(stmtp);
    ErrorHandle* err = lookup<ErrorHandle>(errhp);
    if (!stmt || !err)
        return OCI_INVALID_HANDLE;
    return guarded(err, [&] {
        checkMode(mode, OCI_DEFAULT);
        return reported(*err, fetchCounted(*stmt, nrows, orientation));
    });
}

STANDIN_EXPORT sword OCIParamGet(const void* hndlp, ub4 htype, OCIError* errhp, void** parmdpp,
                                 ub4 pos) {
    StmtHandle* stmt = htype == OCI_HTYPE_STMT ? lookup<StmtHandle>(hndlp) : nullptr;
    ErrorHandle* err = lookup<ErrorHandle>(errhp);
    if (!stmt || !err || !parmdpp)
        return OCI_INVALID_HANDLE;
    return guarded(err, [&] {
        const auto& columns = prepared(stmt).columns();
        if (pos < 1 || pos > columns.size())
            throw common::OraError(common::errc::NoSuchPosition);
        Column column = columns[pos - 1];
        column.name = encodeClient(clientCharset(stmt), column.name);
        *parmdpp = adopt(std::make_unique<ParamHandle>(stmt, std::move(column)));
        return OCI_SUCCESS;
    });
}

STANDIN_EXPORT sword OCILobGetLength2(OCISvcCtx* svchp, OCIError* errhp, OCILobLocator* locp,
                                      oraub8* lenp) {
    SvcCtxHandle* svc = lookup<SvcCtxHandle>(svchp);
    ErrorHandle* err = lookup<ErrorHandle>(errhp);
    LobHandle* lob = lookup<LobHandle>(locp);
    if (!svc || !err || !lob)
        return OCI_INVALID_HANDLE;
    return guarded(err, [&] {
        const std::shared_ptr<storage::Session> session = sessionOf(svc);
        if (lob->temporary && lenp) {
            *lenp = lob->temporary->size();
            return OCI_SUCCESS;
        }
        if (lob->id == 0 || !lenp)
            throw common::OraError(common::errc::InvalidLocator);
        return onSession(*session, [&] {
            lobLengthTrip(*lob, *session);
            storage::LobStore lobs(session->db(), session->link());
            *lenp = lob->file ? lob->file->length() : lobs.length(lob->id);
            return OCI_SUCCESS;
        });
    });
}

STANDIN_EXPORT sword OCILobRead2(OCISvcCtx* svchp, OCIError* errhp, OCILobLocator* locp,
                                 oraub8* byte_amtp, oraub8*, oraub8 offset, void* bufp, oraub8 bufl,
                                 ub1 piece, void*, OCICallbackLobRead2, ub2, ub1) {
    SvcCtxHandle* svc = lookup<SvcCtxHandle>(svchp);
    ErrorHandle* err = lookup<ErrorHandle>(errhp);
    LobHandle* lob = lookup<LobHandle>(locp);
    if (!svc || !err || !lob)
        return OCI_INVALID_HANDLE;
    return guarded(err, [&] {
        const std::shared_ptr<storage::Session> session = sessionOf(svc);
        if (lob->id == 0)
            throw common::OraError(common::errc::InvalidLocator);
        if (offset < 1 || !byte_amtp || (!bufp && bufl > 0))
            throw common::OraError(common::errc::InvalidLobAmount);
        return onSession(*session, [&] {
            storage::LobStore lobs(session->db(), session->link());
            const std::shared_ptr<const storage::LobFile> file =
                lob->file ? lob->file : lobs.open(lob->id);
            const hooks::LobRead read =
                hooks::planLobRead(lob, piece, offset - 1, *byte_amtp, bufl, file->length());
            // An offset past the end reads no bytes and succeeds, as the real client answers.
            *byte_amtp = lobs.read(*file, read.offset, bufp, read.amount);
            lobReadTrip(*lob, *session, read.offset, *byte_amtp);
            return read.moreToCome ? OCI_NEED_DATA : OCI_SUCCESS;
        });
    });
}
