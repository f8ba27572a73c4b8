// The PDF workflow: writing a fetched file to tmp_1.pdf in the current
// folder and opening that file in a Chrome-family browser.
#pragma once

#include <QString>
#include <QUrl>

#include <string>

namespace fd {
class TField;
}

namespace workflows {

// tmp_1.pdf in the current folder as the system reports it now.
std::string outputPath();

// Writes every byte of the field (nothing for NULL) to the output file,
// replacing the previous file only once the new one is complete. Failing to
// create it raises EFCreateError; the previous file stays as it was.
void saveToOutput(const fd::TField& tsblob);

// The browser's address of the output file: a file URL of its absolute
// path, percent-encoded where needed.
QUrl outputUrl();

// The program to start: `configured` (a name on PATH or a path) when set,
// else the first Chrome-family browser found on PATH; empty when none.
QString findBrowser(const QString& configured);

// Starts the browser on the output file's address, directly, detached, with
// that one argument. The outcome is not checked and nothing is shown.
void launchBrowser(const QString& configured);

} // namespace workflows
