#include "widgets/TFDGUIxWaitCursor.h"

#include <QApplication>

namespace widgets {

namespace {
constexpr int tickMs = 50;
}

TFDGUIxWaitCursor::TFDGUIxWaitCursor(QObject* parent) : QObject(parent) {
    timer_.setInterval(tickMs);
    connect(&timer_, &QTimer::timeout, this, &TFDGUIxWaitCursor::tick);
    fd::setWaitCursorObserver(this);
}

TFDGUIxWaitCursor::~TFDGUIxWaitCursor() {
    fd::setWaitCursorObserver(nullptr);
    if (showing_)
        QApplication::restoreOverrideCursor();
}

void TFDGUIxWaitCursor::operationStarted() {
    ++running_;
    if (!showing_) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        showing_ = true;
    }
}

void TFDGUIxWaitCursor::operationEnded() {
    if (running_ > 0)
        --running_;
    sinceLastEnd_.start();
    if (!timer_.isActive())
        timer_.start();
}

void TFDGUIxWaitCursor::tick() {
    if (running_ > 0 || sinceLastEnd_.elapsed() < tickMs)
        return;
    timer_.stop();
    if (showing_) {
        QApplication::restoreOverrideCursor();
        showing_ = false;
    }
}

} // namespace widgets
