// Stand-in contract cases for the SQL it accepts: what Oracle refuses is
// refused with Oracle's error and runs nothing, what Oracle runs runs, and
// stored values take their column's declared type, from literals and binds.
#include "StandinTest.h"
#include "standin/common/Errors.h"
#include "standin/sql/ColumnTypes.h"

#include <QTest>

namespace {

// The first column of the first row as text ("<null>" for NULL), or the error.
struct Scalar {
    sword status;
    std::string text;
};
Scalar scalar(OciLibrary& oci, Connection& c, const std::string& sql) {
    OCIStmt* stmt = c.prepare(sql);
    Scalar out{c.execute(stmt, 0), {}};
    if (out.status == OCI_SUCCESS) {
        char text[256] = {};
        sb2 indicator = 0;
        OCIDefine* d = nullptr;
        oci.OCIDefineByPos(stmt, &d, c.err, 1, text, sizeof text, SQLT_STR, &indicator, nullptr,
                           nullptr, OCI_DEFAULT);
        out.status = oci.OCIStmtFetch2(stmt, c.err, 1, OCI_FETCH_NEXT, 0, OCI_DEFAULT);
        out.text = indicator == -1 ? "<null>" : text;
    }
    c.release(stmt);
    return out;
}

// Executes `sql` with `text` bound as a string to :v (NULL when `null`).
sword runWithText(OciLibrary& oci, Connection& c, const std::string& sql, const std::string& text,
                  bool null = false) {
    OCIStmt* stmt = c.prepare(sql);
    OCIBind* b = nullptr;
    sb2 indicator = null ? -1 : 0;
    oci.OCIBindByName(stmt, &b, c.err, reinterpret_cast<const OraText*>(":v"), 2,
                      const_cast<char*>(text.c_str()), static_cast<sb4>(text.size() + 1), SQLT_STR,
                      &indicator, nullptr, nullptr, 0, nullptr, OCI_DEFAULT);
    const sword rc = c.execute(stmt, 1, OCI_COMMIT_ON_SUCCESS);
    c.release(stmt);
    return rc;
}

std::string oraText(int code, const std::string& message) {
    return standin::common::OraError(code, message).text();
}

} // namespace

void StandinTest::refused_statements_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message"); // checked when given
    const auto row = [](const char* name, const char* sql, int code, const char* message = "") {
        QTest::newRow(name) << QString::fromUtf8(sql) << code << QString::fromUtf8(message);
    };
    row("two statements", "CREATE TABLE X (A INTEGER); DROP TABLE TEST_TBL", 911,
        "ORA-00911: invalid character\n");
    row("terminating semicolon", "SELECT * FROM test_tbl;", 911);
    row("LIMIT after the table", "SELECT * FROM test_tbl LIMIT 1", 933,
        "ORA-00933: SQL command not properly ended\n");
    row("LIMIT after the condition", "SELECT * FROM test_tbl WHERE ts_no = 1 LIMIT 1", 933);
    row("AS before a table alias", "SELECT * FROM test_tbl AS t", 933);
    row("question-mark parameter", "SELECT * FROM test_tbl WHERE ts_no = ?", 911);
    row("a function", "SELECT typeof(ts_no) FROM test_tbl", 3001,
        "ORA-03001: unimplemented feature\n");
    row("unknown column", "SELECT ts_nope FROM test_tbl", 904,
        "ORA-00904: \"TS_NOPE\": invalid identifier\n");
    row("double quotes name, never a string", "SELECT \"abc\" FROM dual", 904);
    row("no FROM", "SELECT ts_no", 923);
    row("comparison as a value", "SELECT ts_no = 1 FROM test_tbl", 923);
    row("value as a condition", "SELECT * FROM test_tbl WHERE ts_no", 920);
    row("unterminated string", "SELECT 'abc FROM dual", 1756);
    // The own tables' names hold a double quote, which ends a quoted name: the text names
    // the table "selvane", and the rest is not SQL.
    row("own LOB table, spelt as SQLite does", "SELECT * FROM \"selvane\"\"lob\"", 942);
    row("own constraint table dropped", "DROP TABLE \"selvane\"\"constraint\"", 942);
    row("own table written", "INSERT INTO \"selvane\"\"lob\" (id) VALUES (1)", 942);
    row("SQLite's catalog", "SELECT * FROM sqlite_master", 942);
    row("quoted lower-case name", "SELECT * FROM \"test_tbl\"", 942);
    row("another schema", "SELECT * FROM other.test_tbl", 3001);
    row("IF NOT EXISTS", "CREATE TABLE IF NOT EXISTS t2 (a INTEGER)", 922);
    row("SQLite type", "CREATE TABLE t2 (a TEXT)", 902);
    row("VARCHAR2 without length", "CREATE TABLE t2 (a VARCHAR2)", 906);
    row("VARCHAR2 too long", "CREATE TABLE t2 (a VARCHAR2(4001))", 910);
    row("table options", "CREATE TABLE t2 (a INTEGER) WITHOUT ROWID", 922);
    row("INSERT OR REPLACE", "INSERT OR REPLACE INTO test_tbl (ts_no) VALUES (1)", 925);
    row("too many values", "INSERT INTO test_tbl (ts_no) VALUES (1, 2)", 913);
    row("not enough values", "INSERT INTO test_tbl (ts_no, ts_name) VALUES (1)", 947);
    row("PL/SQL block", "BEGIN NULL; END;", 3001);
    row("ORDER BY a BLOB", "SELECT * FROM test_tbl ORDER BY tsblob", 932,
        "ORA-00932: inconsistent datatypes: expected - got BLOB\n");
    row("a BLOB in a condition", "SELECT * FROM test_tbl WHERE tsblob = 'A'", 932);
    row("UPDATE", "UPDATE test_tbl SET ts_name = 'a'", 3001);
    row("internal placeholder spelling", "INSERT INTO test_tbl (ts_no) VALUES (@1)", 911);
    row("number into a BLOB", "INSERT INTO test_tbl (ts_no, tsblob) VALUES (1, 5)", 932);
    row("NULL into the key", "INSERT INTO test_tbl (ts_no) VALUES (NULL)", 1400,
        "ORA-01400: cannot insert NULL into (\"SCOTT\".\"TEST_TBL\".\"TS_NO\")\n");
    row("key left out", "INSERT INTO test_tbl (ts_name) VALUES ('x')", 1400,
        "ORA-01400: cannot insert NULL into (\"SCOTT\".\"TEST_TBL\".\"TS_NO\")\n");
    row("empty string is NULL", "INSERT INTO test_tbl (ts_no) VALUES ('')", 1400);
}

void StandinTest::refused_statements() {
    QFETCH(QString, sql);
    QFETCH(int, code);
    QFETCH(QString, message);
    Connection& c = scott();
    QCOMPARE(c.run(sql.toStdString()), OCI_ERROR);
    QCOMPARE(c.code(), code);
    if (!message.isEmpty())
        QCOMPARE(QString::fromStdString(c.message()), message);
    // Nothing of a refused text ran: the test table is there, empty, and X is not.
    QCOMPARE(scalar(oci_, c, "SELECT count(*) FROM test_tbl").text, std::string("0"));
    QCOMPARE(c.run("SELECT * FROM x"), OCI_ERROR);
    QCOMPARE(c.code(), 942);
}

void StandinTest::accepted_statements_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("result"); // the first column of a query's first row
    const auto row = [](const char* name, const char* sql, const char* result = "") {
        QTest::newRow(name) << QString::fromUtf8(sql) << QString::fromUtf8(result);
    };
    row("count by key", "SELECT COUNT(*) FROM test_tbl WHERE ts_no = 1", "1");
    row("a column alias", "SELECT ts_qty q FROM test_tbl WHERE ts_no = 1", "0");
    row("comments and DUAL", "/* who */ SELECT dummy FROM dual -- me", "X");
    row("delete without FROM", "DELETE test_tbl WHERE ts_no = 9");
    row("insert of every column with an empty BLOB",
        "INSERT INTO test_tbl VALUES (7, 'seven', 1.5, EMPTY_BLOB())");
    row("lower-case table",
        "create table t2 (a number(5,2) default 1 primary key, b varchar2(10 char))");
}

void StandinTest::accepted_statements() {
    QFETCH(QString, sql);
    QFETCH(QString, result);
    Connection& c = scott();
    QCOMPARE(c.insert(1, nullptr), OCI_SUCCESS);
    if (result.isEmpty()) {
        QVERIFY2(c.run(sql.toStdString()) == OCI_SUCCESS, c.message().c_str());
    } else {
        const Scalar got = scalar(oci_, c, sql.toStdString());
        QVERIFY2(got.status == OCI_SUCCESS, c.message().c_str());
        QCOMPARE(QString::fromStdString(got.text), result);
    }
    c.run("DROP TABLE t2");
}

void StandinTest::empty_blob_is_empty_not_null() {
    Connection& c = scott();
    QCOMPARE(c.run("INSERT INTO test_tbl (ts_no, tsblob) VALUES (3, EMPTY_BLOB())"), OCI_SUCCESS);
    const Connection::Row row = c.fetch(3);
    QVERIFY(row.found);
    QCOMPARE(row.blobIndicator, sb2(0));
    QVERIFY(row.blob.empty());
}

void StandinTest::text_bound_to_a_blob_spells_it_in_hexadecimal() {
    Connection& c = scott();
    const std::string insert = "INSERT INTO test_tbl (ts_no, tsblob) VALUES (1, :v)";
    QCOMPARE(runWithText(oci_, c, insert, "0aBc"), OCI_SUCCESS);
    QVERIFY(c.fetch(1).blob == std::vector<unsigned char>({0x0A, 0xBC}));
    QCOMPARE(runWithText(oci_, c, insert, "0g"), OCI_ERROR);
    QCOMPARE(c.message(), oraText(1465, "invalid hex number"));
    // A number bound there would read as some LOB's id: refused.
    OCIStmt* stmt = c.prepare(insert);
    OCIBind* b = nullptr;
    int id = 1;
    oci_.OCIBindByName(stmt, &b, c.err, reinterpret_cast<const OraText*>(":v"), 2, &id, sizeof id,
                       SQLT_INT, nullptr, nullptr, nullptr, 0, nullptr, OCI_DEFAULT);
    QCOMPARE(c.execute(stmt, 1, OCI_COMMIT_ON_SUCCESS), OCI_ERROR);
    QCOMPARE(c.message(), oraText(932, "inconsistent datatypes: expected BLOB got NUMBER"));
    c.release(stmt);
}

// The stand-in's EMPTY_BLOB() slots are spelled so that no client text can name
// them; a client's placeholder of the old internal spelling is just a placeholder.
void StandinTest::placeholder_named_like_an_internal_one_is_the_clients() {
    Connection& c = scott();
    const std::string name = ":selvane_empty_lob_1";
    OCIStmt* insert =
        c.prepare("INSERT INTO test_tbl (ts_no, tsblob) VALUES (" + name + ", EMPTY_BLOB())");
    OCIBind* b = nullptr;
    int key = 4;
    oci_.OCIBindByName(insert, &b, c.err, reinterpret_cast<const OraText*>(name.data()),
                       static_cast<sb4>(name.size()), &key, sizeof key, SQLT_INT, nullptr, nullptr,
                       nullptr, 0, nullptr, OCI_DEFAULT);
    QVERIFY2(c.execute(insert, 1, OCI_COMMIT_ON_SUCCESS) == OCI_SUCCESS, c.message().c_str());
    c.release(insert);
    const Connection::Row row = c.fetch(4);
    QVERIFY(row.found);
    QCOMPARE(row.blobIndicator, sb2(0));
    QVERIFY(row.blob.empty());
    // Left unbound in a query, it is an unbound placeholder like any other.
    QCOMPARE(scalar(oci_, c, "SELECT ts_no FROM test_tbl WHERE ts_no = " + name).status, OCI_ERROR);
    QCOMPARE(c.code(), 1008);
}

void StandinTest::parse_error_offset_points_at_the_fault_data() {
    QTest::addColumn<QByteArray>("sql");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("offset");
    QTest::newRow("unknown column") << QByteArray("SELECT ts_nope FROM test_tbl") << 904 << 7;
    QTest::newRow("missing table") << QByteArray("SELECT * FROM no_such") << 942 << 14;
    QTest::newRow("NUL in a literal")
        << QByteArray("INSERT INTO test_tbl (ts_no, ts_name) VALUES (1, 'a\0b')", 55) << 911 << 51;
    QTest::newRow("ran: no parse error") << QByteArray("SELECT dummy FROM dual") << 0 << 0;
    QTest::newRow("execution error: no parse error")
        << QByteArray("INSERT INTO test_tbl (ts_name) VALUES ('x')") << 1400 << 0;
}

void StandinTest::parse_error_offset_points_at_the_fault() {
    QFETCH(QByteArray, sql);
    QFETCH(int, code);
    QFETCH(int, offset);
    Connection& c = scott();
    OCIStmt* stmt = c.prepare(sql.toStdString());
    ub2 type = 0;
    oci_.OCIAttrGet(stmt, OCI_HTYPE_STMT, &type, nullptr, OCI_ATTR_STMT_TYPE, c.err);
    const sword rc = c.execute(stmt, type == OCI_STMT_SELECT ? 0 : 1, OCI_COMMIT_ON_SUCCESS);
    QCOMPARE(rc, code ? OCI_ERROR : OCI_SUCCESS);
    QCOMPARE(int(c.code()), code);
    ub2 got = 0xABCD;
    QCOMPARE(
        oci_.OCIAttrGet(stmt, OCI_HTYPE_STMT, &got, nullptr, OCI_ATTR_PARSE_ERROR_OFFSET, c.err),
        OCI_SUCCESS);
    QCOMPARE(int(got), offset);
    c.release(stmt);
    QCOMPARE(scalar(oci_, c, "SELECT count(*) FROM test_tbl").text, std::string("0"));
}

// The reader's nesting limit: SQL 20,000 parentheses deep is refused, the process and
// the session live on.
void StandinTest::deep_nesting_is_refused_and_the_session_lives_on() {
    Connection& c = scott();
    const std::string deep =
        "SELECT " + std::string(20000, '(') + "1" + std::string(20000, ')') + " FROM dual";
    QCOMPARE(scalar(oci_, c, deep).status, OCI_ERROR);
    QCOMPARE(c.message(), oraText(3095, "expression level is too deep, maximum 255"));
    QCOMPARE(scalar(oci_, c, "SELECT dummy FROM dual").text, std::string("X"));
}

void StandinTest::stored_values_take_the_column_type_data() {
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("value");  // the text, as a string literal and as a bind
    QTest::addColumn<QString>("stored"); // read back as text, or "ORA-nnnnn: ..." refused
    const QString qty = "TS_QTY", key = "TS_NO", name = "TS_NAME";
    QTest::newRow("NUMBER(14,2) rounds half up at 2") << qty << "1.005"
                                                      << "1.01";
    QTest::newRow("NUMBER(14,2) rounds away from zero") << qty << "-2.345"
                                                        << "-2.35";
    QTest::newRow("NUMBER(14,2) with blanks and exponent") << qty << " 1.5e2 "
                                                           << "150";
    QTest::newRow("NUMBER(14,2) largest") << qty << "999999999999.994"
                                          << "999999999999.99";
    QTest::newRow("NUMBER(14,2) rounds past its precision")
        << qty << "999999999999.995"
        << "ORA-01438: value larger than specified precision allowed for this column\n";
    QTest::newRow("NUMBER(14,2) 13 digits")
        << qty << "1234567890123"
        << "ORA-01438: value larger than specified precision allowed for this column\n";
    QTest::newRow("NUMBER(14,2) not a number") << qty << "abc"
                                               << "ORA-01722: invalid number\n";
    QTest::newRow("INTEGER rounds") << key << "2.5"
                                    << "3";
    QTest::newRow("INTEGER rounds negative") << key << "-2.5"
                                             << "-3";
    QTest::newRow("INTEGER not a number") << key << "1x"
                                          << "ORA-01722: invalid number\n";
    QTest::newRow("VARCHAR2(60) full") << name << QString(60, 'a') << QString(60, 'a');
    QTest::newRow("VARCHAR2(60) one over")
        << name << QString(61, 'a')
        << "ORA-12899: value too large for column \"SCOTT\".\"TEST_TBL\".\"TS_NAME\" "
           "(actual: 61, maximum: 60)\n";
    QTest::newRow("VARCHAR2(60) counts bytes")
        << name << QString(30, QChar(0x3042))
        << "ORA-12899: value too large for column \"SCOTT\".\"TEST_TBL\".\"TS_NAME\" "
           "(actual: 90, maximum: 60)\n";
}

void StandinTest::stored_values_take_the_column_type() {
    QFETCH(QString, column);
    QFETCH(QString, value);
    QFETCH(QString, stored);
    Connection& c = scott();
    const std::string col = column.toStdString(), text = value.toStdString();
    const std::string target = col == "TS_NO" ? "(ts_no)" : "(ts_no, " + col + ")";
    const std::string prefix = col == "TS_NO" ? "" : "1, ";
    for (const bool bound : {false, true}) {
        const std::string sql = "INSERT INTO test_tbl " + target + " VALUES (" + prefix +
                                (bound ? ":v" : "'" + text + "'") + ")";
        const sword rc = bound ? runWithText(oci_, c, sql, text) : c.run(sql);
        if (stored.startsWith("ORA-")) {
            QCOMPARE(rc, OCI_ERROR);
            QCOMPARE(QString::fromStdString(c.message()), stored);
            continue;
        }
        QVERIFY2(rc == OCI_SUCCESS, c.message().c_str());
        QCOMPARE(QString::fromStdString(scalar(oci_, c, "SELECT " + col + " FROM test_tbl").text),
                 stored);
        QCOMPARE(c.run("DELETE FROM test_tbl"), OCI_SUCCESS);
    }
}

void StandinTest::null_into_not_null_column_names_it_for_binds_too() {
    Connection& c = scott();
    QCOMPARE(runWithText(oci_, c, "INSERT INTO test_tbl (ts_no) VALUES (:v)", "", true), OCI_ERROR);
    QCOMPARE(c.message(),
             oraText(1400, "cannot insert NULL into (\"SCOTT\".\"TEST_TBL\".\"TS_NO\")"));
}

void StandinTest::numbers_round_as_oracle_does_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("precision");
    QTest::addColumn<int>("scale");
    QTest::addColumn<QString>("rounded"); // or the error code
    QTest::newRow("carry through nines") << "9.995" << 5 << 2 << "10";
    QTest::newRow("below half a unit") << "0.004" << 5 << 2 << "0";
    QTest::newRow("half a unit") << "0.005" << 5 << 2 << ".01";
    QTest::newRow("negative scale") << "1250" << 5 << -2 << "1300";
    QTest::newRow("unconstrained keeps digits") << "-000123.4500" << 0 << 0 << "-123.45";
    QTest::newRow("exponent") << "1.5E-3" << 0 << 0 << ".0015";
    QTest::newRow("lone sign") << "-" << 0 << 0 << "1722";
    QTest::newRow("two points") << "1.2.3" << 0 << 0 << "1722";
    QTest::newRow("inner blank") << "1 2" << 0 << 0 << "1722";
    QTest::newRow("precision exceeded by rounding") << "99.5" << 2 << 0 << "1438";
}

void StandinTest::numbers_round_as_oracle_does() {
    QFETCH(QString, text);
    QFETCH(int, precision);
    QFETCH(int, scale);
    QFETCH(QString, rounded);
    QString got;
    try {
        got =
            QString::fromStdString(standin::sql::roundNumber(text.toStdString(), precision, scale));
    } catch (const standin::common::OraError& e) {
        got = QString::number(e.code());
    }
    QCOMPARE(got, rounded);
}
