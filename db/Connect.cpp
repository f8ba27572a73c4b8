#include "db/Connect.h"

#include "dataaccess/TFDConnection.h"
#include "oradriver/TFDPhysOracleDriverLink.h"
#include "rtl/Files.h"
#include "rtl/Platform.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>

namespace db {

namespace {

std::string utf8(const QLineEdit& box) {
    return box.text().toStdString();
}

} // namespace

std::string vendorLibraryPath(const std::string& currentFolder, const std::string& text) {
    if (!text.empty() && text.front() == rtl::platform::pathSeparator)
        return text;
    return rtl::joinPath(currentFolder, text);
}

void connect(const ConnectionBoxes& boxes, fd::TFDConnection& connection,
             ora::TFDPhysOracleDriverLink& driverLink, QLabel& status) {
    auto& params = connection.params();
    params.setValue("Server", utf8(boxes.server));
    params.setValue("Database", utf8(boxes.database));
    params.setValue("User_Name", utf8(boxes.user));
    params.setValue("Password", utf8(boxes.password));
    params.setValue("CharacterSet", utf8(boxes.characterSet));
    driverLink.setVendorLib(vendorLibraryPath(
        rtl::currentFolder(), QFile::encodeName(boxes.vendorLib.text()).toStdString()));
    params.setValue("Port", utf8(boxes.port));
    connection.open();
    status.setText(connection.connected() ? QStringLiteral("Connect Success")
                                          : QStringLiteral("Not connected"));
    status.adjustSize();
}

} // namespace db
