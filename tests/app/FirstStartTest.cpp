// The first start's preparation of the embedded default, with the built
// admin command on a temporary stand-in home: the settings file it writes
// (owner-only, read back unchanged whatever the stand-in's path), and the
// cases where it must leave everything as it was.
#include "app/FirstStart.h"
#include "app/Settings.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

bool writeFile(const QString& path, const QByteArray& bytes, QFile::Permissions permissions) {
    QFile file(path);
    return QDir().mkpath(QFileInfo(path).absolutePath()) && file.open(QIODevice::WriteOnly) &&
           file.write(bytes) == bytes.size() && file.setPermissions(permissions);
}

mode_t modeOf(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 0777 : 0;
}

} // namespace

class FirstStartTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void writes_owner_only_settings_naming_the_standin_data();
    void writes_owner_only_settings_naming_the_standin();
    void a_second_preparation_resets_the_existing_account();
    void an_existing_settings_file_is_left_alone();
    void without_admin_or_standin_nothing_is_prepared_data();
    void without_admin_or_standin_nothing_is_prepared();
    void a_failing_admin_leaves_no_settings_file();

private:
    app::FirstStartFiles files(const QString& standinName = "libselvane-standin-oci.so") const;

    std::unique_ptr<QTemporaryDir> dir_;
    QByteArray previousHome_;
};

void FirstStartTest::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    previousHome_ = qgetenv("SELVANE_STANDIN_HOME");
    qputenv("SELVANE_STANDIN_HOME", QFile::encodeName(dir_->filePath("standin")));
}

void FirstStartTest::cleanup() {
    qputenv("SELVANE_STANDIN_HOME", previousHome_);
    dir_.reset();
}

app::FirstStartFiles FirstStartTest::files(const QString& standinName) const {
    const QString standin = dir_->filePath("lib/") + standinName;
    if (!QFile::exists(standin))
        writeFile(standin, "", QFile::ReadOwner);
    return {dir_->filePath("config/selvane/selvane.ini"), QStringLiteral(STANDIN_ADMIN), standin};
}

void FirstStartTest::writes_owner_only_settings_naming_the_standin_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << "libselvane-standin-oci.so";
    QTest::newRow("spaces") << "a b/lib stand in.so";
    QTest::newRow("comma and semicolon") << "a,b;c/lib.so";
    QTest::newRow("quote and backslash") << "say \"hi\"\\there/lib.so";
    QTest::newRow("equals and hash") << "k=v#1/lib.so";
    QTest::newRow("not ASCII") << "スタンドイン/lib.so";
}

void FirstStartTest::writes_owner_only_settings_naming_the_standin() {
    QFETCH(QString, name);
    const app::FirstStartFiles paths = files(name);
    QCOMPARE(app::prepareDefault(paths), app::FirstStart::Prepared);
    QCOMPARE(modeOf(paths.settings), mode_t(0600));
    const app::Settings settings = app::Settings::read(paths.settings);
    QCOMPARE(settings.server, QString("localhost"));
    QCOMPARE(settings.vendorLib, paths.standin);
    QVERIFY2(QRegularExpression("^[0-9a-f]{6}$").match(settings.password).hasMatch(),
             qPrintable(settings.password));
    QVERIFY(QFileInfo(dir_->filePath("standin/XE")).isDir());
}

// The settings file went missing but the service and account stayed: the
// account takes the new file's password.
void FirstStartTest::a_second_preparation_resets_the_existing_account() {
    const app::FirstStartFiles paths = files();
    QCOMPARE(app::prepareDefault(paths), app::FirstStart::Prepared);
    QVERIFY(QFile::remove(paths.settings));
    QCOMPARE(app::prepareDefault(paths), app::FirstStart::Prepared);
    QVERIFY(QFileInfo::exists(paths.settings));
}

void FirstStartTest::an_existing_settings_file_is_left_alone() {
    app::FirstStartFiles paths = files();
    paths.admin = dir_->filePath("no-such-admin"); // would throw if it were run
    const QByteArray mine = "[Connection]\nServer=db.example\n";
    QVERIFY(
        writeFile(paths.settings, mine, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    QCOMPARE(app::prepareDefault(paths), app::FirstStart::AlreadyPrepared);
    QFile file(paths.settings);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), mine);
    QCOMPARE(modeOf(paths.settings), mode_t(0640));
}

void FirstStartTest::without_admin_or_standin_nothing_is_prepared_data() {
    QTest::addColumn<bool>("admin");
    QTest::addColumn<bool>("standin");
    QTest::newRow("no admin") << false << true;
    QTest::newRow("no stand-in") << true << false;
}

void FirstStartTest::without_admin_or_standin_nothing_is_prepared() {
    QFETCH(bool, admin);
    QFETCH(bool, standin);
    app::FirstStartFiles paths = files();
    if (!admin)
        paths.admin.clear();
    if (!standin)
        paths.standin.clear();
    QCOMPARE(app::prepareDefault(paths), app::FirstStart::Unavailable);
    QVERIFY(!QFileInfo::exists(paths.settings));
}

void FirstStartTest::a_failing_admin_leaves_no_settings_file() {
    app::FirstStartFiles paths = files();
    paths.admin = dir_->filePath("failing-admin");
    QVERIFY(writeFile(paths.admin, "#!/bin/sh\necho \"no room on the disk\" >&2\nexit 1\n",
                      QFile::ReadOwner | QFile::ExeOwner));
    try {
        app::prepareDefault(paths);
        QFAIL("no error");
    } catch (const app::FirstStartError& e) {
        QCOMPARE(QString(e.what()), QString("no room on the disk"));
    }
    QVERIFY(!QFileInfo::exists(paths.settings));
}

int runFirstStartTest(int argc, char** argv) {
    FirstStartTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "FirstStartTest.moc"
