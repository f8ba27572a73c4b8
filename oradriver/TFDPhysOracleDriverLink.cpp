// The link only forwards to the process-wide driver: the library it names
// is process-wide too.
#include "oradriver/TFDPhysOracleDriverLink.h"

#include "dataaccess/PhysRegistry.h"
#include "oradriver/OraDriver.h"

namespace ora {

TFDPhysOracleDriverLink::TFDPhysOracleDriverLink() {
    fd::registerDriver("Ora", &OraDriver::instance());
}

std::string TFDPhysOracleDriverLink::vendorLib() const {
    return OraDriver::instance().vendorLib();
}

void TFDPhysOracleDriverLink::setVendorLib(std::string path) {
    OraDriver::instance().setVendorLib(std::move(path));
}

} // namespace ora
