// Message boxes centred on the work area of the screen holding the main
// window, as the platform's task dialogs are.
#include "widgets/MessageBoxes.h"

#include "widgets/ApplicationTitle.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>

#include <stdexcept>
#include <utility>

namespace widgets {

namespace {

BoxPresenter& presenter() {
    static BoxPresenter current;
    return current;
}

QPointer<QWidget>& mainWindow() {
    static QPointer<QWidget> window;
    return window;
}

void showReal(const ShownBox& box) {
    QMessageBox dialog(box.kind == ShownBox::Kind::Error ? QMessageBox::Critical
                                                         : QMessageBox::NoIcon,
                       box.caption, box.text, QMessageBox::Ok, mainWindow());
    dialog.setWindowModality(Qt::WindowModal);
    QScreen* screen = mainWindow() ? mainWindow()->screen() : QGuiApplication::primaryScreen();
    if (screen != nullptr) {
        dialog.adjustSize();
        const QRect area = screen->availableGeometry();
        dialog.move(area.center() - QPoint(dialog.width() / 2, dialog.height() / 2));
    }
    dialog.exec();
}

void show(ShownBox box) {
    if (presenter())
        presenter()(box);
    else
        showReal(box);
}

} // namespace

BoxPresenter setBoxPresenter(BoxPresenter replacement) {
    return std::exchange(presenter(), std::move(replacement));
}

void setMainWindow(QWidget* window) {
    mainWindow() = window;
}

void showMessage(const QString& text) {
    show({ShownBox::Kind::Message, applicationTitle(), text});
}

QString errorBoxText(const QString& message) {
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + QLatin1Char('.');
    return message;
}

void showException(const std::exception& error) {
    show(
        {ShownBox::Kind::Error, applicationTitle(), errorBoxText(QString::fromUtf8(error.what()))});
}

void showCurrentException() {
    try {
        throw;
    } catch (const std::exception& error) {
        showException(error);
    } catch (...) {
        showException(std::runtime_error("Unknown error"));
    }
}

} // namespace widgets
