#include "widgets/ConnectClick.h"

#include "widgets/MessageBoxes.h"

#include <QAbstractButton>

namespace widgets {

void connectClick(QAbstractButton* button, QObject* context, std::function<void()> handler) {
    // noexcept: should showing the box itself fail, the program ends here
    // rather than unwinding into Qt.
    QObject::connect(button, &QAbstractButton::clicked, context,
                     [handler = std::move(handler)]() noexcept {
                         try {
                             handler();
                         } catch (...) {
                             showCurrentException();
                         }
                     });
}

} // namespace widgets
