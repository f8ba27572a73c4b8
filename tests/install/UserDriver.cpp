// A test-only Qt plugin that drives the installed program as its user would.
// Qt loads it by itself when QT_QPA_GENERIC_PLUGINS names it, so the shipped
// program carries no hook: the driver clicks buttons by their names, answers
// each message box, and prints one line per thing it saw on stdout.
#include <QAbstractButton>
#include <QApplication>
#include <QGenericPlugin>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <cstdio>

namespace {

// Each line starts with "user> ", apart from what the program prints.
void report(const QString& line) {
    std::printf("user> %s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// Waits for the main window, then connects, creates the test table, stores
// the file named by SELVANE_DRIVE_FILE with "6." and writes it back with "7.".
class UserDriver : public QObject {
public:
    UserDriver() {
        qApp->installEventFilter(this);
        report(QStringLiteral("driver: loaded"));
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() != QEvent::Show || !object->isWidgetType())
            return false;
        if (auto* box = qobject_cast<QMessageBox*>(object)) {
            report(QStringLiteral("box: ") + box->text());
            QTimer::singleShot(0, box, &QMessageBox::accept);
        } else if (object->objectName() == QLatin1String("Form1") && !started_) {
            started_ = true;
            auto* form = static_cast<QWidget*>(object);
            QTimer::singleShot(0, this, [this, form] { run(form); });
        }
        return false;
    }

private:
    void run(QWidget* form) {
        report(QStringLiteral("window: ") + form->windowTitle() +
               (form->isVisible() ? QStringLiteral(", shown") : QStringLiteral(", hidden")));
        click(form, "SpeedButton1");
        report(QStringLiteral("Label1: ") + form->findChild<QLabel*>("Label1")->text());
        click(form, "SpeedButton2");
        form->findChild<QLineEdit*>("Edit_Files_PDF")
            ->setText(qEnvironmentVariable("SELVANE_DRIVE_FILE"));
        click(form, "SpeedButton10");
        click(form, "SpeedButton11");
        report(QStringLiteral("done"));
        form->close();
    }

    // A press and release over the button, as the mouse makes them; a box
    // the handler shows is answered from the event filter meanwhile.
    static void click(QWidget* form, const char* name) {
        auto* button = form->findChild<QAbstractButton*>(QLatin1String(name));
        if (!button) {
            report(QStringLiteral("missing: ") + QLatin1String(name));
            return;
        }
        report(QStringLiteral("click: ") + button->text());
        QTest::mouseClick(button, Qt::LeftButton);
    }

    bool started_ = false;
};

class UserDriverPlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "UserDriver.json")
public:
    QObject* create(const QString& key, const QString&) override {
        return key == QLatin1String("selvaneuserdriver") ? new UserDriver : nullptr;
    }
};

} // namespace

#include "UserDriver.moc"
