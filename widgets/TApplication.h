// The application object with the one application-wide catch: an error that
// escapes a click handler ends that handler, is shown in the standard error
// box, and the program carries on.
#pragma once

#include <QApplication>

namespace widgets {

class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace widgets
