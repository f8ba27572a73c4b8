// Start-up: the application object, the embedded default on a user's first
// start, the main window from its layout with the settings file's values, and
// the message loop until the window closes.
#include "app/FirstStart.h"
#include "app/Settings.h"
#include "app/TForm1.h"
#include "widgets/MessageBoxes.h"
#include "widgets/TApplication.h"

#ifndef SELVANE_APP_ID
#define SELVANE_APP_ID ""
#endif

int main(int argc, char** argv) {
    widgets::TApplication application(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral(SELVANE_APP_ID));
    app::prepareDefaultOnFirstStart();
    TForm1 Form1(app::Settings::read());
    widgets::setMainWindow(&Form1);
    Form1.show();
    return application.exec();
}
