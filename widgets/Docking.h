// Docking of children inside a parent, in the platform's order: top, bottom,
// left, then client. Undocked children keep their places.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <vector>

namespace widgets {

enum class Dock { Top, Bottom, Left, Client };

class Docking : public QObject {
    Q_OBJECT
public:
    // Lays out docked children of `parent` inside its contents rectangle.
    explicit Docking(QWidget* parent);

    // Docks `child` (a child of the parent) on `side`; docked children of a
    // side are placed in the order they were added. Re-lays out at once.
    void dock(QWidget* child, Dock side);
    void relayout();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* parent_;
    std::vector<std::pair<QPointer<QWidget>, Dock>> children_;
};

} // namespace widgets
