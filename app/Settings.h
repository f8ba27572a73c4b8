// The settings file: the initial texts that are settings rather than program
// text ([Server], [Password], [VendorLib]) and the browser program. It lives
// in $XDG_CONFIG_HOME/selvane/selvane.ini and is only ever read.
#pragma once

#include <QString>

namespace app {

struct Settings {
    QString server;
    QString password;
    QString vendorLib;
    QString browser; // empty: the Chrome-family names on PATH

    // The settings file's path for the current user.
    static QString filePath();

    // Reads `path`. A missing file gives empty values (and the default
    // [VendorLib] text). A password is taken only when the file is readable
    // by its owner alone; otherwise it is ignored with one warning on stderr.
    static Settings read(const QString& path = filePath());
};

} // namespace app
