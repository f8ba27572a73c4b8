// The application object with the application-wide catch: an error that
// escapes the handling of an event ends it, is shown in the standard error
// box, and the program carries on. Click handlers stop their errors earlier,
// where they are connected; this is the backstop.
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
