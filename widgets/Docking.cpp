#include "widgets/Docking.h"

#include <QEvent>

namespace widgets {

Docking::Docking(QWidget* parent) : QObject(parent), parent_(parent) {
    parent->installEventFilter(this);
}

void Docking::dock(QWidget* child, Dock side) {
    children_.emplace_back(child, side);
    relayout();
}

void Docking::relayout() {
    QRect free = parent_->contentsRect();
    for (Dock side : {Dock::Top, Dock::Bottom, Dock::Left, Dock::Client}) {
        for (auto& [child, childSide] : children_) {
            if (!child || childSide != side)
                continue;
            switch (side) {
            case Dock::Top:
                child->setGeometry(free.left(), free.top(), free.width(), child->height());
                free.setTop(free.top() + child->height());
                break;
            case Dock::Bottom:
                child->setGeometry(free.left(), free.bottom() + 1 - child->height(), free.width(),
                                   child->height());
                free.setBottom(free.bottom() - child->height());
                break;
            case Dock::Left:
                child->setGeometry(free.left(), free.top(), child->width(), free.height());
                free.setLeft(free.left() + child->width());
                break;
            case Dock::Client:
                child->setGeometry(free.left(), free.top(), std::max(0, free.width()),
                                   std::max(0, free.height()));
                break;
            }
        }
    }
}

bool Docking::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent_ && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        relayout();
    return QObject::eventFilter(watched, event);
}

} // namespace widgets
