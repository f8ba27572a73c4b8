// The file-open dialog: the system's standard dialog with no filter, no
// title, no initial folder and no check that the name exists; it offers the
// previously chosen path again. Tests replace the dialog with an answerer.
#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace widgets {

class TOpenDialog {
public:
    // Answers for the user: given the path offered, the chosen path or
    // nothing for a cancel.
    using Answerer = std::function<std::optional<QString>(const QString& offered)>;
    static Answerer setAnswerer(Answerer answerer);

    // Shows the dialog; true when the user chose a file (see fileName()).
    bool execute(QWidget* parent);
    QString fileName() const { return fileName_; }

private:
    QString fileName_;
};

} // namespace widgets
