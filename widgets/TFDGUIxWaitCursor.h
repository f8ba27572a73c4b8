// The wait cursor: the hourglass while the data-access layer prepares,
// executes, opens, fetches or closes a statement, removed by a 50 ms timer
// 50 to 100 ms after the last such operation ends, so back-to-back
// operations keep it without flicker.
#pragma once

#include "dataaccess/WaitCursorSignals.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

namespace widgets {

class TFDGUIxWaitCursor : public QObject, public fd::WaitCursorObserver {
    Q_OBJECT
public:
    explicit TFDGUIxWaitCursor(QObject* parent = nullptr);
    ~TFDGUIxWaitCursor() override;

    void operationStarted() override;
    void operationEnded() override;
    bool showing() const { return showing_; }

private:
    void tick();

    QTimer timer_;
    QElapsedTimer sinceLastEnd_;
    int running_ = 0;
    bool showing_ = false;
};

} // namespace widgets
