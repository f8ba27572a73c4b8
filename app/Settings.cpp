// Read-only INI settings. The owner-only rule for the password follows what
// PostgreSQL does for .pgpass: a secret in a file others can read is refused.
#include "app/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

#ifndef SELVANE_DEFAULT_VENDOR_LIB
#define SELVANE_DEFAULT_VENDOR_LIB "libselvane-standin-oci.so"
#endif

namespace app {

namespace {

bool readableByOwnerOnly(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    return (info.st_mode & (S_IRWXG | S_IRWXO)) == 0 && info.st_uid == ::geteuid();
}

} // namespace

QString Settings::filePath() {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/selvane/selvane.ini");
}

Settings Settings::read(const QString& path) {
    Settings result;
    result.vendorLib = QStringLiteral(SELVANE_DEFAULT_VENDOR_LIB);
    if (!QFileInfo::exists(path))
        return result;

    const QSettings file(path, QSettings::IniFormat);
    result.server = file.value(QStringLiteral("Connection/Server")).toString();
    result.vendorLib =
        file.value(QStringLiteral("Connection/VendorLib"), result.vendorLib).toString();
    result.browser = file.value(QStringLiteral("Browser/Program")).toString();
    if (file.contains(QStringLiteral("Connection/Password"))) {
        if (readableByOwnerOnly(path)) {
            result.password = file.value(QStringLiteral("Connection/Password")).toString();
        } else {
            std::fprintf(stderr,
                         "selvane: ignoring the password in %s: the file must be readable by "
                         "its owner only (chmod 600)\n",
                         QFile::encodeName(path).constData());
        }
    }
    return result;
}

} // namespace app
