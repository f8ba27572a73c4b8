// OCIAttrGet and OCIAttrSet, dispatched on (handle kind, attribute number):
// the numbers repeat between kinds. A get writes exactly the width of the
// attribute's type, never more.
#include "standin/client/ClientCharset.h"
#include "standin/client/ExportGuard.h"
#include "standin/client/RoundTrips.h"
#include "standin/client/Statement.h"
#include "standin/storage/Session.h"

#include "base/Secret.h"

#include <cstring>

using namespace standin;
using namespace standin::client;

namespace {

template <class T> sword put(void* out, ub4* sizep, T value) {
    if (!out)
        throw common::OraError(common::errc::AttributeNotValid);
    std::memcpy(out, &value, sizeof value);
    if (sizep)
        *sizep = sizeof value;
    return OCI_SUCCESS;
}

template <class T> T taken(const void* value) {
    if (!value)
        throw common::OraError(common::errc::AttributeNotValid);
    T v;
    std::memcpy(&v, value, sizeof v);
    return v;
}

// True when character-set form `form` selects the set `h`'s binds and defines already use:
// the environment's, which the national one (SQLCS_NCHAR) is only when the two are equal.
bool formKeepsCharset(const Handle* h, ub1 form) {
    while (h && h->kind != Kind::Env)
        h = h->parent;
    const auto* env = static_cast<const EnvHandle*>(h);
    return env &&
           (form == SQLCS_IMPLICIT || (form == SQLCS_NCHAR && env->ncharset == env->charset));
}

// Handle type 7 (describe) is accepted for a parameter, as the real client does.
Handle* target(const void* h, ub4 type) {
    if (type == OCI_HTYPE_DESCRIBE)
        if (Handle* param = find(h, Kind::Param))
            return param;
    if (type == OCI_HTYPE_BIND || type == OCI_HTYPE_DEFINE || type == OCI_HTYPE_ENV ||
        type == OCI_HTYPE_ERROR || type == OCI_HTYPE_SVCCTX || type == OCI_HTYPE_STMT ||
        type == OCI_HTYPE_DESCRIBE || type == OCI_HTYPE_SERVER || type == OCI_HTYPE_SESSION ||
        type == OCI_DTYPE_PARAM || type == OCI_DTYPE_LOB)
        return find(h, static_cast<Kind>(type));
    return nullptr;
}

sword getParam(const ParamHandle& p, void* out, ub4* sizep, ub4 attr) {
    const Column& c = p.column;
    switch (attr) {
    case OCI_ATTR_DATA_SIZE:
        return put<ub2>(out, sizep, c.dataSize);
    case OCI_ATTR_DATA_TYPE:
        return put<ub2>(out, sizep, c.dataType);
    case OCI_ATTR_NAME: {
        if (!sizep)
            throw common::OraError(common::errc::AttributeNotValid);
        // The parameter's parent is its statement, which keeps the name past the descriptor.
        const std::string& name = static_cast<StmtHandle*>(p.parent)->keepName(c.name);
        put<const OraText*>(out, nullptr, reinterpret_cast<const OraText*>(name.c_str()));
        *sizep = static_cast<ub4>(name.size());
        return OCI_SUCCESS;
    }
    case OCI_ATTR_PRECISION:
        return put<sb2>(out, sizep, c.precision);
    case OCI_ATTR_SCALE:
        return put<sb1>(out, sizep, c.scale);
    case OCI_ATTR_IS_NULL:
        return put<ub1>(out, sizep, c.nullable);
    case OCI_ATTR_CHARSET_ID:
        return put<ub2>(out, sizep,
                        c.dataType == SQLT_CHR || c.dataType == SQLT_AFC || c.dataType == SQLT_CLOB
                            ? ub2(OCI_CHARSET_AL32UTF8)
                            : ub2(0));
    case OCI_ATTR_CHARSET_FORM:
        return put<ub1>(out, sizep, SQLCS_IMPLICIT);
    case OCI_ATTR_CHAR_SIZE: // declared length in characters, for character columns
        return put<ub2>(out, sizep,
                        c.dataType == SQLT_CHR || c.dataType == SQLT_AFC ? c.dataSize : ub2(0));
    case OCI_ATTR_JSON_COL: // no column type of the stand-in holds JSON
        return put<ub1>(out, sizep, 0);
    default:
        throw common::OraError(common::errc::AttributeNotValid);
    }
}

sword getStatement(const StmtHandle& s, void* out, ub4* sizep, ub4 attr) {
    if (!s.statement)
        throw common::OraError(common::errc::NotPrepared);
    const Statement& st = *s.statement;
    switch (attr) {
    case OCI_ATTR_STMT_TYPE:
        return put<ub2>(out, sizep, st.type());
    case OCI_ATTR_PARAM_COUNT:
        return put<ub4>(out, sizep, static_cast<ub4>(st.columns().size()));
    case OCI_ATTR_ROW_COUNT:
        return put<ub4>(out, sizep, st.rowCount());
    case OCI_ATTR_ROWS_FETCHED:
        return put<ub4>(out, sizep, st.rowsFetched());
    case OCI_ATTR_PREFETCH_ROWS:
        return put<ub4>(out, sizep, s.prefetchRows);
    case OCI_ATTR_PARSE_ERROR_OFFSET:
        return put<ub2>(out, sizep, st.parseErrorOffset());
    case OCI_ATTR_UB8_ROW_COUNT:
        return put<oraub8>(out, sizep, st.rowCount());
    case OCI_ATTR_STMT_IS_RETURNING: // the grammar has no RETURNING clause
        return put<ub1>(out, sizep, 0);
    case OCI_ATTR_SQL_ID: {
        if (!sizep)
            throw common::OraError(common::errc::AttributeNotValid);
        put<const OraText*>(out, nullptr, reinterpret_cast<const OraText*>(st.sqlId().c_str()));
        *sizep = static_cast<ub4>(st.sqlId().size());
        return OCI_SUCCESS;
    }
    case OCI_ATTR_ROWID:
        // `out` is the caller's ROWID descriptor. Rows here have no ROWID to give, so it is
        // left as it is and the size says none, as for a statement that changed no row.
        if (!lookup<RowidHandle>(out))
            return OCI_INVALID_HANDLE;
        if (sizep)
            *sizep = 0;
        return OCI_SUCCESS;
    default:
        throw common::OraError(common::errc::AttributeNotValid);
    }
}

sword get(Handle* h, void* out, ub4* sizep, ub4 attr) {
    switch (h->kind) {
    case Kind::Param:
        return getParam(*static_cast<ParamHandle*>(h), out, sizep, attr);
    case Kind::Stmt:
        return getStatement(*static_cast<StmtHandle*>(h), out, sizep, attr);
    case Kind::Server:
        if (attr == OCI_ATTR_SERVER_STATUS) {
            const auto* server = static_cast<ServerHandle*>(h);
            return put<ub4>(out, sizep, server->service && !server->link->lost() ? 1 : 0);
        }
        // The database character set: the stand-in keeps all text in UTF-8.
        if (attr == OCI_ATTR_CHARSET_ID)
            return put<ub2>(out, sizep, OCI_CHARSET_AL32UTF8);
        break;
    case Kind::SvcCtx: {
        const auto* svc = static_cast<SvcCtxHandle*>(h);
        if (attr == OCI_ATTR_SERVER)
            return put<void*>(out, sizep, lookup<ServerHandle>(svc->server));
        if (attr == OCI_ATTR_SESSION)
            return put<void*>(out, sizep, lookup<SessionHandle>(svc->session));
        if (attr == OCI_ATTR_STMTCACHESIZE)
            return put<ub4>(out, sizep, svc->statementCacheSize);
        break;
    }
    case Kind::Session: {
        const auto* ses = static_cast<SessionHandle*>(h);
        if (attr == OCI_ATTR_USERNAME || attr == OCI_ATTR_DRIVER_NAME) {
            const std::string& text = attr == OCI_ATTR_USERNAME ? ses->user : ses->driverName;
            if (!sizep)
                throw common::OraError(common::errc::AttributeNotValid);
            put<const OraText*>(out, nullptr, reinterpret_cast<const OraText*>(text.c_str()));
            *sizep = static_cast<ub4>(text.size());
            return OCI_SUCCESS;
        }
        // Whether the session has uncommitted work; false before it begins.
        if (attr == OCI_ATTR_TRANSACTION_IN_PROGRESS)
            return put<boolean>(out, sizep, ses->session && ses->session->inTransaction());
        break;
    }
    case Kind::Error:
        // Recoverable: the session was lost, not the statement refused.
        if (attr == OCI_ATTR_ERROR_IS_RECOVERABLE) {
            const auto& records = static_cast<ErrorHandle*>(h)->records;
            const int code = records.empty() ? 0 : records.front().code();
            return put<boolean>(out, sizep,
                                code == common::errc::EndOfChannel ||
                                    code == common::errc::NotConnected);
        }
        break;
    case Kind::Define:
        if (getLobPrefetch(*static_cast<DefineHandle*>(h), attr, out, sizep))
            return OCI_SUCCESS;
        break;
    case Kind::Env:
        if (attr == OCI_ATTR_ENV_CHARSET_ID)
            return put<ub2>(out, sizep, static_cast<EnvHandle*>(h)->charset);
        if (attr == OCI_ATTR_ENV_NCHARSET_ID)
            return put<ub2>(out, sizep, static_cast<EnvHandle*>(h)->ncharset);
        break;
    default:
        break;
    }
    throw common::OraError(common::errc::AttributeNotValid);
}

sword set(Handle* h, void* value, ub4 size, ub4 attr) {
    switch (h->kind) {
    case Kind::SvcCtx: {
        auto* svc = static_cast<SvcCtxHandle*>(h);
        if (attr == OCI_ATTR_SERVER) {
            svc->server = lookup<ServerHandle>(value);
            if (!svc->server)
                return OCI_INVALID_HANDLE;
            return OCI_SUCCESS;
        }
        if (attr == OCI_ATTR_SESSION) {
            svc->session = lookup<SessionHandle>(value);
            if (!svc->session)
                return OCI_INVALID_HANDLE;
            return OCI_SUCCESS;
        }
        if (attr == OCI_ATTR_STMTCACHESIZE) {
            svc->statementCacheSize = taken<ub4>(value);
            return OCI_SUCCESS;
        }
        // Only the implicit local transaction exists, so the one thing a caller can do is
        // clear the context's transaction handle, which changes nothing.
        if (attr == OCI_ATTR_TRANS)
            return value ? OCI_INVALID_HANDLE : OCI_SUCCESS;
        break;
    }
    case Kind::Session: {
        auto* ses = static_cast<SessionHandle*>(h);
        if (attr == OCI_ATTR_DRIVER_NAME) {
            ses->driverName.assign(value ? static_cast<const char*>(value) : "", value ? size : 0);
            return OCI_SUCCESS;
        }
        if (attr != OCI_ATTR_USERNAME && attr != OCI_ATTR_PASSWORD)
            break;
        std::string text(value ? static_cast<const char*>(value) : "", value ? size : 0);
        std::string& field = attr == OCI_ATTR_USERNAME ? ses->user : ses->password;
        base::wipe(field);
        field = std::move(text);
        return OCI_SUCCESS;
    }
    case Kind::Stmt:
        if (attr == OCI_ATTR_PREFETCH_ROWS) {
            static_cast<StmtHandle*>(h)->prefetchRows = taken<ub4>(value);
            return OCI_SUCCESS;
        }
        break;
    case Kind::Define:
        if (setLobPrefetch(*static_cast<DefineHandle*>(h), attr, value))
            return OCI_SUCCESS;
        [[fallthrough]];
    case Kind::Bind:
        // Every bind and define works in the environment's set: a set or form that names
        // that set changes nothing and is taken; another one is not implemented.
        if (attr == OCI_ATTR_CHARSET_ID && taken<ub2>(value) == clientCharset(h))
            return OCI_SUCCESS;
        if (attr == OCI_ATTR_CHARSET_FORM && formKeepsCharset(h, taken<ub1>(value)))
            return OCI_SUCCESS;
        break;
    default:
        break;
    }
    throw common::OraError(common::errc::AttributeNotValid);
}

} // namespace

STANDIN_EXPORT sword OCIAttrGet(const void* trgthndlp, ub4 trghndltyp, void* attributep, ub4* sizep,
                                ub4 attrtype, OCIError* errhp) {
    Handle* h = target(trgthndlp, trghndltyp);
    ErrorHandle* err = lookup<ErrorHandle>(errhp);
    if (!h || (errhp && !err))
        return OCI_INVALID_HANDLE;
    return guarded(err, [&] { return get(h, attributep, sizep, attrtype); });
}

STANDIN_EXPORT sword OCIAttrSet(void* trgthndlp, ub4 trghndltyp, void* attributep, ub4 size,
                                ub4 attrtype, OCIError* errhp) {
    Handle* h = target(trgthndlp, trghndltyp);
    ErrorHandle* err = lookup<ErrorHandle>(errhp);
    if (!h || (errhp && !err))
        return OCI_INVALID_HANDLE;
    return guarded(err, [&] { return set(h, attributep, size, attrtype); });
}
