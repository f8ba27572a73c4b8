/*
 * Keeps a sibling label lined up with an edit box by recomputing the label's position after each
 * move or resize.
 */
#include "widgets/TLabeledEdit.h"

#include <QLabel>

namespace widgets {

namespace {
constexpr int labelSpacing = 3;
}

TLabeledEdit::TLabeledEdit(const QString& label, QWidget* parent)
    : QLineEdit(parent), label_(new QLabel(label, parent)) {
    label_->setBuddy(this);
}

void TLabeledEdit::setBounds(const QRect& geometry) {
    setGeometry(geometry);
    placeLabel();
}

void TLabeledEdit::placeLabel() {
    label_->adjustSize();
    // Both widgets share one parent, so x() and y() suit the label too: a box at x 100 with a
    // 40-pixel label puts it at 57.
    label_->move(x() - labelSpacing - label_->width(), y() + (height() - label_->height()) / 2);
}

void TLabeledEdit::moveEvent(QMoveEvent* event) {
    QLineEdit::moveEvent(event);
    placeLabel();
}

void TLabeledEdit::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    placeLabel();
}

} // namespace widgets
