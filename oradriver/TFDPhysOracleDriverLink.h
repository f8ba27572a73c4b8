// The driver link component: registers the Oracle driver under "Ora" and
// holds the path of the client library it loads.
#pragma once

#include <string>

namespace ora {

class TFDPhysOracleDriverLink {
public:
    // Registers the process's Oracle driver under the DriverID "Ora".
    TFDPhysOracleDriverLink();

    std::string vendorLib() const;
    // The client library is loaded from this path at the first open of the
    // process; once loaded it stays, and later paths are ignored. After a
    // failed load the next open uses the path set then.
    void setVendorLib(std::string path);
};

} // namespace ora
