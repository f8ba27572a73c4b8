// The simple message box and the standard error box. Tests replace both with
// a recorder so they read what would have been shown without a modal loop.
#pragma once

#include <QString>

#include <exception>
#include <functional>

class QWidget;

namespace widgets {

struct ShownBox {
    enum class Kind { Message, Error };
    Kind kind;
    QString caption;
    QString text;
};

using BoxPresenter = std::function<void(const ShownBox&)>;

// Replaces how boxes are shown (null restores the real dialogs). Returns the
// previous presenter.
BoxPresenter setBoxPresenter(BoxPresenter presenter);

// The window boxes are modal to and centred on (the main window).
void setMainWindow(QWidget* window);

// The text, no icon, one OK button, caption = application title; waits
// until the user closes it.
void showMessage(const QString& text);

// The text an error box shows for `message`: "." appended when the message
// is not empty and its last character's code is greater than that of ".".
QString errorBoxText(const QString& message);

// The standard error box for an error that escaped a click handler: error
// icon, one OK button, caption = application title; no class name shown.
void showException(const std::exception& error);

// The standard error box for the exception being handled; call it only inside
// a catch block. An exception that is not a std::exception shows
// "Unknown error".
void showCurrentException();

} // namespace widgets
