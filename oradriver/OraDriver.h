// The Oracle driver: reads the connection parameters into connect settings
// and opens sessions through the client library named by the vendor path.
#pragma once

#include "dataaccess/PhysIntf.h"
#include "oradriver/OraConnection.h"

#include <string>

namespace ora {

class OraDriver final : public fd::IPhysDriver {
public:
    // The one driver of the process.
    static OraDriver& instance();

    std::string vendorLib() const { return vendorLib_; }
    // Takes effect only while the client library is not yet loaded.
    void setVendorLib(std::string path) { vendorLib_ = std::move(path); }

    // Loads the client library on first use, then attaches and logs on.
    std::unique_ptr<fd::IPhysConnection> connect(const fd::FDParamList& params) override;

private:
    OraDriver();
    std::string vendorLib_;
};

// The settings a session is opened with: identifier, user, password and
// login mode from Database, User_Name and Password overriding the user and
// password written there, and CharacterSet.
ConnectSettings connectSettingsFrom(const fd::FDParamList& params);

} // namespace ora
