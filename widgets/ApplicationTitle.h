// The application title: the caption of every message box.
#pragma once

#include <QString>

namespace widgets {

// The title derived from the executable's path: its file name without the
// folder and without everything from the first "." on, with every character
// after the first turned to lower case ("/opt/SELVANE.bin" gives "Selvane").
QString applicationTitleFor(const QString& executablePath);

// The running program's title (from QCoreApplication::applicationFilePath()).
QString applicationTitle();

} // namespace widgets
