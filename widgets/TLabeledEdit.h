// An edit box with its label on the left: the label sits 3 pixels left of
// the box, vertically centred on it, and follows the box when it moves.
#pragma once

#include <QLineEdit>

class QLabel;

namespace widgets {

class TLabeledEdit : public QLineEdit {
    Q_OBJECT
public:
    TLabeledEdit(const QString& label, QWidget* parent);
    QLabel* editLabel() const { return label_; }
    // Places the box and, at once, its label (a hidden widget gets its move
    // and resize events only when shown).
    void setBounds(const QRect& geometry);

protected:
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeLabel();
    QLabel* label_;
};

} // namespace widgets
