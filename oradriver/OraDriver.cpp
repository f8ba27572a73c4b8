// Parameter reading and the driver's process-wide instance.
#include "oradriver/OraDriver.h"

#include "dataaccess/FDParamList.h"
#include "oradriver/ConnectTarget.h"
#include "oradriver/OciLibrary.h"
#include "rtl/Platform.h"

namespace ora {

OraDriver::OraDriver() : vendorLib_(rtl::platform::oracleClientLibrary) {}

OraDriver& OraDriver::instance() {
    static OraDriver driver;
    return driver;
}

ConnectSettings connectSettingsFrom(const fd::FDParamList& params) {
    const ConnectTarget target = readConnectTarget(params.value("Database").value_or(""));
    ConnectSettings settings;
    settings.identifier = target.identifier;
    settings.privilege = target.privilege;
    settings.user = params.value("User_Name").value_or(target.user);
    settings.password = params.value("Password").value_or(target.password);
    settings.characterSet = params.value("CharacterSet").value_or("");
    return settings;
}

std::unique_ptr<fd::IPhysConnection> OraDriver::connect(const fd::FDParamList& params) {
    const OciApi& api = loadOciLibrary(vendorLib_);
    return std::make_unique<OraConnection>(api, connectSettingsFrom(params));
}

} // namespace ora
