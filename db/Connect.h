// The Connect button: copies the settings boxes into the connection's
// parameter list and the driver link's library path, then opens it.
#pragma once

#include <string>

class QLabel;
class QLineEdit;

namespace fd {
class TFDConnection;
}
namespace ora {
class TFDPhysOracleDriverLink;
}

namespace db {

// The seven boxes of the connection settings group.
struct ConnectionBoxes {
    const QLineEdit& server;
    const QLineEdit& database;
    const QLineEdit& user;
    const QLineEdit& password;
    const QLineEdit& characterSet;
    const QLineEdit& vendorLib;
    const QLineEdit& port;
};

// The client library path for the [VendorLib] text: the current folder, one
// separator and the text; an absolute text is taken as it stands.
std::string vendorLibraryPath(const std::string& currentFolder, const std::string& text);

// Sets Server, Database, User_Name, Password, CharacterSet, the library path
// and Port in that order (an empty box deletes its entry; any change closes
// an open connection), opens the connection and reports "Connect Success" or
// "Not connected" in `status`. An open failure propagates and leaves
// `status` as it was.
void connect(const ConnectionBoxes& boxes, fd::TFDConnection& connection,
             ora::TFDPhysOracleDriverLink& driverLink, QLabel& status);

} // namespace db
