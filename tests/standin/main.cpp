// Contract tests of the stand-in client library, loaded with dlopen from
// $SELVANE_STANDIN_LIB and driven only through the OCI functions the driver
// resolves, against a service "xe" in a temporary stand-in home.
#include "OciClient.h"
#include "standin/Admin.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <atomic>
#include <thread>

#include <pwd.h>
#include <unistd.h>

namespace {

std::vector<unsigned char> pattern(std::size_t size, unsigned seed = 7) {
    std::vector<unsigned char> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<unsigned char>((i * seed) ^ (i >> 13));
    return bytes;
}

std::string osUser() {
    const passwd* pw = getpwuid(geteuid());
    return pw ? pw->pw_name : "";
}

} // namespace

class StandinTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void login_outcomes_data();
    void login_outcomes();
    void character_set_names_data();
    void character_set_names();
    void mismatched_character_set_pair_is_refused();
    void attribute_get_writes_exactly_the_attribute_width();
    void describe_reports_oracle_types();
    void statement_type_data();
    void statement_type();
    void iteration_count_rules();
    void blob_round_trip_data();
    void blob_round_trip();
    void null_blob_comes_back_with_null_indicator();
    void duplicate_key_names_the_constraint_and_keeps_the_first_row();
    void missing_and_existing_tables();
    void lobs_go_with_their_rows_and_tables();
    void lost_session_stores_nothing();
    void session_lost_during_a_store_leaves_all_or_nothing();
    void session_end_commits_open_work();
    void error_records_truncate_and_end();
    void invalid_handles_are_refused();
    void admin_command_reads_the_password_from_stdin_only();

private:
    OciLibrary oci_;
    QTemporaryDir home_;
    std::string homePath_;
};

void StandinTest::initTestCase() {
    const std::string problem = oci_.load();
    QVERIFY2(problem.empty(), problem.c_str());
    QVERIFY(home_.isValid());
    homePath_ = home_.path().toStdString();
    qputenv("SELVANE_STANDIN_HOME", home_.path().toUtf8());
    qunsetenv("TWO_TASK");
    qunsetenv("ORACLE_SID");
    standin::createService(homePath_, "xe");
    standin::addAccount(homePath_, "xe", "scott", "tiger");
    standin::addAccount(homePath_, "xe", "locked", "secret");
    standin::lockAccount(homePath_, "xe", "locked");
    standin::addAccount(homePath_, "xe", "ageing", "secret");
    standin::expireSoon(homePath_, "xe", "ageing", 5);
    standin::addAccount(homePath_, "xe", osUser(), "", true);
}

void StandinTest::init() {
    Connection c(oci_);
    QCOMPARE(c.open("xe", "scott", "tiger"), OCI_SUCCESS);
    c.run(dropTableSql); // fails harmlessly when there is none
    QCOMPARE(c.run(createTableSql), OCI_SUCCESS);
}

void StandinTest::login_outcomes_data() {
    QTest::addColumn<QString>("identifier");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("credentials");
    QTest::addColumn<QString>("twoTask");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("code");
    const int rdbms = OCI_CRED_RDBMS, ext = OCI_CRED_EXT;
    QTest::newRow("net service name") << "xe"
                                      << "scott"
                                      << "tiger" << rdbms << "" << 0 << 0;
    QTest::newRow("name in upper case, user in mixed case") << "XE"
                                                            << "Scott"
                                                            << "tiger" << rdbms << "" << 0 << 0;
    QTest::newRow("easy connect") << "localhost:1521/xe"
                                  << "scott"
                                  << "tiger" << rdbms << "" << 0 << 0;
    QTest::newRow("easy connect with slashes") << "//db.example:1521/xe"
                                               << "scott"
                                               << "tiger" << rdbms << "" << 0 << 0;
    QTest::newRow("empty identifier takes TWO_TASK") << ""
                                                     << "scott"
                                                     << "tiger" << rdbms << "xe" << 0 << 0;
    QTest::newRow("empty identifier without default") << ""
                                                      << "scott"
                                                      << "tiger" << rdbms << "" << -1 << 12162;
    QTest::newRow("unknown service") << "nosuch"
                                     << "scott"
                                     << "tiger" << rdbms << "" << -1 << 12154;
    QTest::newRow("unknown service by easy connect") << "localhost:1521/nosuch"
                                                     << "scott"
                                                     << "tiger" << rdbms << "" << -1 << 12154;
    QTest::newRow("wrong password") << "xe"
                                    << "scott"
                                    << "lion" << rdbms << "" << -1 << 1017;
    QTest::newRow("password is case-sensitive") << "xe"
                                                << "scott"
                                                << "TIGER" << rdbms << "" << -1 << 1017;
    QTest::newRow("unknown user") << "xe"
                                  << "nobody"
                                  << "tiger" << rdbms << "" << -1 << 1017;
    QTest::newRow("locked account") << "xe"
                                    << "locked"
                                    << "secret" << rdbms << "" << -1 << 28000;
    QTest::newRow("password about to expire") << "xe"
                                              << "ageing"
                                              << "secret" << rdbms << "" << 1 << 28002;
    QTest::newRow("operating-system login") << "xe"
                                            << ""
                                            << "" << ext << "" << 0 << 0;
    QTest::newRow("external account has no password")
        << "xe" << QString::fromStdString(osUser()) << "" << rdbms << "" << -1 << 1017;
}

void StandinTest::login_outcomes() {
    QFETCH(QString, identifier);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(int, credentials);
    QFETCH(QString, twoTask);
    QFETCH(int, status);
    QFETCH(int, code);
    if (!twoTask.isEmpty())
        qputenv("TWO_TASK", twoTask.toUtf8());
    Connection c(oci_);
    const sword rc = c.open(identifier.toStdString(), user.toStdString(), password.toStdString(),
                            static_cast<ub4>(credentials));
    qunsetenv("TWO_TASK");
    QCOMPARE(rc, status);
    QCOMPARE(c.code(), code);
    if (code != 0)
        QVERIFY2(c.message().rfind(QString::asprintf("ORA-%05d: ", code).toStdString(), 0) == 0,
                 c.message().c_str());
    if (code == 28002)
        QCOMPARE(c.message(), std::string("ORA-28002: the password will expire within 5 days\n"));
    if (rc != OCI_ERROR) { // logged in, warning or not: the session works
        QCOMPARE(oci_.OCIPing(c.svc, c.err, OCI_DEFAULT), OCI_SUCCESS);
        QCOMPARE(c.run("SELECT DUMMY FROM DUAL"), OCI_SUCCESS);
    }
}

void StandinTest::character_set_names_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("id");
    QTest::newRow("AL32UTF8") << "AL32UTF8" << 873;
    QTest::newRow("UTF8 in lower case") << "utf8" << 871;
    QTest::newRow("AL16UTF16") << "AL16UTF16" << 2000;
    QTest::newRow("US7ASCII") << "US7ASCII" << 1;
    QTest::newRow("WE8MSWIN1252") << "WE8MSWIN1252" << 178;
    QTest::newRow("unknown") << "NO_SUCH_SET" << 0;
    QTest::newRow("empty") << "" << 0;
}

void StandinTest::character_set_names() {
    QFETCH(QString, name);
    QFETCH(int, id);
    Connection c(oci_);
    const QByteArray bytes = name.toUtf8();
    QCOMPARE(
        int(oci_.OCINlsCharSetNameToId(c.env, reinterpret_cast<const OraText*>(bytes.constData()))),
        id);
    QCOMPARE(int(oci_.OCINlsCharSetNameToId(nullptr,
                                            reinterpret_cast<const OraText*>(bytes.constData()))),
             0);
    QCOMPARE(
        int(oci_.OCINlsCharSetNameToId(c.err, reinterpret_cast<const OraText*>(bytes.constData()))),
        0);
}

void StandinTest::mismatched_character_set_pair_is_refused() {
    OCIEnv* env = nullptr;
    QCOMPARE(oci_.OCIEnvNlsCreate(&env, OCI_DEFAULT, nullptr, nullptr, nullptr, nullptr, 0, nullptr,
                                  OCI_CHARSET_AL32UTF8, 0),
             OCI_ERROR);
    QVERIFY(env);
    sb4 code = 0;
    char text[OCI_ERROR_MAXMSG_SIZE2];
    QCOMPARE(oci_.OCIErrorGet(env, 1, nullptr, &code, reinterpret_cast<OraText*>(text), sizeof text,
                              OCI_HTYPE_ENV),
             OCI_SUCCESS);
    QCOMPARE(code, 24820);
    QCOMPARE(oci_.OCIHandleFree(env, OCI_HTYPE_ENV), OCI_SUCCESS);
}

void StandinTest::attribute_get_writes_exactly_the_attribute_width() {
    Connection c(oci_);
    QCOMPARE(c.open("xe", "scott", "tiger"), OCI_SUCCESS);
    OCIStmt* stmt = c.prepare(selectSql);
    unsigned wide = 0xFFFFFFFFu;
    QCOMPARE(oci_.OCIAttrGet(stmt, OCI_HTYPE_STMT, &wide, nullptr, OCI_ATTR_STMT_TYPE, c.err),
             OCI_SUCCESS);
    QCOMPARE(wide, 0xFFFF0001u); // a ub2, written low bytes first; the rest untouched
    int key = 1;
    OCIBind* b = nullptr;
    oci_.OCIBindByName(stmt, &b, c.err, reinterpret_cast<const OraText*>(":TS_NO"), 6, &key, 4,
                       SQLT_INT, nullptr, nullptr, nullptr, 0, nullptr, OCI_DEFAULT);
    QCOMPARE(c.execute(stmt, 0), OCI_SUCCESS);
    void* param = nullptr;
    QCOMPARE(oci_.OCIParamGet(stmt, OCI_HTYPE_STMT, c.err, &param, 3), OCI_SUCCESS);
    struct Case {
        ub4 attribute;
        ub4 handleType;
        unsigned expected;
    };
    const Case cases[] = {
        {OCI_ATTR_DATA_TYPE, OCI_DTYPE_PARAM, 0xFFFF0002u},    // ub2 NUMBER
        {OCI_ATTR_DATA_SIZE, OCI_HTYPE_DESCRIBE, 0xFFFF0016u}, // ub2 22, read as a describe handle
        {OCI_ATTR_PRECISION, OCI_DTYPE_PARAM, 0xFFFF000Eu},    // sb2 14
        {OCI_ATTR_SCALE, OCI_DTYPE_PARAM, 0xFFFFFF02u},        // sb1 2
        {OCI_ATTR_IS_NULL, OCI_DTYPE_PARAM, 0xFFFFFF01u},      // ub1 nullable
    };
    for (const Case& k : cases) {
        wide = 0xFFFFFFFFu;
        QCOMPARE(oci_.OCIAttrGet(param, k.handleType, &wide, nullptr, k.attribute, c.err),
                 OCI_SUCCESS);
        QCOMPARE(wide, k.expected);
    }
    QCOMPARE(oci_.OCIDescriptorFree(param, OCI_DTYPE_PARAM), OCI_SUCCESS);
    c.release(stmt);
}

void StandinTest::describe_reports_oracle_types() {
    Connection c(oci_);
    QCOMPARE(c.open("xe", "scott", "tiger"), OCI_SUCCESS);
    OCIStmt* stmt = c.prepare("select * from Test_Tbl");
    ub4 count = 0;
    QCOMPARE(c.execute(stmt, 1, 0x10), OCI_SUCCESS); // OCI_DESCRIBE_ONLY
    QCOMPARE(oci_.OCIAttrGet(stmt, OCI_HTYPE_STMT, &count, nullptr, OCI_ATTR_PARAM_COUNT, c.err),
             OCI_SUCCESS);
    QCOMPARE(count, 4u);
    QCOMPARE(c.execute(stmt, 0), OCI_SUCCESS);
    QCOMPARE(oci_.OCIAttrGet(stmt, OCI_HTYPE_STMT, &count, nullptr, OCI_ATTR_PARAM_COUNT, c.err),
             OCI_SUCCESS);
    QCOMPARE(count, 4u);
    const char* names[] = {"TS_NO", "TS_NAME", "TS_QTY", "TSBLOB"};
    const ub2 types[] = {SQLT_NUM, SQLT_CHR, SQLT_NUM, SQLT_BLOB};
    const ub2 sizes[] = {22, 60, 22, 4000};
    const sb2 precisions[] = {38, 0, 14, 0};
    const sb1 scales[] = {0, 0, 2, 0};
    const ub1 nullable[] = {0, 1, 1, 1};
    for (ub4 i = 0; i < count; ++i) {
        void* p = nullptr;
        QCOMPARE(oci_.OCIParamGet(stmt, OCI_HTYPE_STMT, c.err, &p, i + 1), OCI_SUCCESS);
        OraText* name = nullptr;
        ub4 length = 0;
        ub2 type = 0, size = 0;
        sb2 precision = 0;
        sb1 scale = 0;
        ub1 isNull = 9;
        oci_.OCIAttrGet(p, OCI_DTYPE_PARAM, &name, &length, OCI_ATTR_NAME, c.err);
        oci_.OCIAttrGet(p, OCI_DTYPE_PARAM, &type, nullptr, OCI_ATTR_DATA_TYPE, c.err);
        oci_.OCIAttrGet(p, OCI_DTYPE_PARAM, &size, nullptr, OCI_ATTR_DATA_SIZE, c.err);
        oci_.OCIAttrGet(p, OCI_DTYPE_PARAM, &precision, nullptr, OCI_ATTR_PRECISION, c.err);
        oci_.OCIAttrGet(p, OCI_DTYPE_PARAM, &scale, nullptr, OCI_ATTR_SCALE, c.err);
        oci_.OCIAttrGet(p, OCI_DTYPE_PARAM, &isNull, nullptr, OCI_ATTR_IS_NULL, c.err);
        QCOMPARE(std::string(reinterpret_cast<char*>(name), length), std::string(names[i]));
        QCOMPARE(type, types[i]);
        QCOMPARE(size, sizes[i]);
        QCOMPARE(precision, precisions[i]);
        QCOMPARE(scale, scales[i]);
        QCOMPARE(isNull, nullable[i]);
        oci_.OCIDescriptorFree(p, OCI_DTYPE_PARAM);
    }
    void* past = nullptr;
    QCOMPARE(oci_.OCIParamGet(stmt, OCI_HTYPE_STMT, c.err, &past, 5), OCI_ERROR);
    c.release(stmt);
}

void StandinTest::statement_type_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("type");
    QTest::newRow("fetch statement") << selectSql << 1;
    QTest::newRow("store statement with leading blank") << insertSql << 4;
    QTest::newRow("create statement") << createTableSql << 5;
    QTest::newRow("drop statement") << dropTableSql << 6;
    QTest::newRow("lower case after blank lines") << "\n\n  update t set a = 1" << 2;
    QTest::newRow("delete") << "DELETE FROM t" << 3;
    QTest::newRow("alter") << "alter table t add x int" << 7;
    QTest::newRow("begin block") << "BEGIN NULL; END;" << 8;
    QTest::newRow("declare block") << "declare x int; begin null; end;" << 9;
    QTest::newRow("after a comment") << "/* note */ select 1 from dual" << 1;
    QTest::newRow("not a statement") << "hello world" << 0;
}

void StandinTest::statement_type() {
    QFETCH(QString, sql);
    QFETCH(int, type);
    Connection c(oci_);
    QCOMPARE(c.open("xe", "scott", "tiger"), OCI_SUCCESS);
    OCIStmt* stmt = c.prepare(sql.toStdString());
    ub2 got = 0xFFFF;
    QCOMPARE(oci_.OCIAttrGet(stmt, OCI_HTYPE_STMT, &got, nullptr, OCI_ATTR_STMT_TYPE, c.err),
             OCI_SUCCESS);
    QCOMPARE(int(got), type);
    c.release(stmt);
}

void StandinTest::iteration_count_rules() {
    Connection c(oci_);
    QCOMPARE(c.open("xe", "scott", "tiger"), OCI_SUCCESS);
    const unsigned long before = oci_.executeCount();
    OCIStmt* insert = c.prepare("INSERT INTO test_tbl (ts_no) VALUES (1)");
    QCOMPARE(c.execute(insert, 0), OCI_ERROR);
    QCOMPARE(c.code(), 24333);
    c.release(insert);
    OCIStmt* select = c.prepare("SELECT ts_no FROM test_tbl");
    QCOMPARE(c.execute(select, 1), OCI_ERROR); // rows asked for before any define
    QCOMPARE(c.code(), 24374);
    QCOMPARE(c.execute(select, 0), OCI_SUCCESS);
    QCOMPARE(oci_.OCIStmtFetch2(select, c.err, 1, OCI_FETCH_NEXT, 0, OCI_DEFAULT), OCI_ERROR);
    c.release(select);
    QCOMPARE(oci_.executeCount() - before, 3ul);
    QCOMPARE(c.fetch(1).found, false); // the failed insert stored nothing
}

void StandinTest::blob_round_trip_data() {
    QTest::addColumn<qint64>("size");
    QTest::newRow("one byte") << qint64(1);
    QTest::newRow("largest ub2 length") << qint64(65535);
    QTest::newRow("one past the ub2 length") << qint64(65536);
    QTest::newRow("exactly one chunk") << qint64(4 << 20);
    QTest::newRow("several MiB across chunks") << qint64((9 << 20) + 12345);
    // Larger than one SQLite value may be; slow under the sanitizers, so on request only.
    if (qEnvironmentVariableIsSet("SELVANE_STANDIN_BIG_BLOB"))
        QTest::newRow("beyond SQLite's value limit") << qint64(1100000000);
}

void StandinTest::blob_round_trip() {
    QFETCH(qint64, size);
    const std::vector<unsigned char> bytes = pattern(static_cast<std::size_t>(size));
    Connection c(oci_);
    QCOMPARE(c.open("xe", "scott", "tiger"), OCI_SUCCESS);
    QCOMPARE(c.insert(7, &bytes), OCI_SUCCESS);
    const Connection::Row row = c.fetch(7);
    QVERIFY(row.found);
    QCOMPARE(row.key, std::string("7"));
    QCOMPARE(row.blobIndicator, sb2(0));
    QCOMPARE(row.blob.size(), bytes.size());
    QVERIFY(row.blob == bytes);
}

void StandinTest::null_blob_comes_back_with_null_indicator() {
    Connection c(oci_);
    QCOMPARE(c.open("xe", "scott", "tiger"), OCI_SUCCESS);
    const std::vector<unsigned char> empty;
    QCOMPARE(c.insert(1, nullptr), OCI_SUCCESS);
    QCOMPARE(c.insert(2, &empty), OCI_SUCCESS); // a zero-length value is NULL, as in Oracle
    for (int key : {1, 2}) {
        const Connection::Row row = c.fetch(key);
        QVERIFY(row.found);
        QCOMPARE(row.blobIndicator, sb2(-1));
    }
}

void StandinTest::duplicate_key_names_the_constraint_and_keeps_the_first_row() {
    const std::vector<unsigned char> first = pattern(70000, 3), second = pattern(5 << 20, 5);
    std::string firstMessage;
    for (int attempt = 0; attempt < 2; ++attempt) { // the name stays the same across sessions
        Connection c(oci_);
        QCOMPARE(c.open("xe", "scott", "tiger"), OCI_SUCCESS);
        if (attempt == 0)
            QCOMPARE(c.insert(5, &first), OCI_SUCCESS);
        QCOMPARE(c.insert(5, &second), OCI_ERROR);
        QCOMPARE(c.code(), 1);
        const QString message = QString::fromStdString(c.message());
        QVERIFY2(QRegularExpression(
                     "^ORA-00001: unique constraint \\(SCOTT\\.SYS_C\\d{7}\\) violated\n$")
                     .match(message)
                     .hasMatch(),
                 qPrintable(message));
        if (attempt == 0)
            firstMessage = c.message();
        QCOMPARE(c.message(), firstMessage);
        const Connection::Row row = c.fetch(5);
        QVERIFY(row.found);
        QVERIFY(row.blob == first);
    }
}

void StandinTest::missing_and_existing_tables() {
    Connection c(oci_);
    QCOMPARE(c.open("xe", "scott", "tiger"), OCI_SUCCESS);
    QCOMPARE(c.run(createTableSql), OCI_ERROR);
    QCOMPARE(c.code(), 955);
    QCOMPARE(c.message(), std::string("ORA-00955: name is already used by an existing object\n"));
    QCOMPARE(c.run(dropTableSql), OCI_SUCCESS);
    QCOMPARE(c.run(dropTableSql), OCI_ERROR);
    QCOMPARE(c.message(), std::string("ORA-00942: table or view does not exist\n"));
    const std::vector<unsigned char> bytes = pattern(100);
    QCOMPARE(c.insert(1, &bytes), OCI_ERROR);
    QCOMPARE(c.code(), 942);
    QCOMPARE(c.run(selectSql), OCI_ERROR);
    QCOMPARE(c.code(), 942);
    QCOMPARE(c.run("SELEC * FROM test_tbl"), OCI_ERROR);
    QCOMPARE(c.code(), 900);
}

void StandinTest::lobs_go_with_their_rows_and_tables() {
    {
        Connection c(oci_);
        QCOMPARE(c.open("xe", "scott", "tiger"), OCI_SUCCESS);
        const std::vector<unsigned char> bytes = pattern(6 << 20);
        QCOMPARE(c.insert(1, &bytes), OCI_SUCCESS);
        QCOMPARE(c.insert(2, &bytes), OCI_SUCCESS);
        QCOMPARE(c.run("DELETE FROM test_tbl WHERE ts_no = 2"), OCI_SUCCESS);
        // Replacing a BLOB by UPDATE stores the new bytes in place of the old ones.
        const std::vector<unsigned char> replacement = pattern(5 << 20, 11);
        OCIStmt* update = c.prepare("UPDATE test_tbl SET tsblob = :b WHERE ts_no = 1");
        OCIBind* b = nullptr;
        oci_.OCIBindByName(update, &b, c.err, reinterpret_cast<const OraText*>("B"), 1,
                           const_cast<unsigned char*>(replacement.data()),
                           static_cast<sb4>(replacement.size()), SQLT_LBI, nullptr, nullptr,
                           nullptr, 0, nullptr, OCI_DEFAULT);
        QCOMPARE(c.execute(update, 1, OCI_COMMIT_ON_SUCCESS), OCI_SUCCESS);
        ub4 rows = 0;
        oci_.OCIAttrGet(update, OCI_HTYPE_STMT, &rows, nullptr, OCI_ATTR_ROW_COUNT, c.err);
        QCOMPARE(rows, 1u);
        c.release(update);
        QVERIFY(c.fetch(1).blob == replacement);
        QCOMPARE(c.run(dropTableSql), OCI_SUCCESS);
        QCOMPARE(c.run(createTableSql), OCI_SUCCESS);
        QCOMPARE(c.fetch(1).found, false);
    }
    sqlite3* db = nullptr;
    QCOMPARE(
        sqlite3_open_v2((homePath_ + "/XE/SCOTT.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr),
        SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    QCOMPARE(sqlite3_prepare_v2(db,
                                "SELECT (SELECT count(*) FROM selvane_lob_chunk) + "
                                "(SELECT count(*) FROM selvane_lob)",
                                -1, &s, nullptr),
             SQLITE_OK);
    QCOMPARE(sqlite3_step(s), SQLITE_ROW);
    QCOMPARE(sqlite3_column_int(s, 0), 0);
    sqlite3_finalize(s);
    sqlite3_close(db);
}

void StandinTest::lost_session_stores_nothing() {
    const std::vector<unsigned char> bytes = pattern(5 << 20);
    const unsigned long begun = oci_.sessionsBegun(), open = oci_.sessionsOpen();
    {
        Connection c(oci_);
        QCOMPARE(c.open("xe", "scott", "tiger"), OCI_SUCCESS);
        QCOMPARE(oci_.sessionsBegun(), begun + 1);
        QCOMPARE(oci_.sessionsOpen(), open + 1);
        QCOMPARE(c.insert(1, &bytes, OCI_DEFAULT), OCI_SUCCESS); // not committed yet
        oci_.loseSessions();
        ub4 status = 7;
        QCOMPARE(oci_.OCIAttrGet(c.srv, OCI_HTYPE_SERVER, &status, nullptr, OCI_ATTR_SERVER_STATUS,
                                 c.err),
                 OCI_SUCCESS);
        QCOMPARE(status, 0u);
        QCOMPARE(c.insert(2, &bytes), OCI_ERROR);
        QCOMPARE(c.code(), 3113);
        QCOMPARE(oci_.OCIPing(c.svc, c.err, OCI_DEFAULT), OCI_ERROR);
        QCOMPARE(c.run("COMMIT"), OCI_ERROR);
        QCOMPARE(c.code(), 3114);
    }
    QCOMPARE(oci_.sessionsOpen(), open);
    Connection c(oci_);
    QCOMPARE(c.open("xe", "scott", "tiger"), OCI_SUCCESS);
    QCOMPARE(c.fetch(1).found, false);
    QCOMPARE(c.fetch(2).found, false);
}

void StandinTest::session_lost_during_a_store_leaves_all_or_nothing() {
    const std::vector<unsigned char> bytes = pattern(48 << 20);
    sword rc = OCI_SUCCESS;
    {
        Connection c(oci_);
        QCOMPARE(c.open("xe", "scott", "tiger"), OCI_SUCCESS);
        const unsigned long before = oci_.executeCount();
        std::thread breaker([&] {
            while (oci_.executeCount() == before) // the store has started
                std::this_thread::yield();
            oci_.loseSessions();
        });
        rc = c.insert(9, &bytes);
        breaker.join();
        if (rc == OCI_ERROR)
            QCOMPARE(c.code(), 3113);
        qInfo(rc == OCI_ERROR ? "the loss hit the store" : "the loss came after the commit");
    }
    Connection c(oci_);
    QCOMPARE(c.open("xe", "scott", "tiger"), OCI_SUCCESS);
    const Connection::Row row = c.fetch(9);
    QCOMPARE(row.found, rc == OCI_SUCCESS);
    if (row.found)
        QVERIFY(row.blob == bytes);
}

void StandinTest::session_end_commits_open_work() {
    const std::vector<unsigned char> bytes = pattern(1000);
    {
        Connection c(oci_);
        QCOMPARE(c.open("xe", "scott", "tiger"), OCI_SUCCESS);
        QCOMPARE(c.insert(1, &bytes, OCI_DEFAULT), OCI_SUCCESS);
        QCOMPARE(oci_.OCISessionEnd(c.svc, c.err, c.ses, OCI_DEFAULT), OCI_SUCCESS);
        QCOMPARE(c.insert(2, &bytes, OCI_DEFAULT), OCI_ERROR);
        QCOMPARE(c.code(), 1012);
    }
    {
        Connection c(oci_); // freed without ending the session: the work is rolled back
        QCOMPARE(c.open("xe", "scott", "tiger"), OCI_SUCCESS);
        QCOMPARE(c.insert(3, &bytes, OCI_DEFAULT), OCI_SUCCESS);
    }
    Connection c(oci_);
    QCOMPARE(c.open("xe", "scott", "tiger"), OCI_SUCCESS);
    QVERIFY(c.fetch(1).blob == bytes);
    QCOMPARE(c.fetch(3).found, false);
}

void StandinTest::error_records_truncate_and_end() {
    Connection c(oci_);
    QCOMPARE(c.open("xe", "scott", "wrong"), OCI_ERROR);
    char small[12];
    std::memset(small, 'x', sizeof small);
    sb4 code = 0;
    QCOMPARE(oci_.OCIErrorGet(c.err, 1, nullptr, &code, reinterpret_cast<OraText*>(small),
                              sizeof small, OCI_HTYPE_ERROR),
             OCI_ERROR);
    QCOMPARE(code, 1017);
    QCOMPARE(std::string(small), std::string("ORA-01017: "));
    char text[OCI_ERROR_MAXMSG_SIZE2];
    QCOMPARE(oci_.OCIErrorGet(c.err, 2, nullptr, &code, reinterpret_cast<OraText*>(text),
                              sizeof text, OCI_HTYPE_ERROR),
             OCI_NO_DATA);
    QCOMPARE(oci_.OCIErrorGet(c.err, 1, nullptr, &code, reinterpret_cast<OraText*>(text),
                              sizeof text, OCI_HTYPE_ENV),
             OCI_INVALID_HANDLE);
}

void StandinTest::invalid_handles_are_refused() {
    Connection c(oci_);
    QCOMPARE(oci_.OCIServerAttach(nullptr, c.err, reinterpret_cast<const OraText*>("xe"), 2, 0),
             OCI_INVALID_HANDLE);
    QCOMPARE(oci_.OCIServerAttach(reinterpret_cast<OCIServer*>(c.svc), c.err,
                                  reinterpret_cast<const OraText*>("xe"), 2, 0),
             OCI_INVALID_HANDLE);
    QCOMPARE(oci_.OCIHandleFree(c.err, OCI_HTYPE_SERVER), OCI_INVALID_HANDLE);
    void* h = nullptr;
    QCOMPARE(oci_.OCIHandleAlloc(c.err, &h, OCI_HTYPE_STMT, 0, nullptr), OCI_INVALID_HANDLE);
    QCOMPARE(oci_.OCIStmtExecute(c.svc, nullptr, c.err, 1, 0, nullptr, nullptr, 0),
             OCI_INVALID_HANDLE);
    sword major = 0, update = 0, revision = 0, increment = 0, ext = 0;
    oci_.OCIClientVersion(&major, &update, &revision, &increment, &ext);
    QVERIFY(major >= 19);
}

void StandinTest::admin_command_reads_the_password_from_stdin_only() {
    auto admin = [&](const QStringList& args, const QByteArray& input, QByteArray* output) {
        QProcess p;
        p.start(QStringLiteral(STANDIN_ADMIN), args);
        p.write(input);
        p.closeWriteChannel();
        p.waitForFinished(60000);
        *output = p.readAllStandardOutput() + p.readAllStandardError();
        return p.exitCode();
    };
    QByteArray out;
    QCOMPARE(admin({"add-account", "xe", "wanda"}, "fish-42\n", &out), 0);
    QVERIFY(!out.contains("fish-42"));
    QCOMPARE(admin({"add-account", "xe", "WANDA"}, "other\n", &out), 1);
    QCOMPARE(out.count('\n'), 1);
    QVERIFY(out.contains("exists"));
    QCOMPARE(admin({"create-service", "xe"}, "", &out), 1);
    QVERIFY(admin({"add-account", "xe", "x", "pw"}, "", &out) !=
            0); // no password on the command line
    Connection c(oci_);
    QCOMPARE(c.open("xe", "wanda", "fish-42"), OCI_SUCCESS);
}

QTEST_GUILESS_MAIN(StandinTest)
#include "main.moc"
