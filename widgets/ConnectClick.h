// Click handlers are connected through a wrapper that stops every error at
// the signal's edge: Qt's documentation calls an exception thrown out of a
// slot that a signal-slot connection invoked undefined behaviour, unless the
// slot handles it, whatever Qt build runs ("Exception Safety", Signals and
// Slots: https://doc.qt.io/qt-6/exceptionsafety.html).
#pragma once

#include <QObject>

#include <functional>

class QAbstractButton;

namespace widgets {

// Runs `handler` on each click of `button` while `context` lives. An error
// that escapes the handler ends it and is shown in the standard error box
// before the click's call returns to Qt; nothing propagates past the wrapper.
void connectClick(QAbstractButton* button, QObject* context, std::function<void()> handler);

// The same for a member handler of `receiver` (QObject::sender() works in it).
template <class Receiver>
void connectClick(QAbstractButton* button, Receiver* receiver, void (Receiver::*handler)()) {
    connectClick(button, receiver, [receiver, handler] { (receiver->*handler)(); });
}

} // namespace widgets
