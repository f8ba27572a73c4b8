// Contract cases for the SQL the stand-in runs: every statement form it
// accepts is a row of accepted_forms (through the driver, as the program sends
// SQL), and the refusals it claims of the server are rows too, with the
// parse-error offset read by the client calls themselves
// (docs/oracle-client.md §15).
#include "ContractTest.h"

#include "dataaccess/FDErrors.h"
#include "dataaccess/TFDQuery.h"
#include "dataaccess/TField.h"

#include <QScopeGuard>
#include <QTest>

namespace {

const char* const formsTable =
    "CREATE TABLE SELVANE_FORMS_TBL (TS_NO NUMBER(9) CONSTRAINT SELVANE_FORMS_PK PRIMARY KEY, "
    "TS_NAME VARCHAR2(10) NULL, TS_QTY NUMBER(14,2) DEFAULT 0 NOT NULL, TS_ANY NUMBER, "
    "TS_CODE VARCHAR2(3 CHAR), TSBLOB BLOB)";

void acceptedForms() {
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("check");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("expected");
    const auto row = [](const char* name, const char* statement, const char* check,
                        const char* field, const char* expected) {
        QTest::newRow(name) << QString::fromUtf8(statement) << QString::fromUtf8(check)
                            << QString::fromUtf8(field) << QString::fromUtf8(expected);
    };
    // Every row starts from the one row INSERT INTO .. (ts_no, ts_name) VALUES (1, 'one').
    const char* const everyColumn =
        "INSERT INTO selvane_forms_tbl VALUES (2, 'two', -2.345, 12345.678, 'abc', EMPTY_BLOB())";
    row("a column left out takes its default", "",
        "SELECT ts_qty FROM selvane_forms_tbl WHERE ts_no = 1", "TS_QTY", "0");
    row("NUMBER(p,s) rounds to its scale", everyColumn,
        "SELECT ts_qty FROM selvane_forms_tbl WHERE ts_no = 2", "TS_QTY", "-2.35");
    row("NUMBER keeps its digits", everyColumn,
        "SELECT ts_any FROM selvane_forms_tbl WHERE ts_no = 2", "TS_ANY", "12345.678");
    row("VARCHAR2(n CHAR)", everyColumn, "SELECT ts_code FROM selvane_forms_tbl WHERE ts_no = 2",
        "TS_CODE", "abc");
    row("NULL and the empty string by name",
        "INSERT INTO selvane_forms_tbl (ts_no, ts_name, ts_any) VALUES (3, '', NULL)",
        "SELECT count(*) FROM selvane_forms_tbl", "COUNT(*)", "2");
    row("a condition on text", "", "SELECT ts_no FROM selvane_forms_tbl WHERE ts_name = 'one'",
        "TS_NO", "1");
    row("every column", "", "SELECT * FROM selvane_forms_tbl WHERE ts_no = 1", "TS_NAME", "one");
    row("a column alias with AS", "",
        "SELECT ts_name AS \"Name\" FROM selvane_forms_tbl WHERE ts_no = 1", "Name", "one");
    row("a column alias without AS", "", "SELECT ts_name n FROM selvane_forms_tbl", "N", "one");
    row("DUAL", "", "SELECT dummy FROM dual", "DUMMY", "X");
    row("DELETE by key", "DELETE FROM selvane_forms_tbl WHERE ts_no = 1",
        "SELECT count(*) FROM selvane_forms_tbl", "COUNT(*)", "0");
    row("DELETE without FROM", "DELETE selvane_forms_tbl", "SELECT count(*) FROM selvane_forms_tbl",
        "COUNT(*)", "0");
    row("COMMIT", "COMMIT", "SELECT count(*) FROM selvane_forms_tbl", "COUNT(*)", "1");
    row("ROLLBACK WORK keeps what was committed", "ROLLBACK WORK",
        "SELECT count(*) FROM selvane_forms_tbl", "COUNT(*)", "1");
}

void refusalRows() {
    QTest::addColumn<QString>("statement");
    QTest::addColumn<int>("code");
    QTest::newRow("ORDER BY a BLOB column")
        << "SELECT * FROM selvane_forms_tbl ORDER BY tsblob" << 932;
    QTest::newRow("a BLOB in a condition")
        << "SELECT * FROM selvane_forms_tbl WHERE tsblob = 'A'" << 932;
    QTest::newRow("text after the statement") << "SELECT * FROM selvane_forms_tbl LIMIT 1" << 933;
    QTest::newRow("a stray semicolon") << "SELECT * FROM selvane_forms_tbl;" << 911;
}

void parseErrorRows() {
    QTest::addColumn<QString>("statement");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("offset");
    QTest::newRow("invalid statement at the start") << "WRONG SYNTAX" << 900 << 0;
    QTest::newRow("unknown column") << "SELECT nothere FROM selvane_forms_tbl" << 904 << 7;
    QTest::newRow("unknown table") << "SELECT * FROM selvane_no_such_tbl" << 942 << 14;
    QTest::newRow("a stray semicolon") << "SELECT * FROM selvane_forms_tbl;" << 911 << 31;
}

struct Refusal {
    sb4 code = 0; // 0: the statement ran
    ub2 offset = 0;
};

// Prepares and executes `sql` on `c` (a query with no rows asked for): the error's code
// and OCI_ATTR_PARSE_ERROR_OFFSET.
Refusal refusal(OciLibrary& oci, Connection& c, const std::string& sql) {
    OCIStmt* stmt = c.prepare(sql);
    ub2 type = 0;
    oci.OCIAttrGet(stmt, OCI_HTYPE_STMT, &type, nullptr, OCI_ATTR_STMT_TYPE, c.err);
    Refusal out;
    if (c.execute(stmt, type == OCI_STMT_SELECT ? 0 : 1, OCI_COMMIT_ON_SUCCESS) == OCI_ERROR) {
        out.code = c.code();
        oci.OCIAttrGet(stmt, OCI_HTYPE_STMT, &out.offset, nullptr, OCI_ATTR_PARSE_ERROR_OFFSET,
                       c.err);
    }
    c.release(stmt);
    return out;
}

} // namespace

void ContractTest::createFormsTable() {
    try {
        run("DROP TABLE SELVANE_FORMS_TBL");
    } catch (const fd::EOCINativeException&) {
        // not there yet
    }
    run(formsTable);
}

void ContractTest::accepted_forms_data() {
    acceptedForms();
}

// Each row's statement runs (a change auto-commits, as the driver runs it), then its
// query's first value is read; the forms table is emptied after each row.
void ContractTest::accepted_forms() {
    QFETCH(QString, statement);
    QFETCH(QString, check);
    QFETCH(QString, field);
    QFETCH(QString, expected);
    const auto cleanUp = qScopeGuard([&] {
        query_->close();
        try {
            run("DELETE FROM selvane_forms_tbl");
        } catch (const fd::EFDException& error) {
            qWarning("the forms table was not emptied: %s", error.what());
        }
    });
    std::string got;
    try {
        run("INSERT INTO selvane_forms_tbl (ts_no, ts_name) VALUES (1, 'one')");
        if (!statement.isEmpty())
            run(statement.toStdString());
        query_->setSqlText(check.toStdString());
        query_->open();
        QVERIFY(!query_->eof());
        got = query_->fieldByName(field.toStdString()).asString();
    } catch (const fd::EFDException& error) {
        QFAIL(error.what());
    }
    QCOMPARE(QString::fromStdString(got), expected);
}

void ContractTest::refusals_data() {
    refusalRows();
}

// Oracle SQL the stand-in refuses as the server refuses it; nothing of it runs.
void ContractTest::refusals() {
    QFETCH(QString, statement);
    QFETCH(int, code);
    try {
        query_->setSqlText(statement.toStdString());
        query_->open();
        query_->close();
        QFAIL("the statement was accepted");
    } catch (const fd::EOCINativeException& error) {
        query_->close();
        QCOMPARE(error.errorCode(), code);
    }
}

void ContractTest::parse_errors_carry_the_offset_data() {
    parseErrorRows();
}

void ContractTest::parse_errors_carry_the_offset() {
    QFETCH(QString, statement);
    QFETCH(int, code);
    QFETCH(int, offset);
    const Refusal got = refusal(oci_, *client_, statement.toStdString());
    QCOMPARE(got.code, code);
    QCOMPARE(int(got.offset), offset);
}

void ContractTest::deep_nesting_is_refused_and_the_session_lives_on() {
    const std::string deep =
        "SELECT " + std::string(20000, '(') + "1" + std::string(20000, ')') + " FROM dual";
    QCOMPARE(refusal(oci_, *client_, deep).code, 3095);
    QCOMPARE(refusal(oci_, *client_, "SELECT dummy FROM dual").code, 0);
}
