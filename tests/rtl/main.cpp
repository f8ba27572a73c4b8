// Key conversion, file reads (and files that change while read) and file writes.
#include "rtl/Exception.h"
#include "rtl/InputFile.h"
#include "rtl/OutputFile.h"
#include "rtl/ReadLease.h"
#include "rtl/StrToInt.h"
#include "tests/support/FileChanges.h"
#include "tests/support/TestFiles.h"
#include "tests/support/WithoutCapabilities.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

class RtlTest : public QObject {
    Q_OBJECT
private slots:
    void strToInt_data();
    void strToInt();
    void inputFile_reads_every_byte();
    void inputFile_failures_name_the_full_path_data();
    void inputFile_failures_name_the_full_path();
    void inputFile_refuses_what_is_not_a_regular_file_data();
    void inputFile_refuses_what_is_not_a_regular_file();
    void inputFile_reads_past_a_size_of_zero_data();
    void inputFile_reads_past_a_size_of_zero();
    void outputFile_writes_pieces_in_order_data();
    void outputFile_writes_pieces_in_order();
    void outputFile_replaces_a_link_target_and_keeps_the_link_data();
    void outputFile_replaces_a_link_target_and_keeps_the_link();
    void outputFile_keeps_the_permissions_of_the_file_it_replaces();
    void outputFile_not_committed_leaves_the_folder_as_it_was();
    void inputFile_refuses_a_file_another_program_has_open_for_writing();
    void inputFile_fails_when_the_file_changes_while_read_data();
    void inputFile_fails_when_the_file_changes_while_read();
    void inputFile_gives_a_broken_lease_up_at_once();
};

namespace {

using testsupport::FileChange;

// Whether the kernel grants read leases on files in `folder`.
bool leasesGranted(const QTemporaryDir& folder) {
    const QString path = testsupport::writeFile(folder.filePath("probe"), "probe");
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    const bool granted = rtl::ReadLease(fd).outcome() == rtl::ReadLease::Outcome::Held;
    ::close(fd);
    return granted;
}

QString cannotOpen(const QString& path, const QString& reason) {
    return "ファイル " + path + " は開けません。 " + reason + " ";
}

const QString openedForWriting =
    "読み込みの間に別のプログラムがこのファイルを書き込み用に開きました。";

} // namespace

void RtlTest::strToInt_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("value");
    QTest::newRow("plain") << "1" << true << 1;
    QTest::newRow("leading zeros") << "007" << true << 7;
    QTest::newRow("leading blank") << " 7" << true << 7;
    QTest::newRow("trailing blank") << "7 " << false << 0;
    QTest::newRow("leading tab") << "\t7" << false << 0;
    QTest::newRow("ideographic space") << QString::fromUtf8("\u30007") << false << 0;
    QTest::newRow("plus") << "+12" << true << 12;
    QTest::newRow("minus") << "-12" << true << -12;
    QTest::newRow("max") << "2147483647" << true << 2147483647;
    QTest::newRow("min") << "-2147483648" << true << int(-2147483647 - 1);
    QTest::newRow("above max") << "2147483648" << false << 0;
    QTest::newRow("below min") << "-2147483649" << false << 0;
    QTest::newRow("huge") << "99999999999999999999" << false << 0;
    QTest::newRow("dollar hex") << "$1F" << true << 31;
    QTest::newRow("x hex") << "x1f" << true << 31;
    QTest::newRow("X hex") << "X10" << true << 16;
    QTest::newRow("0x hex") << "0x10" << true << 16;
    QTest::newRow("0X hex") << "0X10" << true << 16;
    QTest::newRow("eight F") << "$FFFFFFFF" << true << -1;
    QTest::newRow("negated hex") << "-$10" << true << -16;
    QTest::newRow("leading zero digits do not count") << "$000000001" << true << 1;
    QTest::newRow("nine significant hex") << "$100000000" << false << 0;
    QTest::newRow("hex prefix alone") << "$" << false << 0;
    QTest::newRow("0x alone") << "0x" << false << 0;
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("blanks only") << "   " << false << 0;
    QTest::newRow("sign only") << "-" << false << 0;
    QTest::newRow("decimal point") << "1.0" << false << 0;
    QTest::newRow("letters") << "abc" << false << 0;
    QTest::newRow("full-width digit") << QString::fromUtf8("\uFF11") << false << 0;
}

void RtlTest::strToInt() {
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(int, value);
    const std::string utf8 = text.toStdString();
    if (ok) {
        QCOMPARE(rtl::strToInt(utf8), value);
        return;
    }
    try {
        rtl::strToInt(utf8);
        QFAIL("no error");
    } catch (const rtl::EConvertError& e) {
        QCOMPARE(QString::fromUtf8(e.className()), QString("EConvertError"));
        QCOMPARE(QString::fromStdString(e.message()),
                 "'" + text + QString::fromUtf8("' は整数ではありません"));
    }
}

void RtlTest::inputFile_reads_every_byte() {
    QTemporaryDir dir;
    const std::string path = dir.filePath("data.bin").toStdString();
    std::string content(70000, '\0');
    for (std::size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>(i * 7);
    std::ofstream(path, std::ios::binary) << content;
    const rtl::Bytes bytes = rtl::InputFile(path).readAll();
    QCOMPARE(bytes.size(), content.size());
    QVERIFY(
        std::equal(content.begin(), content.end(), reinterpret_cast<const char*>(bytes.data())));

    std::ofstream(dir.filePath("empty").toStdString(), std::ios::binary);
    const rtl::Bytes empty = rtl::InputFile(dir.filePath("empty").toStdString()).readAll();
    QVERIFY(empty.empty());
    QVERIFY(empty.data() == nullptr);
}

void RtlTest::inputFile_failures_name_the_full_path_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << "missing.bin"
                             << "No such file or directory";
    QTest::newRow("folder") << "sub"
                            << "Is a directory";
    QTest::newRow("initial box text") << "Edit_Files"
                                      << "No such file or directory";
}

void RtlTest::inputFile_failures_name_the_full_path() {
    QFETCH(QString, name);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("sub"));
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    try {
        rtl::InputFile(name.toStdString()).readAll();
        QDir::setCurrent(before);
        QFAIL("no error");
    } catch (const rtl::EFOpenError& e) {
        QDir::setCurrent(before);
        const QString full = QDir(dir.path()).canonicalPath() + "/" + name;
        QCOMPARE(QString::fromStdString(e.message()), QString::fromUtf8("ファイル ") + full +
                                                          QString::fromUtf8(" は開けません。 ") +
                                                          reason + " ");
    }
}

void RtlTest::inputFile_refuses_what_is_not_a_regular_file_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("FIFO with no writer") << "fifo";
    QTest::newRow("link to a FIFO") << "link";
    QTest::newRow("socket") << "socket";
    QTest::newRow("character device") << "device";
}

// Opening a FIFO for reading blocks until a writer comes: a regression hangs
// here until the test times out.
void RtlTest::inputFile_refuses_what_is_not_a_regular_file() {
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const std::string fifo = dir.filePath("fifo").toStdString();
    QCOMPARE(::mkfifo(fifo.c_str(), 0600), 0);
    std::string path = fifo;
    int listener = -1;
    if (kind == "link") {
        path = dir.filePath("link").toStdString();
        QCOMPARE(::symlink(fifo.c_str(), path.c_str()), 0);
    } else if (kind == "socket") {
        path = dir.filePath("socket").toStdString();
        listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        QVERIFY(path.size() < sizeof address.sun_path);
        std::strcpy(address.sun_path, path.c_str());
        QCOMPARE(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    } else if (kind == "device") {
        path = "/dev/null";
    }
    try {
        rtl::InputFile(path).readAll();
        QFAIL("no error");
    } catch (const rtl::EFOpenError& e) {
        QCOMPARE(QString::fromStdString(e.message()),
                 QString::fromUtf8("ファイル ") + QString::fromStdString(path) +
                     QString::fromUtf8(" は開けません。 Invalid argument "));
    }
    if (listener >= 0)
        ::close(listener);
}

void RtlTest::inputFile_reads_past_a_size_of_zero_data() {
    QTest::addColumn<QString>("path");
    QTest::newRow("short") << "/proc/self/cmdline";
    // Megabytes, read in growing chunks.
    QTest::newRow("long") << "/proc/kallsyms";
}

void RtlTest::inputFile_reads_past_a_size_of_zero() {
    QFETCH(QString, path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        QSKIP("not readable here");
    QCOMPARE(QFileInfo(path).size(), 0);
    const QByteArray expected = file.readAll();
    QVERIFY(!expected.isEmpty());
    const rtl::Bytes bytes = rtl::InputFile(path.toStdString()).readAll();
    QCOMPARE(qsizetype(bytes.size()), expected.size());
    QVERIFY(
        std::equal(expected.begin(), expected.end(), reinterpret_cast<const char*>(bytes.data())));
}

namespace {

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

void putFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
}

// Writes `content` through an OutputFile in pieces of the given sizes (the
// last takes the rest), each from a buffer of its own: a large one is
// aligned, so its whole blocks go past the page cache where the offset allows.
void writeInPieces(const std::string& path, const QByteArray& content,
                   const QList<qsizetype>& pieces) {
    rtl::OutputFile file(path);
    qsizetype at = 0;
    for (qsizetype i = 0; i <= pieces.size(); ++i) {
        const qsizetype n = i < pieces.size() ? pieces[i] : content.size() - at;
        rtl::Bytes piece = rtl::Bytes::allocate(std::size_t(n));
        if (n > 0)
            std::memcpy(piece.data(), content.constData() + at, std::size_t(n));
        file.write({piece.data(), piece.size()});
        at += n;
    }
    file.commit();
}

} // namespace

void RtlTest::outputFile_writes_pieces_in_order_data() {
    QTest::addColumn<QList<qsizetype>>("pieces");
    QTest::addColumn<qsizetype>("size");
    const qsizetype mib = 1 << 20;
    QTest::newRow("nothing") << QList<qsizetype>{} << qsizetype(0);
    QTest::newRow("one small piece") << QList<qsizetype>{} << qsizetype(70000);
    QTest::newRow("whole blocks and a tail") << QList<qsizetype>{} << 9 * mib + 12345;
    QTest::newRow("large pieces at block offsets") << QList<qsizetype>{16 * mib} << 40 * mib + 7;
    QTest::newRow("a large piece after an odd offset") << QList<qsizetype>{3} << 9 * mib;
    QTest::newRow("empty pieces between") << QList<qsizetype>{0, 10, 0} << qsizetype(20);
}

void RtlTest::outputFile_writes_pieces_in_order() {
    QFETCH(QList<qsizetype>, pieces);
    QFETCH(qsizetype, size);
    QByteArray content(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        content[i] = char((i * 7) ^ (i >> 13));
    QTemporaryDir dir;
    const QString path = dir.filePath("tmp_1.pdf");
    putFile(path, QByteArray(100, 'o'));
    writeInPieces(path.toStdString(), content, pieces);
    QVERIFY(fileBytes(path) == content);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"tmp_1.pdf"});
}

void RtlTest::outputFile_replaces_a_link_target_and_keeps_the_link_data() {
    QTest::addColumn<QStringList>("links"); // each names the next; the last names the file
    QTest::addColumn<bool>("targetExists");
    QTest::newRow("a link to a file") << QStringList{"tmp_1.pdf"} << true;
    QTest::newRow("a link to a link") << QStringList{"tmp_1.pdf", "middle"} << true;
    QTest::newRow("a link to no file yet") << QStringList{"tmp_1.pdf"} << false;
}

void RtlTest::outputFile_replaces_a_link_target_and_keeps_the_link() {
    QFETCH(QStringList, links);
    QFETCH(bool, targetExists);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("real"));
    const QString target = dir.filePath("real/file.pdf");
    if (targetExists)
        putFile(target, "old");
    for (qsizetype i = 0; i < links.size(); ++i) {
        // Relative targets: they are read from the link's own folder.
        const QString next = i + 1 < links.size() ? links[i + 1] : "real/file.pdf";
        QCOMPARE(::symlink(next.toUtf8().constData(), dir.filePath(links[i]).toUtf8().constData()),
                 0);
    }
    rtl::OutputFile file(dir.filePath(links.front()).toStdString());
    const QByteArray content = "new content";
    file.write(
        {reinterpret_cast<const std::byte*>(content.constData()), std::size_t(content.size())});
    file.commit();
    QCOMPARE(fileBytes(target), content);
    for (const QString& link : links)
        QVERIFY(QFileInfo(dir.filePath(link)).isSymLink());
    QCOMPARE(QDir(dir.filePath("real")).entryList(QDir::Files), QStringList{"file.pdf"});
}

void RtlTest::outputFile_keeps_the_permissions_of_the_file_it_replaces() {
    QTemporaryDir dir;
    const QString path = dir.filePath("tmp_1.pdf");
    putFile(path, "old");
    QCOMPARE(::chmod(path.toUtf8().constData(), 0640), 0);
    rtl::OutputFile replaced(path.toStdString());
    replaced.commit();
    struct stat info {};
    QCOMPARE(::stat(path.toUtf8().constData(), &info), 0);
    QCOMPARE(info.st_mode & 07777, mode_t(0640));

    // A new file gets what the process's umask leaves of rw for everyone.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    const QString fresh = dir.filePath("fresh.pdf");
    rtl::OutputFile created(fresh.toStdString());
    created.commit();
    QCOMPARE(::stat(fresh.toUtf8().constData(), &info), 0);
    QCOMPARE(info.st_mode & 07777, mode_t(0666 & ~mask));
}

void RtlTest::outputFile_not_committed_leaves_the_folder_as_it_was() {
    QTemporaryDir dir;
    const QString path = dir.filePath("tmp_1.pdf");
    putFile(path, "old");
    const QByteArray content(9 << 20, 'n');
    {
        rtl::OutputFile file(path.toStdString());
        file.write(
            {reinterpret_cast<const std::byte*>(content.constData()), std::size_t(content.size())});
    }
    {
        rtl::OutputFile file(dir.filePath("never.pdf").toStdString());
        file.write({reinterpret_cast<const std::byte*>(content.constData()), 10});
    }
    QCOMPARE(fileBytes(path), QByteArray("old"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
             QStringList{"tmp_1.pdf"});
}

void RtlTest::inputFile_refuses_a_file_another_program_has_open_for_writing() {
    QTemporaryDir dir;
    if (!leasesGranted(dir))
        QSKIP("no read leases on this file system");
    const QString path = testsupport::writeFile(dir.filePath("log.txt"), "line 1\n");
    QFile writer(path);
    QVERIFY(writer.open(QIODevice::WriteOnly | QIODevice::Append));
    try {
        rtl::InputFile(path.toStdString()).readAll();
        QFAIL("opened a file held open for writing");
    } catch (const rtl::EFOpenError& e) {
        QCOMPARE(QString::fromStdString(e.message()),
                 cannotOpen(path, "別のプログラムがこのファイルを書き込み用に開いています。"));
    }
    writer.close();
    QCOMPARE(rtl::InputFile(path.toStdString()).readAll().size(), std::size_t(7));
}

void RtlTest::inputFile_fails_when_the_file_changes_while_read_data() {
    QTest::addColumn<FileChange>("change");
    QTest::addColumn<bool>("leased");
    // "" for none: read through, what a file we cannot lease leaves unseen.
    QTest::addColumn<QString>("reason");
    const QString resized =
        "読み込みの間にファイルの大きさが 40000 バイトから %1 バイトに変わりました。";
    const QString changed = "読み込みの間にファイルが変更されました。";
    const QString moved = "読み込みの間にファイルが移動、削除または置き換えられました。";
    for (const bool leased : {true, false}) {
        const char* const how = leased ? "leased: " : "of another owner: ";
        QTest::addRow("%sopened for writing", how)
            << FileChange::OpenForWriting << leased << (leased ? openedForWriting : "");
        QTest::addRow("%struncated", how) << FileChange::Truncate << leased << resized.arg(20000);
        QTest::addRow("%sappended to", how) << FileChange::Append << leased << resized.arg(50000);
        QTest::addRow("%srewritten in place", how)
            << FileChange::RewriteInPlace << leased << changed;
        QTest::addRow("%sreplaced", how) << FileChange::Replace << leased << moved;
        QTest::addRow("%sremoved", how) << FileChange::Remove << leased << moved;
    }
}

// The change strikes after the first read, before its check.
void RtlTest::inputFile_fails_when_the_file_changes_while_read() {
    QFETCH(FileChange, change);
    QFETCH(bool, leased);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    if (leased && !leasesGranted(dir))
        QSKIP("no read leases on this file system");
    const QByteArray content = testsupport::bytePattern(40000);
    const QString path = testsupport::writeFile(dir.filePath("data.bin"), content);
    QVERIFY(testsupport::backdate(path));
    if (!leased && ::chown(QFile::encodeName(path).constData(), 65534, 65534) != 0)
        QSKIP("a file of another owner needs root to make");
    std::optional<rtl::InputFile> file;
    {
        const testsupport::WithoutCapabilities asAnotherUser{CAP_LEASE};
        file.emplace(path.toStdString());
    }
    bool changed = false;
    rtl::InputFile::setReadObserver([&](const std::string&, std::uint64_t) {
        if (!std::exchange(changed, true))
            QVERIFY(testsupport::changeFile(path, change));
    });
    QString message;
    try {
        const rtl::Bytes bytes = file->readAll();
        QVERIFY(std::equal(content.begin(), content.end(),
                           reinterpret_cast<const char*>(bytes.data())));
    } catch (const rtl::EFOpenError& e) {
        message = QString::fromStdString(e.message());
    }
    rtl::InputFile::setReadObserver(nullptr);
    QVERIFY(changed);
    QCOMPARE(message, reason.isEmpty() ? QString() : cannotOpen(path, reason));
}

// A lease held makes a writer wait: it must be given up when the writer comes,
// and the kernel's notice (SIGIO, fatal by default) must not end the process.
void RtlTest::inputFile_gives_a_broken_lease_up_at_once() {
    QTemporaryDir dir;
    if (!leasesGranted(dir))
        QSKIP("no read leases on this file system");
    const QString path = testsupport::writeFile(dir.filePath("data.bin"), "abc");
    const QByteArray name = QFile::encodeName(path);
    rtl::InputFile file(path.toStdString());
    // Without waiting, a writer is told that a lease stands in its way...
    QCOMPARE(::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC), -1);
    QCOMPARE(errno, EWOULDBLOCK);
    // ...and once it has been given up, comes in.
    int writer = -1;
    QTRY_VERIFY((writer = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) >= 0);
    ::close(writer);
    try {
        file.readAll();
        QFAIL("read a file opened for writing while it was held");
    } catch (const rtl::EFOpenError& e) {
        QCOMPARE(QString::fromStdString(e.message()), cannotOpen(path, openedForWriting));
    }
}

QTEST_GUILESS_MAIN(RtlTest)
#include "main.moc"
