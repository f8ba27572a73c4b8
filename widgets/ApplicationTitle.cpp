// The program never sets a title of its own; it comes from the executable.
#include "widgets/ApplicationTitle.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace widgets {

QString applicationTitleFor(const QString& executablePath) {
    QString name = QFileInfo(executablePath).fileName();
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    if (name.size() > 1)
        name = name.left(1) + name.mid(1).toLower();
    return name;
}

QString applicationTitle() {
    return applicationTitleFor(QCoreApplication::applicationFilePath());
}

} // namespace widgets
