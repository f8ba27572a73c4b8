// Connecting and disconnecting in the client's documented order.
#include "oradriver/OraConnection.h"

#include "dataaccess/TextUtil.h"
#include "oradriver/OraCommand.h"
#include "oradriver/OraErrors.h"

namespace ora {

namespace {
EnvHandle createEnv(const OciApi& api, ub2 charset) {
    OCIEnv* raw = nullptr;
    const sword status = api.OCIEnvNlsCreate(&raw, OCI_DEFAULT, nullptr, nullptr, nullptr, nullptr,
                                             0, nullptr, charset, charset);
    EnvHandle env(raw, {&api});
    check(api, status, raw, OCI_HTYPE_ENV, "OCIEnvNlsCreate (creating the environment)");
    if (!env)
        throw driverError(errClientCallFailed, "OCIEnvNlsCreate が環境を返しませんでした。",
                          "OCIEnvNlsCreate");
    return env;
}

void setText(const OciApi& api, OCISession* session, ub4 attribute, const std::string& text,
             OCIError* err, const char* action) {
    check(api,
          api.OCIAttrSet(session, OCI_HTYPE_SESSION, const_cast<char*>(text.data()),
                         static_cast<ub4>(text.size()), attribute, err),
          err, OCI_HTYPE_ERROR, action);
}
} // namespace

ub2 characterSetId(const OciApi& api, const std::string& name) {
    const std::string_view wanted = fd::trimmed(name);
    if (wanted.empty() || fd::equalsIgnoreCase(wanted, "<NLS_LANG>"))
        return 0;
    // The lookup needs an environment; 0 must never be passed on, because
    // 0 means "the client's own" to OCIEnvNlsCreate.
    const EnvHandle env = createEnv(api, OCI_CHARSET_AL32UTF8);
    const std::string upper = fd::toUpperAscii(wanted);
    const ub2 id =
        api.OCINlsCharSetNameToId(env.get(), reinterpret_cast<const OraText*>(upper.c_str()));
    if (id == 0)
        throw driverError(errUnknownCharacterSet,
                          "キャラクタ セット [" + std::string(wanted) + "] は不明です。",
                          "OCINlsCharSetNameToId");
    return id;
}

OraConnection::OraConnection(const OciApi& api, const ConnectSettings& settings) : api_(&api) {
    env_ = createEnv(api, characterSetId(api, settings.characterSet));
    err_ = allocHandle<OCIError, OCI_HTYPE_ERROR>(api, env(), "OCIHandleAlloc (error handle)");
    OCIError* e = err();

    server_ = allocHandle<OCIServer, OCI_HTYPE_SERVER>(api, env(), "OCIHandleAlloc (server)");
    check(api,
          api.OCIServerAttach(server_.get(), e,
                              reinterpret_cast<const OraText*>(settings.identifier.c_str()),
                              static_cast<sb4>(settings.identifier.size()), OCI_DEFAULT),
          e, OCI_HTYPE_ERROR, "OCIServerAttach (attaching to the server)");
    attachment_ = ServerAttachment(server_.get(), ServerDetach{&api, e});

    svc_ = allocHandle<OCISvcCtx, OCI_HTYPE_SVCCTX>(api, env(), "OCIHandleAlloc (service context)");
    check(api, api.OCIAttrSet(svc(), OCI_HTYPE_SVCCTX, server_.get(), 0, OCI_ATTR_SERVER, e), e,
          OCI_HTYPE_ERROR, "OCIAttrSet (server of the service context)");

    session_ = allocHandle<OCISession, OCI_HTYPE_SESSION>(api, env(), "OCIHandleAlloc (session)");
    // Both empty: let the client authenticate the operating-system user.
    ub4 credentials = OCI_CRED_EXT;
    if (!settings.user.empty() || !settings.password.empty()) {
        credentials = OCI_CRED_RDBMS;
        setText(api, session_.get(), OCI_ATTR_USERNAME, settings.user, e, "OCIAttrSet (user name)");
        setText(api, session_.get(), OCI_ATTR_PASSWORD, settings.password, e,
                "OCIAttrSet (password)");
    }
    const sword begun =
        check(api, api.OCISessionBegin(svc(), e, session_.get(), credentials, settings.privilege),
              e, OCI_HTYPE_ERROR, "OCISessionBegin (logging on)");
    sessionBegun_ = SessionBegun(session_.get(), SessionEnd{&api, svc(), e});
    if (begun == OCI_SUCCESS_WITH_INFO) {
        sb4 code = 0;
        warning_ = readErrorRecord(api, e, OCI_HTYPE_ERROR, code);
    }
    check(api, api.OCIAttrSet(svc(), OCI_HTYPE_SVCCTX, session_.get(), 0, OCI_ATTR_SESSION, e), e,
          OCI_HTYPE_ERROR, "OCIAttrSet (session of the service context)");
}

std::unique_ptr<fd::IPhysCommand> OraConnection::createCommand() {
    return std::make_unique<OraCommand>(*this);
}

} // namespace ora
