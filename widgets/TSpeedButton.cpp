/*
 * Turns off a push button's focus, auto-default and toggle behaviour.
 */
#include "widgets/TSpeedButton.h"

namespace widgets {

TSpeedButton::TSpeedButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {
    setFocusPolicy(Qt::NoFocus);
    // Otherwise Enter in a QDialog could press this button.
    setAutoDefault(false);
    setCheckable(false);
}

} // namespace widgets
