// Qt does not let exceptions cross its event loop, so they stop here, where
// the event that ran the handler is delivered.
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
    } catch (const std::exception& error) {
        showException(error);
    } catch (...) {
        showException(std::runtime_error("Unknown error"));
    }
    return true;
}

} // namespace widgets
