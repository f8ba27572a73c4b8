/*
 * Gets one path from the installed answerer or else from Qt's dialog, and remembers it as the next
 * offer.
 */
#include "widgets/TOpenDialog.h"

#include <QFileDialog>

#include <utility>

namespace widgets {

namespace {
TOpenDialog::Answerer& answerer() {
    // One answerer serves every dialog object; it starts empty, which selects the real dialog.
    static TOpenDialog::Answerer current;
    return current;
}
} // namespace

TOpenDialog::Answerer TOpenDialog::setAnswerer(Answerer replacement) {
    // Returning the previous answerer lets the caller put it back afterwards.
    return std::exchange(answerer(), std::move(replacement));
}

bool TOpenDialog::execute(QWidget* parent) {
    std::optional<QString> chosen;
    if (answerer()) {
        chosen = answerer()(fileName_);
    } else {
        QFileDialog dialog(parent);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        if (!fileName_.isEmpty())
            dialog.selectFile(fileName_);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            chosen = dialog.selectedFiles().constFirst();
    }
    // A cancel leaves the remembered path as it was.
    if (!chosen)
        return false;
    fileName_ = *chosen;
    return true;
}

} // namespace widgets
