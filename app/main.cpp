// Start-up: the application object, the main window from its layout with the
// settings file's values, and the message loop until the window closes.
#include "app/Settings.h"
#include "app/TForm1.h"
#include "widgets/MessageBoxes.h"
#include "widgets/TApplication.h"

int main(int argc, char** argv) {
    widgets::TApplication application(argc, argv);
    TForm1 Form1(app::Settings::read());
    widgets::setMainWindow(&Form1);
    Form1.show();
    return application.exec();
}
