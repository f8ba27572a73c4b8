// Installs the build into a temporary prefix and checks what a user gets:
// the FHS layout, a desktop entry and metainfo the validators accept, and
// the installed program started as its menu entry starts it, from the
// user's home, preparing the embedded default and round-tripping a file.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

struct Run {
    int exitCode = -1;
    QString output;
};

Run run(const QString& program, const QStringList& arguments,
        const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
        const QString& folder = {}) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder);
    process.start(program, arguments);
    if (!process.waitForFinished(300'000)) {
        process.kill();
        process.waitForFinished();
    }
    Run result;
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.output = QString::fromUtf8(process.readAll());
    return result;
}

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The keys of the [Desktop Entry] group, read as the desktop reads them.
QMap<QString, QString> desktopEntry(const QString& path) {
    QMap<QString, QString> keys;
    bool inGroup = false;
    for (const QByteArray& line : contents(path).split('\n')) {
        if (line.startsWith('['))
            inGroup = line == "[Desktop Entry]";
        else if (const qsizetype eq = line.indexOf('='); inGroup && eq > 0)
            keys.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
    }
    return keys;
}

const QString appId = QStringLiteral(SELVANE_APP_ID);

} // namespace

class InstallTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void installs_the_fhs_layout_data();
    void installs_the_fhs_layout();
    void installed_executables_carry_no_search_path_into_the_build();
    void desktop_entry_starts_the_installed_program_under_its_caption();
    void validators_accept_what_is_installed_data();
    void validators_accept_what_is_installed();
    void menu_start_from_home_prepares_the_default_and_round_trips_a_file();

private:
    QString installed(const QString& relative) const { return prefix_ + '/' + relative; }

    QTemporaryDir dir_;
    QString prefix_;
};

void InstallTest::initTestCase() {
    QVERIFY(dir_.isValid());
    prefix_ = dir_.filePath("prefix");
    const Run install = run(QStringLiteral(CMAKE_COMMAND),
                            {"--install", QStringLiteral(BUILD_DIR), "--prefix", prefix_});
    QVERIFY2(install.exitCode == 0, qPrintable(install.output));
}

void InstallTest::installs_the_fhs_layout_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("executable");
    QTest::newRow("program") << QStringLiteral(BINDIR "/Selvane") << true;
    QTest::newRow("admin command") << QStringLiteral(BINDIR "/selvane-standin-admin") << true;
    QTest::newRow("stand-in") << QStringLiteral(LIBDIR "/" STANDIN_FILE_NAME) << false;
    QTest::newRow("desktop entry")
        << QStringLiteral(DATADIR "/applications/") + appId + ".desktop" << false;
    QTest::newRow("icon") << QStringLiteral(DATADIR "/icons/hicolor/scalable/apps/") + appId +
                                 ".svg"
                          << false;
    QTest::newRow("metainfo") << QStringLiteral(DATADIR "/metainfo/") + appId + ".metainfo.xml"
                              << false;
}

void InstallTest::installs_the_fhs_layout() {
    QFETCH(QString, path);
    QFETCH(bool, executable);
    const QFileInfo file(installed(path));
    QVERIFY2(file.isFile(), qPrintable(file.filePath()));
    if (executable)
        QVERIFY(file.isExecutable());
}

// The program loads the stand-in by path and links nothing of ours, so an
// RPATH could only point back into the build tree.
void InstallTest::installed_executables_carry_no_search_path_into_the_build() {
    for (const QString& path :
         {QStringLiteral(BINDIR "/Selvane"), QStringLiteral(BINDIR "/selvane-standin-admin"),
          QStringLiteral(LIBDIR "/" STANDIN_FILE_NAME)}) {
        const Run dynamic = run(QStringLiteral("readelf"), {"-d", installed(path)});
        QVERIFY2(dynamic.exitCode == 0, qPrintable(dynamic.output));
        QVERIFY2(!dynamic.output.contains("RPATH") && !dynamic.output.contains("RUNPATH"),
                 qPrintable(path + ":\n" + dynamic.output));
    }
}

void InstallTest::desktop_entry_starts_the_installed_program_under_its_caption() {
    const auto entry = desktopEntry(installed(DATADIR "/applications/" + appId + ".desktop"));
    QCOMPARE(entry.value("Name"), QString("Selvane"));
    QCOMPARE(entry.value("Categories"), QString("Development;Database;"));
    QCOMPARE(entry.value("Exec"), installed(BINDIR "/Selvane"));
    QCOMPARE(entry.value("Icon"), appId);
    QVERIFY(!entry.contains("Path")); // the menu starts it in the user's home
}

void InstallTest::validators_accept_what_is_installed_data() {
    QTest::addColumn<QString>("validator");
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("desktop-file-validate")
        << "desktop-file-validate"
        << QStringList{installed(DATADIR "/applications/" + appId + ".desktop")};
    QTest::newRow("appstreamcli validate")
        << "appstreamcli"
        << QStringList{"validate", "--no-net",
                       installed(DATADIR "/metainfo/" + appId + ".metainfo.xml")};
}

void InstallTest::validators_accept_what_is_installed() {
    QFETCH(QString, validator);
    QFETCH(QStringList, arguments);
    const QString program = QStandardPaths::findExecutable(validator);
    if (program.isEmpty())
        QSKIP(qPrintable(validator + " is not installed (test.sh installs it)"));
    const Run validation = run(program, arguments);
    qInfo().noquote() << validator << "says:" << validation.output.trimmed();
    QVERIFY2(validation.exitCode == 0, qPrintable(validation.output));
}

void InstallTest::menu_start_from_home_prepares_the_default_and_round_trips_a_file() {
    const QString home = dir_.filePath("home");
    QVERIFY(QDir().mkpath(home));
    // The file lives outside the folder the program runs in; zeros and every
    // byte value in it.
    QByteArray bytes(300'000, '\0');
    QRandomGenerator generator(28);
    for (qsizetype i = 1000; i < bytes.size(); ++i)
        bytes[i] = char(generator.bounded(256));
    const QString input = dir_.filePath("report.pdf");
    QFile file(input);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();

    // A user's session: no build tree, no test settings, a home of its own.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"SELVANE_STANDIN_LIB", "SELVANE_STANDIN_HOME",
                             "SELVANE_STANDIN_TEST_CHEAP_HASH", "XDG_CONFIG_HOME", "XDG_DATA_HOME"})
        environment.remove(name);
    environment.insert("HOME", home);
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("QT_PLUGIN_PATH", QStringLiteral(DRIVER_PLUGIN_PATH));
    environment.insert("QT_QPA_GENERIC_PLUGINS", "selvaneuserdriver");
    environment.insert("SELVANE_DRIVE_FILE", input);

    const auto entry = desktopEntry(installed(DATADIR "/applications/" + appId + ".desktop"));
    const Run session = run(entry.value("Exec"), {}, environment, home);
    const QStringList expected = {
        "driver: loaded",
        "window: Selvane, shown",
        "click: 接続",
        "Label1: Connect Success",
        "click: Create Table",
        "box: CREATE TABLE",
        "click: 6.PDFをDBに保存　　",
        "box: 登録しました",
        "click: 7.PDFをDBから読込み",
        "done",
    };
    qInfo().noquote() << "the session printed:\n" + session.output.trimmed();
    QStringList seen;
    for (const QString& line : session.output.split('\n'))
        if (line.startsWith("user> "))
            seen << line.mid(6);
    QVERIFY2(session.exitCode == 0, qPrintable(session.output));
    QCOMPARE(seen, expected);

    QCOMPARE(contents(home + "/tmp_1.pdf"), bytes);
    const QString settings = home + "/.config/selvane/selvane.ini";
    struct stat info {};
    QCOMPARE(::stat(QFile::encodeName(settings).constData(), &info), 0);
    QCOMPARE(info.st_mode & 0777, mode_t(0600));
    QCOMPARE(QSettings(settings, QSettings::IniFormat).value("Connection/VendorLib").toString(),
             QFileInfo(installed(LIBDIR "/" STANDIN_FILE_NAME)).canonicalFilePath());
    QVERIFY(QFileInfo(home + "/.local/share/selvane/standin").isDir());
}

QTEST_GUILESS_MAIN(InstallTest)

#include "main.moc"
