// Connect, the test table, and Store and Fetch, on the stand-in database
// through the run-time loaded driver.
#include "dataaccess/FDErrors.h"
#include "dataaccess/TFDConnection.h"
#include "dataaccess/TFDQuery.h"
#include "dataaccess/TField.h"
#include "db/Connect.h"
#include "db/StoreFetch.h"
#include "db/TestTable.h"
#include "oradriver/OraCommand.h"
#include "oradriver/TFDPhysOracleDriverLink.h"
#include "rtl/Exception.h"
#include "rtl/InputFile.h"
#include "tests/support/FileChanges.h"
#include "tests/support/StandinFixture.h"
#include "tests/support/TestFiles.h"
#include "widgets/MessageBoxes.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

using testsupport::StandinFixture;

namespace {

// The controls and components one workflow uses.
struct Rig {
    QLineEdit server{"localhost"}, database{"xe"}, user{"system"},
        password{StandinFixture::password}, charset{"utf8"},
        vendorLib{QString::fromStdString(StandinFixture::libraryPath())}, port{"1521"};
    QLineEdit key{"1"}, path;
    QLabel status{"Label1"};
    fd::TFDConnection connection;
    ora::TFDPhysOracleDriverLink link;
    fd::TFDQuery query{connection};

    void connect() {
        db::connect({server, database, user, password, charset, vendorLib, port}, connection, link,
                    status);
    }
    void store(const QString& keyText, const QString& file) {
        key.setText(keyText);
        path.setText(file);
        db::store(query, key, path);
    }
    // The fetched bytes, or nothing on a miss.
    std::optional<QByteArray> fetch(const QString& keyText) {
        key.setText(keyText);
        std::optional<QByteArray> got;
        db::fetch(query, key, [&](const fd::TField& field) {
            const rtl::Bytes& bytes = field.asBytes();
            got = QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
        });
        return got;
    }
};

// The long file's content from byte `from` (a multiple of 8) on, into `chunk`: each
// 8-byte word is distinct, so a misplaced or repeated piece shows.
void fillLongPattern(std::vector<std::uint64_t>& chunk, std::uint64_t from) {
    std::uint64_t* word = chunk.data();
    const std::uint64_t first = from / 8;
    for (std::size_t i = 0, n = chunk.size(); i < n; ++i)
        word[i] = (first + i) * 0x9E3779B97F4A7C15ull;
}

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& content) {
    return testsupport::writeFile(dir.filePath(name), content);
}

} // namespace

class DbTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void vendorLibraryPath_data();
    void vendorLibraryPath();
    void connect_reports_success_and_a_second_connect_starts_a_new_session();
    void connect_failure_keeps_the_status_and_names_the_server_error();
    void definitions_refuse_while_closed_and_send_nothing();
    void create_and_drop_report_as_the_server_answers();
    void round_trip_is_byte_for_byte_data();
    void round_trip_is_byte_for_byte();
    void fetch_rewrites_the_key_box_and_a_miss_changes_nothing();
    void duplicate_key_fails_and_keeps_the_first_file();
    void missing_table_is_a_server_error();
    void bad_key_or_missing_file_sends_nothing_data();
    void bad_key_or_missing_file_sends_nothing();
    void store_before_any_connect_opens_on_demand_and_fails();
    void session_lost_during_a_store_stores_nothing();
    void largest_long_raw_round_trips_and_one_byte_more_is_refused();
    void inserted_rows_take_the_column_defaults();
    void file_that_changes_while_stored_stores_nothing_data();
    void file_that_changes_while_stored_stores_nothing();
    void every_action_takes_the_fewest_round_trips_data();
    void every_action_takes_the_fewest_round_trips();

private:
    std::unique_ptr<StandinFixture> standin_;
    std::unique_ptr<Rig> rig_;
    QTemporaryDir files_;
    QStringList messages_;
};

void DbTest::init() {
    standin_ = std::make_unique<StandinFixture>();
    rig_ = std::make_unique<Rig>();
    messages_.clear();
    widgets::setBoxPresenter([this](const widgets::ShownBox& box) { messages_ << box.text; });
}

void DbTest::cleanup() {
    widgets::setBoxPresenter(nullptr);
    rig_.reset();
    standin_.reset();
}

void DbTest::vendorLibraryPath_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("path");
    QTest::newRow("bare name") << "/home/u"
                               << "libclntsh.so"
                               << "/home/u/libclntsh.so";
    QTest::newRow("relative") << "/home/u"
                              << "lib/x.so"
                              << "/home/u/lib/x.so";
    QTest::newRow("root folder doubles") << "/"
                                         << "x.so"
                                         << "//x.so";
    QTest::newRow("absolute as it stands") << "/home/u"
                                           << "/opt/oci/libclntsh.so"
                                           << "/opt/oci/libclntsh.so";
    QTest::newRow("empty text") << "/home/u"
                                << ""
                                << "/home/u/";
}

void DbTest::vendorLibraryPath() {
    QFETCH(QString, folder);
    QFETCH(QString, text);
    QFETCH(QString, path);
    QCOMPARE(
        QString::fromStdString(db::vendorLibraryPath(folder.toStdString(), text.toStdString())),
        path);
}

void DbTest::connect_reports_success_and_a_second_connect_starts_a_new_session() {
    rig_->connect();
    QCOMPARE(rig_->status.text(), QString("Connect Success"));
    QCOMPARE(rig_->connection.params().value("Database").value_or(""), std::string("xe"));
    QCOMPARE(rig_->connection.params().value("Server").value_or(""), std::string("localhost"));
    const unsigned long begun = StandinFixture::sessionsBegun();
    rig_->connect();
    QCOMPARE(StandinFixture::sessionsBegun(), begun + 1);
    QVERIFY(rig_->connection.connected());
}

void DbTest::connect_failure_keeps_the_status_and_names_the_server_error() {
    rig_->connect();
    rig_->password.setText("wrong!");
    try {
        rig_->connect();
        QFAIL("connected with a wrong password");
    } catch (const fd::EOCINativeException& error) {
        QCOMPARE(error.errorCode(), 1017);
        QVERIFY2(
            QString::fromStdString(error.message()).startsWith("[FireDAC][Phys][Ora] ORA-01017: "),
            error.what());
    }
    QVERIFY(!rig_->connection.connected());
    QCOMPARE(rig_->status.text(), QString("Connect Success"));
}

void DbTest::definitions_refuse_while_closed_and_send_nothing() {
    const unsigned long executed = StandinFixture::executeCount();
    db::createTable(rig_->connection, rig_->query);
    db::dropTable(rig_->connection, rig_->query);
    QCOMPARE(messages_, QStringList({"ERR  already exists table ", "Err DROP"}));
    QCOMPARE(StandinFixture::executeCount(), executed);
    QVERIFY(!rig_->connection.connected());
}

void DbTest::create_and_drop_report_as_the_server_answers() {
    rig_->connect();
    db::createTable(rig_->connection, rig_->query);
    QCOMPARE(rig_->query.sqlText(),
             std::string("CREATE TABLE TEST_TBL (TS_NO      INTEGER  not null,TS_NAME    "
                         "VARCHAR2(60) ,TS_QTY     NUMBER(14,2) Default 0  ,TSBLOB     BLOB "
                         ",primary key(TS_NO))\n"));
    db::createTable(rig_->connection, rig_->query);
    rig_->store("1", writeFile(files_, "a.bin", "abc"));
    db::dropTable(rig_->connection, rig_->query);
    QCOMPARE(rig_->query.sqlText(), std::string("DROP TABLE TEST_TBL \n"));
    db::dropTable(rig_->connection, rig_->query);
    db::createTable(rig_->connection, rig_->query);

    QCOMPARE(messages_.size(), 6);
    QCOMPARE(messages_[0], QString("CREATE TABLE"));
    QVERIFY2(messages_[1].startsWith("EOCINativeException error raised, with message : "
                                     "[FireDAC][Phys][Ora] ORA-00955: "),
             qPrintable(messages_[1]));
    QCOMPARE(messages_[2], QString("登録しました"));
    QCOMPARE(messages_[3], QString("DROP TABLE"));
    QVERIFY2(messages_[4].startsWith("EOCINativeException error raised, with message : "
                                     "[FireDAC][Phys][Ora] ORA-00942: "),
             qPrintable(messages_[4]));
    QCOMPARE(messages_[5], QString("CREATE TABLE"));
    // The rows went with the table.
    QVERIFY(!rig_->fetch("1"));
    QVERIFY(!rig_->query.active());
}

void DbTest::round_trip_is_byte_for_byte_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("small binary") << QByteArray("\x00\x01\xFF\x7F\r\n\x1A", 7);
    QTest::newRow("beyond a 16-bit length") << testsupport::bytePattern(70000);
    QTest::newRow("several MiB") << testsupport::bytePattern(5 * 1024 * 1024 + 3);
}

void DbTest::round_trip_is_byte_for_byte() {
    QFETCH(QByteArray, content);
    rig_->connect();
    db::createTable(rig_->connection, rig_->query);
    rig_->store("5", writeFile(files_, "in.bin", content));
    QCOMPARE(messages_.last(), QString("登録しました"));
    QVERIFY(!rig_->query.active());
    const std::optional<QByteArray> fetched = rig_->fetch("5");
    QVERIFY(fetched.has_value());
    QCOMPARE(fetched->size(), content.size());
    QVERIFY(*fetched == content);
    QVERIFY(!rig_->query.active());
}

void DbTest::fetch_rewrites_the_key_box_and_a_miss_changes_nothing() {
    rig_->connect();
    db::createTable(rig_->connection, rig_->query);
    rig_->store("7", writeFile(files_, "e.bin", ""));
    rig_->store("$1F", writeFile(files_, "f.bin", "31"));

    const std::optional<QByteArray> empty = rig_->fetch("007");
    QCOMPARE(rig_->key.text(), QString("7"));
    QVERIFY(empty.has_value());
    QVERIFY(empty->isEmpty());

    QCOMPARE(rig_->fetch(" 31").value_or(""), QByteArray("31"));
    QCOMPARE(rig_->key.text(), QString("31"));

    QVERIFY(!rig_->fetch("8").has_value());
    QCOMPARE(rig_->key.text(), QString("8"));
    QVERIFY(!rig_->query.active());
}

void DbTest::duplicate_key_fails_and_keeps_the_first_file() {
    rig_->connect();
    db::createTable(rig_->connection, rig_->query);
    rig_->store("1", writeFile(files_, "first.bin", "first"));
    try {
        rig_->store("1", writeFile(files_, "second.bin", "second"));
        QFAIL("stored a duplicate key");
    } catch (const fd::EOCINativeException& error) {
        QCOMPARE(error.errorCode(), 1);
        QVERIFY2(
            QString::fromStdString(error.message())
                .contains(QRegularExpression(
                    R"(^\[FireDAC\]\[Phys\]\[Ora\] ORA-00001: unique constraint \(SYSTEM\.SYS_C\d+\) violated)")),
            error.what());
    }
    QVERIFY(!rig_->query.active());
    QCOMPARE(rig_->fetch("1").value_or(""), QByteArray("first"));
}

void DbTest::missing_table_is_a_server_error() {
    rig_->connect();
    try {
        rig_->store("1", writeFile(files_, "a.bin", "a"));
        QFAIL("stored into a missing table");
    } catch (const fd::EOCINativeException& error) {
        QCOMPARE(error.errorCode(), 942);
    }
    QVERIFY(!rig_->query.active());
    QVERIFY(messages_.isEmpty());
}

void DbTest::bad_key_or_missing_file_sends_nothing_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("errorClass");
    QTest::newRow("trailing blank") << "7 "
                                    << "a.bin"
                                    << "EConvertError";
    QTest::newRow("decimal out of range") << "2147483648"
                                          << "a.bin"
                                          << "EConvertError";
    QTest::newRow("empty key") << ""
                               << "a.bin"
                               << "EConvertError";
    QTest::newRow("missing file") << "1"
                                  << "missing.bin"
                                  << "EFOpenError";
    QTest::newRow("folder") << "1"
                            << "."
                            << "EFOpenError";
}

void DbTest::bad_key_or_missing_file_sends_nothing() {
    QFETCH(QString, key);
    QFETCH(QString, file);
    QFETCH(QString, errorClass);
    writeFile(files_, "a.bin", "a");
    const unsigned long executed = StandinFixture::executeCount();
    try {
        rig_->store(key, files_.filePath(file));
        QFAIL("stored");
    } catch (const rtl::Exception& error) {
        QCOMPARE(QString(error.className()), errorClass);
    }
    QCOMPARE(StandinFixture::executeCount(), executed);
    QVERIFY(!rig_->connection.connected());
    QVERIFY(!rig_->query.active());
    QVERIFY(messages_.isEmpty());
}

void DbTest::store_before_any_connect_opens_on_demand_and_fails() {
    // The library is already loaded in this process; only "DriverID=Ora" is
    // in the list, so the client is asked for its local default database.
    qunsetenv("TWO_TASK");
    qunsetenv("ORACLE_SID");
    QCOMPARE(rig_->connection.params().text(), std::string("DriverID=Ora"));
    try {
        rig_->store("1", writeFile(files_, "a.bin", "a"));
        QFAIL("stored without a connection");
    } catch (const fd::EFDException& error) {
        QVERIFY2(QString::fromStdString(error.message()).startsWith("[FireDAC][Phys][Ora]"),
                 error.what());
    }
    QVERIFY(!rig_->connection.connected());
    QVERIFY(!rig_->query.active());
}

void DbTest::session_lost_during_a_store_stores_nothing() {
    rig_->connect();
    db::createTable(rig_->connection, rig_->query);
    StandinFixture::loseSessions();
    try {
        rig_->store("1", writeFile(files_, "a.bin", testsupport::bytePattern(100000)));
        QFAIL("stored on a lost session");
    } catch (const fd::EOCINativeException& error) {
        QCOMPARE(error.errorCode(), 3113);
    }
    QVERIFY(!rig_->query.active());
    rig_->connect();
    QVERIFY(!rig_->fetch("1").has_value());
}

void DbTest::inserted_rows_take_the_column_defaults() {
    rig_->connect();
    db::createTable(rig_->connection, rig_->query);
    rig_->store("3", writeFile(files_, "a.bin", "a"));
    rig_->query.setSqlText("SELECT ts_qty, ts_name FROM test_tbl WHERE ts_no = 3");
    rig_->query.open();
    QVERIFY(!rig_->query.eof());
    QCOMPARE(rig_->query.fieldByName("TS_QTY").asInteger(), 0);
    QVERIFY(rig_->query.fieldByName("ts_name").isNull());
    rig_->query.close();
}

// When the change strikes: before the store (a writer holding the file), after
// the first read from it, or after the read that reaches its end.
enum class Strike { Before, FirstRead, LastRead };
Q_DECLARE_METATYPE(Strike)

void DbTest::file_that_changes_while_stored_stores_nothing_data() {
    using testsupport::FileChange;
    QTest::addColumn<int>("size");
    QTest::addColumn<Strike>("strike");
    QTest::addColumn<FileChange>("change");
    // Large enough to go in pieces, of which it makes two.
    const int inPieces = (16 << 20) + 100000;
    QTest::newRow("small, writer holding it")
        << 100000 << Strike::Before << FileChange::OpenForWriting;
    QTest::newRow("small, truncated") << 100000 << Strike::FirstRead << FileChange::Truncate;
    QTest::newRow("small, rewritten in place")
        << 100000 << Strike::FirstRead << FileChange::RewriteInPlace;
    QTest::newRow("in pieces, writer holding it")
        << inPieces << Strike::Before << FileChange::OpenForWriting;
    QTest::newRow("in pieces, truncated after the first")
        << inPieces << Strike::FirstRead << FileChange::Truncate;
    QTest::newRow("in pieces, truncated after the last")
        << inPieces << Strike::LastRead << FileChange::Truncate;
    QTest::newRow("in pieces, rewritten after the first")
        << inPieces << Strike::FirstRead << FileChange::RewriteInPlace;
    QTest::newRow("in pieces, rewritten after the last")
        << inPieces << Strike::LastRead << FileChange::RewriteInPlace;
}

void DbTest::file_that_changes_while_stored_stores_nothing() {
    QFETCH(int, size);
    QFETCH(Strike, strike);
    QFETCH(testsupport::FileChange, change);
    rig_->connect();
    db::createTable(rig_->connection, rig_->query);
    rig_->store("1", writeFile(files_, "kept.bin", "kept"));
    const QString path = writeFile(files_, "changing.bin", testsupport::bytePattern(size));
    QVERIFY(testsupport::backdate(path));
    QFile writer(path);
    if (strike == Strike::Before)
        QVERIFY(writer.open(QIODevice::WriteOnly | QIODevice::Append));
    bool struck = strike == Strike::Before;
    rtl::InputFile::setReadObserver([&](const std::string&, std::uint64_t reached) {
        if (struck || (strike == Strike::LastRead && reached < std::uint64_t(size)))
            return;
        struck = true;
        QVERIFY(testsupport::changeFile(path, change));
    });
    QString message;
    try {
        rig_->store("2", path);
    } catch (const rtl::EFOpenError& error) {
        message = QString::fromStdString(error.message());
    }
    rtl::InputFile::setReadObserver(nullptr);
    writer.close();
    QVERIFY(struck);
    QVERIFY2(message.startsWith("ファイル " + path + " は開けません。 "), qPrintable(message));
    QCOMPARE(messages_, QStringList({"CREATE TABLE", "登録しました"}));
    QVERIFY(!rig_->query.active());
    QVERIFY(!rig_->fetch("2").has_value());
    QCOMPARE(rig_->fetch("1").value_or(""), QByteArray("kept"));
}

// Each action at the fewest round trips a real client allows
// (docs/oracle-client.md §19): a fetch brings its row, the BLOB's length and up to
// ora::lobPrefetchSize bytes with the execute, and each further range costs one.
void DbTest::every_action_takes_the_fewest_round_trips_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<unsigned long>("trips");
    const qint64 prefetch = qint64(ora::lobPrefetchSize);
    QTest::newRow("connect") << "connect" << qint64(0) << 2ul;
    QTest::newRow("create table") << "create" << qint64(0) << 1ul;
    QTest::newRow("drop table") << "drop" << qint64(0) << 1ul;
    QTest::newRow("store 100 KiB, commit included") << "store" << qint64(100 << 10) << 1ul;
    QTest::newRow("store 9 MiB from the file") << "store" << qint64(9 << 20) << 1ul;
    QTest::newRow("store 40 MiB in three pieces") << "store" << qint64(40 << 20) << 1ul;
    QTest::newRow("fetch a miss") << "miss" << qint64(0) << 1ul;
    QTest::newRow("fetch NULL") << "fetch" << qint64(0) << 1ul;
    QTest::newRow("fetch 200 KiB") << "fetch" << qint64(200 << 10) << 1ul;
    QTest::newRow("fetch the prefetch size") << "fetch" << prefetch << 1ul;
    QTest::newRow("fetch one byte more: one further range") << "fetch" << prefetch + 1 << 2ul;
    QTest::newRow("save 200 KiB to a file") << "save" << qint64(200 << 10) << 1ul;
    QTest::newRow("save 40 MiB: a range per 16 MiB piece") << "save" << qint64(40 << 20) << 4ul;
}

void DbTest::every_action_takes_the_fewest_round_trips() {
    QFETCH(QString, action);
    QFETCH(qint64, size);
    QFETCH(unsigned long, trips);
    const QByteArray content = testsupport::bytePattern(size);
    const QString file = writeFile(files_, "in.bin", content);
    if (action != "connect")
        rig_->connect();
    if (action != "create")
        db::createTable(rig_->connection, rig_->query);
    if (action == "fetch" || action == "save")
        rig_->store("5", file);
    const QString out = files_.filePath("out.bin");
    const unsigned long before = StandinFixture::roundTrips();
    if (action == "connect")
        rig_->connect();
    else if (action == "create")
        db::createTable(rig_->connection, rig_->query);
    else if (action == "drop")
        db::dropTable(rig_->connection, rig_->query);
    else if (action == "store")
        rig_->store("5", file);
    else if (action == "miss")
        QVERIFY(!rig_->fetch("6").has_value());
    else if (action == "fetch")
        QVERIFY(rig_->fetch("5") == content);
    else
        db::fetch(
            rig_->query, rig_->key,
            [&](const fd::TField& field) { field.saveToFile(out.toStdString()); },
            db::BlobRead::OnDemand);
    QCOMPARE(StandinFixture::roundTrips() - before, trips);
    if (action == "save") {
        QFile saved(out);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QVERIFY(saved.readAll() == content);
    }
}

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    DbTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "main.moc"

void DbTest::largest_long_raw_round_trips_and_one_byte_more_is_refused() {
    if (qEnvironmentVariableIsEmpty("SELVANE_LONG_TESTS"))
        QSKIP("a long run: ctest runs it as test_db_largest_long_raw (label long)");
    constexpr std::uint64_t largest = 2147483647; // what a LONG RAW bind can carry
    rig_->connect();
    db::createTable(rig_->connection, rig_->query);
    const QString path = files_.filePath("largest.bin");
    {
        std::ofstream out(path.toStdString(), std::ios::binary);
        std::vector<std::uint64_t> chunk(8 << 20);
        const std::uint64_t chunkBytes = chunk.size() * 8;
        for (std::uint64_t at = 0; at < largest; at += chunkBytes) {
            fillLongPattern(chunk, at);
            out.write(reinterpret_cast<const char*>(chunk.data()),
                      std::streamsize(std::min(chunkBytes, largest - at)));
        }
        QVERIFY(out.good());
    }
    rig_->store("1", path);
    QCOMPARE(messages_.last(), QString("登録しました"));
    QFile::remove(path);
    bool compared = false;
    rig_->key.setText("1");
    db::fetch(rig_->query, rig_->key, [&](const fd::TField& field) {
        const rtl::Bytes& bytes = field.asBytes();
        QCOMPARE(std::uint64_t(bytes.size()), largest);
        std::vector<std::uint64_t> chunk(8 << 20);
        const std::uint64_t chunkBytes = chunk.size() * 8;
        for (std::uint64_t at = 0; at < largest; at += chunkBytes) {
            fillLongPattern(chunk, at);
            QVERIFY2(std::memcmp(bytes.data() + at, chunk.data(),
                                 std::size_t(std::min(chunkBytes, largest - at))) == 0,
                     qPrintable(QString("differs in the chunk at byte %1").arg(at)));
        }
        compared = true;
    });
    QVERIFY(compared);

    // One byte more: the driver refuses it before the statement reaches the client.
    const QString tooLong = files_.filePath("too-long.bin");
    {
        QFile file(tooLong);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(qint64(largest) + 1)); // sparse: costs no disk
    }
    const unsigned long executed = StandinFixture::executeCount();
    try {
        rig_->store("2", tooLong);
        QFAIL("stored");
    } catch (const fd::EFDException& error) {
        QVERIFY2(QString::fromStdString(error.message()).contains("2147483647"),
                 error.message().c_str());
    }
    QCOMPARE(StandinFixture::executeCount(), executed);
    QVERIFY(!rig_->fetch("2"));
}
