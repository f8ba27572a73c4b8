// Connecting and disconnecting in the client's documented order.
#include "oradriver/OraConnection.h"

#include "base/Ascii.h"
#include "base/Secret.h"
#include "dataaccess/TextUtil.h"
#include "oradriver/OraCommand.h"

namespace ora {

namespace {
EnvHandle createEnv(const OciApi& api, ub2 charset, ClientRecord* warning = nullptr) {
    OCIEnv* raw = nullptr;
    const sword status = api.OCIEnvNlsCreate(&raw, OCI_DEFAULT, nullptr, nullptr, nullptr, nullptr,
                                             0, nullptr, charset, charset);
    EnvHandle env(raw, {&api});
    check(api, status, raw, OCI_HTYPE_ENV, "OCIEnvNlsCreate (creating the environment)", nullptr,
          warning);
    if (!env)
        throw driverError(errClientCallFailed, "OCIEnvNlsCreate が環境を返しませんでした。",
                          "OCIEnvNlsCreate");
    return env;
}

const oci::CharacterSet& convertibleSet(ub2 id) {
    const oci::CharacterSet* set = oci::characterSetById(id);
    if (!set)
        throw driverError(errUnknownCharacterSet,
                          "キャラクタ セット (ID " + std::to_string(id) +
                              ") のテキストは変換できません。",
                          "OCI_ATTR_ENV_CHARSET_ID");
    return *set;
}
} // namespace

ub2 characterSetId(const OciApi& api, const std::string& name) {
    const std::string_view wanted = fd::trimmed(name);
    if (wanted.empty() || base::equalsIgnoringCase(wanted, "<NLS_LANG>"))
        return 0;
    // The lookup needs an environment; 0 must never be passed on, because
    // 0 means "the client's own" to OCIEnvNlsCreate.
    const EnvHandle env = createEnv(api, OCI_CHARSET_AL32UTF8);
    const std::string upper = base::upperAscii(wanted);
    const ub2 id =
        api.OCINlsCharSetNameToId(env.get(), reinterpret_cast<const OraText*>(upper.c_str()));
    if (id == 0)
        throw driverError(errUnknownCharacterSet,
                          "キャラクタ セット [" + std::string(wanted) + "] は不明です。",
                          "OCINlsCharSetNameToId");
    return id;
}

OraConnection::OraConnection(const OciApi& api, const ConnectSettings& settings) : api_(&api) {
    const ub2 named = characterSetId(api, settings.characterSet);
    env_ = createEnv(api, named, &warning_);
    err_ = allocHandle<OCIError, OCI_HTYPE_ERROR>(api, env(), "OCIHandleAlloc (error handle)");
    OCIError* e = err();
    ub2 charset = named;
    if (charset == 0)
        call(api.OCIAttrGet(env(), OCI_HTYPE_ENV, &charset, nullptr, OCI_ATTR_ENV_CHARSET_ID, e),
             "OCIAttrGet (the client's character set)");
    try {
        converter_.emplace(convertibleSet(charset));
    } catch (const oci::ConversionError& error) {
        throw driverError(errUnknownCharacterSet, error.what(), "iconv_open");
    }

    server_ = allocHandle<OCIServer, OCI_HTYPE_SERVER>(api, env(), "OCIHandleAlloc (server)");
    const std::string identifier = toClient(settings.identifier, "接続識別子");
    call(api.OCIServerAttach(server_.get(), e, reinterpret_cast<const OraText*>(identifier.c_str()),
                             static_cast<sb4>(identifier.size()), OCI_DEFAULT),
         "OCIServerAttach (attaching to the server)");
    attachment_ = ServerAttachment(server_.get(), ServerDetach{&api, e});

    svc_ = allocHandle<OCISvcCtx, OCI_HTYPE_SVCCTX>(api, env(), "OCIHandleAlloc (service context)");
    call(api.OCIAttrSet(svc(), OCI_HTYPE_SVCCTX, server_.get(), 0, OCI_ATTR_SERVER, e),
         "OCIAttrSet (server of the service context)");

    session_ = allocHandle<OCISession, OCI_HTYPE_SESSION>(api, env(), "OCIHandleAlloc (session)");
    // Both empty: let the client authenticate the operating-system user.
    ub4 credentials = OCI_CRED_EXT;
    if (!settings.user.empty() || !settings.password.empty()) {
        credentials = OCI_CRED_RDBMS;
        std::string user = toClient(settings.user, "ユーザー名");
        std::string password = toClient(settings.password, "パスワード");
        // The client keeps its own copy; ours goes on every path out, a failed call's too.
        // The stand-in wipes its copies with the same base::wipe.
        const base::WipeOnExit wipePassword(password);
        call(api.OCIAttrSet(session_.get(), OCI_HTYPE_SESSION, user.data(),
                            static_cast<ub4>(user.size()), OCI_ATTR_USERNAME, e),
             "OCIAttrSet (user name)");
        call(api.OCIAttrSet(session_.get(), OCI_HTYPE_SESSION, password.data(),
                            static_cast<ub4>(password.size()), OCI_ATTR_PASSWORD, e),
             "OCIAttrSet (password)");
    }
    call(api.OCISessionBegin(svc(), e, session_.get(), credentials, settings.privilege),
         "OCISessionBegin (logging on)");
    sessionBegun_ = SessionBegun(session_.get(), SessionEnd{&api, svc(), e});
    call(api.OCIAttrSet(svc(), OCI_HTYPE_SVCCTX, session_.get(), 0, OCI_ATTR_SESSION, e),
         "OCIAttrSet (session of the service context)");
}

sword OraConnection::call(sword status, const char* action) {
    return check(*api_, status, err(), OCI_HTYPE_ERROR, action, converter_ ? &*converter_ : nullptr,
                 &warning_);
}

std::string OraConnection::toClient(std::string_view utf8, const char* what) {
    try {
        return converter_->encode(utf8);
    } catch (const oci::ConversionError& e) {
        throw driverError(errTextConversion,
                          std::string(what) + " をキャラクタ セット [" +
                              std::string(characterSet().name) + "] で表せません (" +
                              std::to_string(e.offset()) + " バイト目)。",
                          what);
    }
}

std::string OraConnection::fromClient(std::string_view text, const char* what) {
    try {
        return converter_->decode(text);
    } catch (const oci::ConversionError& e) {
        throw driverError(errTextConversion,
                          std::string(what) + " はキャラクタ セット [" +
                              std::string(characterSet().name) + "] のテキストとして読めません (" +
                              std::to_string(e.offset()) + " バイト目)。",
                          what);
    }
}

std::unique_ptr<fd::IPhysCommand> OraConnection::createCommand() {
    return std::make_unique<OraCommand>(*this);
}

} // namespace ora
