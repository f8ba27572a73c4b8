// Key conversion and file reads.
#include "rtl/Exception.h"
#include "rtl/InputFile.h"
#include "rtl/StrToInt.h"

#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <fstream>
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
};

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

QTEST_GUILESS_MAIN(RtlTest)
#include "main.moc"
