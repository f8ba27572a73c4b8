// The first start runs the admin command rather than linking the stand-in:
// the program knows the stand-in only as a library it loads, like any client.
// The settings file is written whole and then renamed into place, so a start
// that fails half-way leaves no file and the next start prepares again.
#include "app/FirstStart.h"

#include "app/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSaveFile>

#include <cstdio>

#ifndef SELVANE_DEFAULT_VENDOR_LIB
#define SELVANE_DEFAULT_VENDOR_LIB "libselvane-standin-oci.so"
#endif
#ifndef SELVANE_STANDIN_ADMIN
#define SELVANE_STANDIN_ADMIN "selvane-standin-admin"
#endif
// The library folder relative to the program's folder once installed.
#ifndef SELVANE_LIBDIR_FROM_BINDIR
#define SELVANE_LIBDIR_FROM_BINDIR "../lib"
#endif

namespace app {

namespace {

const QString service = QStringLiteral("xe");
const QString account = QStringLiteral("SYSTEM");

// Six characters, as the [Password] box's default.
QString freshPassword() {
    const quint32 value = QRandomGenerator::system()->bounded(quint32(1) << 24);
    return QString::number(value, 16).rightJustified(6, QLatin1Char('0'));
}

struct AdminRun {
    int exitCode;
    QString output;
};

AdminRun runAdmin(const QString& admin, const QStringList& arguments, const QString& input = {}) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(admin, arguments);
    if (!process.waitForStarted())
        throw FirstStartError("cannot start " + admin.toStdString() + ": " +
                              process.errorString().toStdString());
    process.write(input.toUtf8());
    process.closeWriteChannel();
    if (!process.waitForFinished(120'000)) {
        process.kill();
        process.waitForFinished();
        throw FirstStartError(admin.toStdString() + " did not finish in 120 s");
    }
    const int code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return {code, QString::fromLocal8Bit(process.readAll()).trimmed()};
}

// A value as QSettings reads it back unchanged: quoted, so commas and
// semicolons stay in it, with backslashes and quotes escaped.
QString iniQuoted(const QString& value) {
    QString quoted = QStringLiteral("\"");
    for (const QChar c : value) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('"'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    return quoted + QLatin1Char('"');
}

void writeSettings(const QString& path, const QString& password, const QString& standin) {
    const auto fail = [&](const QString& why) {
        throw FirstStartError("cannot write " + path.toStdString() + ": " + why.toStdString());
    };
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        fail(QStringLiteral("cannot create its folder"));
    QSaveFile file(path);
    // Owner-only before the password is in it.
    if (!file.open(QIODevice::WriteOnly) ||
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        fail(file.errorString());
    const QString text = QStringLiteral("; Selvane settings: the initial texts of the connection "
                                        "boxes.\n[Connection]\nServer=localhost\nPassword=") +
                         password + QStringLiteral("\nVendorLib=") + iniQuoted(standin) +
                         QLatin1Char('\n');
    file.write(text.toUtf8());
    if (!file.commit())
        fail(file.errorString());
}

} // namespace

FirstStartFiles firstStartFiles() {
    const QDir programFolder(QCoreApplication::applicationDirPath());
    const QString name = QStringLiteral(SELVANE_DEFAULT_VENDOR_LIB);
    FirstStartFiles files;
    files.settings = Settings::filePath();
    const QFileInfo admin(programFolder.filePath(QStringLiteral(SELVANE_STANDIN_ADMIN)));
    if (admin.isFile() && admin.isExecutable())
        files.admin = admin.absoluteFilePath();
    for (const QString& candidate :
         {programFolder.filePath(name),
          programFolder.filePath(QStringLiteral(SELVANE_LIBDIR_FROM_BINDIR "/") + name)}) {
        const QFileInfo standin(candidate);
        if (standin.isFile()) {
            files.standin = standin.canonicalFilePath();
            break;
        }
    }
    return files;
}

FirstStart prepareDefault(const FirstStartFiles& files) {
    if (QFileInfo(files.settings).exists())
        return FirstStart::AlreadyPrepared;
    if (files.admin.isEmpty() || files.standin.isEmpty())
        return FirstStart::Unavailable;

    const QString password = freshPassword();
    // An existing service is kept: only the account's password is new.
    runAdmin(files.admin, {QStringLiteral("create-service"), service});
    if (runAdmin(files.admin, {QStringLiteral("add-account"), service, account}, password + '\n')
            .exitCode != 0) {
        const AdminRun reset = runAdmin(
            files.admin, {QStringLiteral("set-password"), service, account}, password + '\n');
        if (reset.exitCode != 0)
            throw FirstStartError(reset.output.toStdString());
    }
    writeSettings(files.settings, password, files.standin);
    return FirstStart::Prepared;
}

void prepareDefaultOnFirstStart() {
    try {
        if (prepareDefault(firstStartFiles()) == FirstStart::Prepared)
            std::fprintf(stderr, "selvane: prepared the stand-in service \"xe\" and %s\n",
                         QFile::encodeName(Settings::filePath()).constData());
    } catch (const FirstStartError& e) {
        std::fprintf(stderr, "selvane: could not prepare the embedded default: %s\n", e.what());
    }
}

} // namespace app
