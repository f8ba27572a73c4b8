// One database session through the client library: environment, server
// attachment, service context and session, owned in the order in which
// they must be given back (members are destroyed last to first).
#pragma once

#include "dataaccess/PhysIntf.h"
#include "oradriver/OciHandles.h"

#include <string>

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
    // at session begin (such as a password about to expire) does not fail.
    OraConnection(const OciApi& api, const ConnectSettings& settings);
    ~OraConnection() override = default;

    std::unique_ptr<fd::IPhysCommand> createCommand() override;

    const OciApi& api() const noexcept { return *api_; }
    OCIEnv* env() const noexcept { return env_.get(); }
    OCIError* err() const noexcept { return err_.get(); }
    OCISvcCtx* svc() const noexcept { return svc_.get(); }
    // The warning given at session begin, "" when none.
    const std::string& warning() const noexcept { return warning_; }

private:
    const OciApi* api_;
    EnvHandle env_;
    ErrorHandle err_;
    ServerHandle server_;
    ServerAttachment attachment_;
    SvcCtxHandle svc_;
    SessionHandle session_;
    SessionBegun sessionBegun_;
    std::string warning_;
};

// The character-set id for `name`: 0 for empty or "<NLS_LANG>" (the
// client's own); otherwise looked up upper-cased on a throw-away UTF-8
// environment, an unknown name raising driver error 317.
ub2 characterSetId(const OciApi& api, const std::string& name);

} // namespace ora
