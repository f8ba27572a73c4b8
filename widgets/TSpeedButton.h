// A button that acts when the mouse is released over it and never takes the
// keyboard focus, so Tab moves only between the edit boxes.
#pragma once

#include <QPushButton>

namespace widgets {

class TSpeedButton : public QPushButton {
    Q_OBJECT
public:
    TSpeedButton(const QString& caption, QWidget* parent);
};

} // namespace widgets
