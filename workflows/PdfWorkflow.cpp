/*
 * Saves a field under one fixed name and passes that file's URL to a browser. The path is worked
 * out anew on each call, so the current folder must stay the same between saveToOutput and
 * launchBrowser.
 */
#include "workflows/PdfWorkflow.h"

#include "dataaccess/TField.h"
#include "rtl/Files.h"
#include "rtl/Platform.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace workflows {

namespace {
const char* const outputName = "tmp_1.pdf";
}

std::string outputPath() {
    return rtl::joinPath(rtl::currentFolder(), outputName);
}

void saveToOutput(const fd::TField& tsblob) {
    tsblob.saveToFile(outputPath());
}

QUrl outputUrl() {
    // Cleaned, so the root folder's "//tmp_1.pdf" does not read as a host.
    return QUrl::fromLocalFile(
        QDir::cleanPath(QFile::decodeName(QByteArray::fromStdString(outputPath()))));
}

QString findBrowser(const QString& configured) {
    if (!configured.isEmpty()) {
        const QString found = QStandardPaths::findExecutable(configured);
        // An existing file that the executable search rejects is still returned as given; if both
        // checks fail the result is empty, without falling back to the list below.
        return found.isEmpty() && QFile::exists(configured) ? configured : found;
    }
    for (std::string_view name : rtl::platform::chromeFamilyBrowsers) {
        // The size is passed because a string_view need not end in a null.
        const QString found =
            QStandardPaths::findExecutable(QString::fromUtf8(name.data(), qsizetype(name.size())));
        if (!found.isEmpty())
            return found;
    }
    return {};
}

void launchBrowser(const QString& configured) {
    const QString program = findBrowser(configured);
    if (program.isEmpty())
        return;
    // The URL travels as one list element with no shell involved, and a space in the folder name
    // becomes %20.
    QProcess::startDetached(program, {outputUrl().toString(QUrl::FullyEncoded)});
}

} // namespace workflows
