// The data-access layer with the Oracle driver against the stand-in client
// library, loaded through the driver's own run-time loading: logging on and
// its failures, session changes, BLOB round trips, lost sessions and the
// wait-cursor signals.
#include "dataaccess/FDErrors.h"
#include "dataaccess/TFDConnection.h"
#include "dataaccess/TFDQuery.h"
#include "dataaccess/WaitCursorSignals.h"
#include "oradriver/TFDPhysOracleDriverLink.h"
#include "standin/accounts/Admin.h"
#include "tests/support/StandinFixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <pwd.h>
#include <unistd.h>

using testsupport::StandinFixture;

namespace {

const char* const createStatement =
    "CREATE TABLE TEST_TBL (TS_NO      INTEGER  not null,TS_NAME    VARCHAR2(60) ,TS_QTY     "
    "NUMBER(14,2) Default 0  ,TSBLOB     BLOB ,primary key(TS_NO))";
const char* const storeStatement =
    " INSERT INTO  test_tbl ( ts_no  , tsblob ) \tVALUES ( :ts_no , :tsblob )";
const char* const fetchStatement = "SELECT * FROM test_tbl WHERE ts_no = :ts_no";

void setLogin(fd::TFDConnection& connection, const std::string& database, const std::string& user,
              const std::string& password) {
    connection.params().setValue("Database", database);
    connection.params().setValue("User_Name", user);
    connection.params().setValue("Password", password);
}

void loginAsFixture(fd::TFDConnection& connection) {
    setLogin(connection, StandinFixture::service, StandinFixture::user, StandinFixture::password);
}

void createTable(fd::TFDConnection& connection) {
    fd::TFDQuery query(connection);
    query.sqlClear();
    query.sqlAdd(createStatement);
    query.execSQL();
}

void store(fd::TFDQuery& query, std::int32_t key, const QString& path) {
    query.sqlClear();
    query.setSqlText(storeStatement);
    query.paramByName("TS_NO").setAsInteger(key);
    query.paramByName("tsblob").loadFromFile(path.toStdString());
    query.execSQL();
    query.close();
}

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& content) {
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write the test file");
    return path;
}

QByteArray toQByteArray(const rtl::Bytes& bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

std::string osUser() {
    const passwd* pw = ::getpwuid(::geteuid());
    return pw ? pw->pw_name : "";
}

class CountingObserver : public fd::WaitCursorObserver {
public:
    explicit CountingObserver(const fd::TFDConnection& connection) : connection_(connection) {}
    void operationStarted() override {
        if (started++ == 0)
            connectedAtFirstStart = connection_.connected();
    }
    void operationEnded() override { ++ended; }
    int started = 0;
    int ended = 0;
    bool connectedAtFirstStart = true;

private:
    const fd::TFDConnection& connection_;
};

} // namespace

class SessionTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void connect_failures_are_reported_by_number_data();
    void connect_failures_are_reported_by_number();
    void wrong_password_message_is_the_prefix_and_the_clients_text();
    void user_and_password_may_come_from_the_database_text();
    void operating_system_authentication_without_user_and_password();
    void password_warning_does_not_fail_the_connect();
    void known_character_sets_connect_data();
    void known_character_sets_connect();
    void changing_a_parameter_ends_the_session_and_open_begins_a_new_one();
    void blob_round_trip_data();
    void blob_round_trip();
    void duplicate_key_fails_with_the_servers_error();
    void statement_on_a_closed_connection_opens_it_under_the_wait_cursor();
    void lost_session_fails_the_statement_and_leaves_the_query_closed();

private:
    std::unique_ptr<StandinFixture> standin_;
    ora::TFDPhysOracleDriverLink link_;
};

void SessionTest::initTestCase() {
    if (StandinFixture::libraryPath().empty())
        QSKIP("SELVANE_STANDIN_LIB is not set");
    link_.setVendorLib(StandinFixture::libraryPath());
}

void SessionTest::init() {
    standin_ = std::make_unique<StandinFixture>();
}

void SessionTest::cleanup() {
    fd::setWaitCursorObserver(nullptr);
    standin_.reset();
}

void SessionTest::connect_failures_are_reported_by_number_data() {
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("characterSet");
    QTest::addColumn<QString>("className");
    QTest::addColumn<int>("code");
    QTest::newRow("unknown service") << "nosuch" << StandinFixture::password << ""
                                     << "EOCINativeException" << 12154;
    QTest::newRow("wrong password") << StandinFixture::service << "wrong"
                                    << ""
                                    << "EOCINativeException" << 1017;
    QTest::newRow("locked account") << "locked" << StandinFixture::password << ""
                                    << "EOCINativeException" << 28000;
    QTest::newRow("unknown character set is never passed on as 0")
        << StandinFixture::service << StandinFixture::password << "NO_SUCH_SET"
        << "EFDException" << 317;
}

void SessionTest::connect_failures_are_reported_by_number() {
    QFETCH(QString, database);
    QFETCH(QString, password);
    QFETCH(QString, characterSet);
    QFETCH(QString, className);
    QFETCH(int, code);
    const std::string home = standin_->home().toStdString();
    standin::accounts::createService(home, "locked");
    standin::accounts::addAccount(home, "locked", StandinFixture::user, StandinFixture::password);
    standin::accounts::lockAccount(home, "locked", StandinFixture::user);

    fd::TFDConnection connection;
    setLogin(connection, database.toStdString(), StandinFixture::user, password.toStdString());
    connection.params().setValue("CharacterSet", characterSet.toStdString());
    try {
        connection.open();
        QFAIL("connected");
    } catch (const fd::EFDException& e) {
        QCOMPARE(QString(e.className()), className);
        QCOMPARE(e.errorCode(), code);
        QVERIFY2(e.message().rfind("[FireDAC][Phys][Ora]", 0) == 0, e.message().c_str());
    }
    QVERIFY(!connection.connected());
}

void SessionTest::wrong_password_message_is_the_prefix_and_the_clients_text() {
    fd::TFDConnection connection;
    setLogin(connection, StandinFixture::service, StandinFixture::user, "wrong");
    try {
        connection.open();
        QFAIL("connected");
    } catch (const fd::EOCINativeException& e) {
        const std::string expected = "[FireDAC][Phys][Ora] ORA-01017: ";
        QVERIFY2(e.message().rfind(expected, 0) == 0, e.message().c_str());
        QVERIFY2(e.message().back() != '\n', "trailing line feed trimmed");
        QVERIFY2(e.message().find("wrong") == std::string::npos, "no password in the message");
    }
}

void SessionTest::user_and_password_may_come_from_the_database_text() {
    fd::TFDConnection connection;
    connection.params().setValue("Database", std::string("system/") + StandinFixture::password +
                                                 "@" + StandinFixture::service);
    connection.open();
    QVERIFY(connection.connected());

    // User_Name takes precedence over the user written in Database.
    connection.params().setValue("User_Name", "nobody");
    QVERIFY_THROWS_EXCEPTION(fd::EOCINativeException, connection.open());
}

void SessionTest::operating_system_authentication_without_user_and_password() {
    const std::string user = osUser();
    if (user.empty())
        QSKIP("no name for the current user");
    standin::accounts::addAccount(standin_->home().toStdString(), StandinFixture::service, user, "",
                                  true);
    fd::TFDConnection connection;
    setLogin(connection, StandinFixture::service, "", "");
    connection.open();
    QVERIFY(connection.connected());
}

void SessionTest::password_warning_does_not_fail_the_connect() {
    standin::accounts::expireSoon(standin_->home().toStdString(), StandinFixture::service,
                                  StandinFixture::user, 5);
    fd::TFDConnection connection;
    loginAsFixture(connection);
    connection.open();
    QVERIFY(connection.connected());
}

void SessionTest::known_character_sets_connect_data() {
    QTest::addColumn<QString>("characterSet");
    QTest::newRow("client's own, empty") << "";
    QTest::newRow("client's own, named") << "<NLS_LANG>";
    QTest::newRow("AL32UTF8") << "AL32UTF8";
    QTest::newRow("name in lower case") << "utf8";
}

void SessionTest::known_character_sets_connect() {
    QFETCH(QString, characterSet);
    fd::TFDConnection connection;
    loginAsFixture(connection);
    connection.params().setValue("CharacterSet", characterSet.toStdString());
    connection.open();
    QVERIFY(connection.connected());
}

void SessionTest::changing_a_parameter_ends_the_session_and_open_begins_a_new_one() {
    fd::TFDConnection connection;
    loginAsFixture(connection);
    connection.open();
    const auto begun = StandinFixture::sessionsBegun();
    const auto open = StandinFixture::sessionsOpen();
    QVERIFY(open > 0);

    connection.params().setValue("Port", ""); // absent and empty: no change at all
    QVERIFY(connection.connected());

    connection.params().setValue("Server", "anything");
    QVERIFY(!connection.connected());
    QCOMPARE(StandinFixture::sessionsOpen(), open - 1); // the session really ended on the server
    connection.open();
    QVERIFY(connection.connected());
    QCOMPARE(StandinFixture::sessionsBegun(), begun + 1);

    connection.open(); // already open: nothing
    QCOMPARE(StandinFixture::sessionsBegun(), begun + 1);
}

void SessionTest::blob_round_trip_data() {
    QTest::addColumn<int>("size");
    QTest::newRow("empty file stores NULL") << 0;
    QTest::newRow("one byte") << 1;
    QTest::newRow("65536 bytes, past a 16-bit length") << 65536;
    QTest::newRow("70000 bytes") << 70000;
}

void SessionTest::blob_round_trip() {
    QFETCH(int, size);
    QByteArray content(size, '\0');
    for (int i = 0; i < size; ++i)
        content[i] = char((i * 7 + i / 251) & 0xff);
    QTemporaryDir dir;
    const QString path = writeFile(dir, "input.bin", content);

    fd::TFDConnection connection;
    loginAsFixture(connection);
    connection.open();
    createTable(connection);
    fd::TFDQuery query(connection);
    store(query, 7, path);

    query.sqlClear();
    query.setSqlText(fetchStatement);
    query.paramByName("ts_no").setAsInteger(7);
    query.open();
    QVERIFY(query.active());
    QVERIFY(!query.eof());
    QCOMPARE(query.fieldCount(), std::size_t(4));
    QCOMPARE(query.fieldByName("ts_no").asInteger(), 7);
    QVERIFY(query.fieldByName("ts_name").isNull());
    QCOMPARE(query.fieldByName("ts_qty").asInteger(), 0);
    const fd::TField& blob = query.fieldByName("tsblob");
    QCOMPARE(blob.isNull(), size == 0);
    QCOMPARE(toQByteArray(blob.asBytes()), content);
    query.next();
    QVERIFY(query.eof());
    query.close();
    QVERIFY(!query.active());
    query.close(); // closing a closed query is harmless
}

void SessionTest::duplicate_key_fails_with_the_servers_error() {
    QTemporaryDir dir;
    const QString first = writeFile(dir, "first.bin", "first");
    const QString second = writeFile(dir, "second.bin", "second");
    fd::TFDConnection connection;
    loginAsFixture(connection);
    createTable(connection);
    fd::TFDQuery query(connection);
    store(query, 1, first);
    try {
        store(query, 1, second);
        QFAIL("stored twice");
    } catch (const fd::EOCINativeException& e) {
        QCOMPARE(e.errorCode(), 1);
        QVERIFY2(e.message().rfind("[FireDAC][Phys][Ora] ORA-00001: ", 0) == 0,
                 e.message().c_str());
    }
    query.setSqlText(fetchStatement);
    query.paramByName("ts_no").setAsInteger(1);
    query.open();
    QCOMPARE(toQByteArray(query.fieldByName("tsblob").asBytes()), QByteArray("first"));
}

void SessionTest::statement_on_a_closed_connection_opens_it_under_the_wait_cursor() {
    fd::TFDConnection connection;
    loginAsFixture(connection);
    CountingObserver observer(connection);
    fd::setWaitCursorObserver(&observer);

    connection.open(); // a direct open is not a statement operation
    QCOMPARE(observer.started, 0);
    connection.close();

    createTable(connection);
    QVERIFY(connection.connected());
    QVERIFY(!observer.connectedAtFirstStart);
    QVERIFY(observer.started > 0);
    QCOMPARE(observer.ended, observer.started);

    // A failing statement still ends every operation it started.
    QVERIFY_THROWS_EXCEPTION(fd::EOCINativeException, createTable(connection));
    QCOMPARE(observer.ended, observer.started);
}

void SessionTest::lost_session_fails_the_statement_and_leaves_the_query_closed() {
    fd::TFDConnection connection;
    loginAsFixture(connection);
    createTable(connection);
    fd::TFDQuery query(connection);
    query.setSqlText(fetchStatement);
    query.paramByName("ts_no").setAsInteger(1);
    StandinFixture::loseSessions();
    try {
        query.open();
        QFAIL("opened on a lost session");
    } catch (const fd::EOCINativeException& e) {
        QVERIFY2(e.errorCode() == 3113 || e.errorCode() == 3114, e.message().c_str());
    }
    QVERIFY(!query.active());
    connection.close(); // ending a lost session must not fail
    QVERIFY(!connection.connected());
}

#include "SessionTest.moc"

int runSessionTest(int argc, char** argv) {
    SessionTest test;
    return QTest::qExec(&test, argc, argv);
}
