// One database session through the client library: environment, server
// attachment, service context and session, owned in the order in which
// they must be given back (members are destroyed last to first).
#pragma once

#include "dataaccess/PhysIntf.h"
#include "ociapi/TextConverter.h"
#include "oradriver/OciHandles.h"
#include "oradriver/OraErrors.h"

#include <optional>
#include <string>
#include <string_view>

namespace ora {

struct ConnectSettings {
    std::string identifier; // empty = the client's local default
    std::string user;
    std::string password;
    unsigned privilege = 0;   // session-begin mode
    std::string characterSet; // empty or "<NLS_LANG>" = the client's own
};

class OraConnection final : public fd::IPhysConnection {
public:
    // Creates the environment, attaches and begins the session; on failure
    // whatever was set up is given back and the error propagates. A warning
    // (such as a password about to expire) does not fail. Text crosses the
    // client in the character set named by the settings, or the client's own;
    // a set this driver cannot convert raises driver error 317.
    OraConnection(const OciApi& api, const ConnectSettings& settings);
    ~OraConnection() override = default;

    std::unique_ptr<fd::IPhysCommand> createCommand() override;

    const OciApi& api() const noexcept { return *api_; }
    OCIEnv* env() const noexcept { return env_.get(); }
    OCIError* err() const noexcept { return err_.get(); }
    OCISvcCtx* svc() const noexcept { return svc_.get(); }
    // The client's character set for text.
    const oci::CharacterSet& characterSet() const noexcept { return converter_->characterSet(); }

    // check() of a call that reports on this connection's error handle; a
    // warning is kept as warning().
    sword call(sword status, const char* action);
    // The last warning any call of this connection gave (OCI_SUCCESS_WITH_INFO),
    // code 0 and no text when none has.
    const ClientRecord& warning() const noexcept { return warning_; }

    // Text for the client / from the client; driver error 321 when it cannot
    // be converted, naming `what`.
    std::string toClient(std::string_view utf8, const char* what);
    std::string fromClient(std::string_view text, const char* what);

private:
    const OciApi* api_;
    std::optional<oci::TextConverter> converter_;
    ClientRecord warning_;
    EnvHandle env_;
    ErrorHandle err_;
    ServerHandle server_;
    ServerAttachment attachment_;
    SvcCtxHandle svc_;
    SessionHandle session_;
    SessionBegun sessionBegun_;
};

// The character-set id for `name`: 0 for empty or "<NLS_LANG>" (the
// client's own); otherwise looked up upper-cased on a throw-away UTF-8
// environment, an unknown name raising driver error 317.
ub2 characterSetId(const OciApi& api, const std::string& name);

} // namespace ora
