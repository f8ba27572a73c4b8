// Qt does not let exceptions cross its event loop, so they stop here, where
// the event is delivered. Click handlers are wrapped where they are connected
// (ConnectClick.h); this catch is the backstop for anything else.
#include "widgets/TApplication.h"

#include "widgets/MessageBoxes.h"
#include "widgets/TooltipStyle.h"

namespace widgets {

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setStyle(new TooltipStyle);
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        showCurrentException();
    }
    return true;
}

} // namespace widgets
