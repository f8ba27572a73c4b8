// The stand-in's SQL reader and writer as the pure functions they are: Oracle
// text in, SQLite text or the refusal (code and parse-error offset) out, over
// a schema held in memory. No home, account or library is involved.
#include "SqlTranslationTest.h"

#include "standin/sql/DeclaredType.h"
#include "standin/sql/SqlGrammar.h"

#include <QTest>

#include <map>

using standin::sql::DeclaredType;
namespace sg = standin::sql;

namespace {

// TEST_TBL as the program creates it, and DUAL, for the user SCOTT.
class MemorySchema : public sg::Schema {
public:
    std::optional<std::string> find(const std::string& name, bool) const override {
        if (tables_.count(name))
            return name;
        return std::nullopt;
    }
    std::vector<sg::ColumnInfo> columns(const std::string& storedName) const override {
        return tables_.at(storedName);
    }
    const std::string& user() const override { return user_; }

private:
    std::string user_ = "SCOTT";
    std::map<std::string, std::vector<sg::ColumnInfo>> tables_{
        {"TEST_TBL",
         {{"TS_NO", DeclaredType::parse("NUMBER(38)"), true},
          {"TS_NAME", DeclaredType::parse("VARCHAR2(60)"), false},
          {"TS_QTY", DeclaredType::parse("NUMBER(14,2)"), false},
          {"TSBLOB", DeclaredType::parse("BLOB"), false}}},
        {"DUAL", {{"DUMMY", std::nullopt, false}}},
    };
};

// The translation as one line: the SQLite text, or "ORA-nnnnn at offset".
QString outcome(const std::string& sql) {
    try {
        return QString::fromStdString(sg::translate(sql, MemorySchema()).sqlite);
    } catch (const sg::ParseError& e) {
        return QString("ORA-%1 at %2").arg(e.code(), 5, 10, QChar('0')).arg(e.offset());
    }
}

} // namespace

void SqlTranslationTest::oracle_text_becomes_sqlite_text_data() {
    QTest::addColumn<QString>("oracle");
    QTest::addColumn<QString>("sqlite");
    const auto row = [](const char* name, const char* oracle, const char* sqlite) {
        QTest::newRow(name) << QString::fromUtf8(oracle) << QString::fromUtf8(sqlite);
    };
    row("the program's create statement",
        "CREATE TABLE TEST_TBL (TS_NO      INTEGER  not null,TS_NAME    VARCHAR2(60) ,TS_QTY     "
        "NUMBER(14,2) Default 0  ,TSBLOB     BLOB ,primary key(TS_NO))",
        "CREATE TABLE \"TEST_TBL\" (\"TS_NO\" NUMBER(38) NOT NULL, \"TS_NAME\" VARCHAR2(60), "
        "\"TS_QTY\" NUMBER(14,2) DEFAULT (0), \"TSBLOB\" BLOB, PRIMARY KEY (\"TS_NO\"))");
    row("the program's store statement",
        " INSERT INTO  test_tbl ( ts_no  , tsblob ) \tVALUES ( :ts_no , :tsblob )",
        "INSERT INTO \"TEST_TBL\" (\"TS_NO\", \"TSBLOB\") VALUES (selvane_value(:ts_no, "
        "'NUMBER(38)', 1, '\"SCOTT\".\"TEST_TBL\".\"TS_NO\"'), :tsblob)");
    row("the program's fetch statement", "SELECT * FROM test_tbl WHERE ts_no = :ts_no",
        "SELECT * FROM \"TEST_TBL\" WHERE \"TS_NO\" = :ts_no");
    row("the program's drop statement", "DROP TABLE TEST_TBL ", "");
    row("columns by name, one aliased",
        "SELECT ts_qty, ts_name AS \"名前\" FROM test_tbl WHERE ts_no = 3",
        "SELECT \"TS_QTY\", \"TS_NAME\" AS \"名前\" FROM \"TEST_TBL\" WHERE \"TS_NO\" = 3");
    row("count named as Oracle names it", "select count(*) from test_tbl",
        "SELECT count(*) AS \"COUNT(*)\" FROM \"TEST_TBL\"");
    row("alias without AS", "SELECT dummy d FROM dual", "SELECT \"DUMMY\" AS \"D\" FROM \"DUAL\"");
    row("every column: literals and an empty BLOB",
        "INSERT INTO test_tbl VALUES (7, 'it''s', -1.5, EMPTY_BLOB())",
        "INSERT INTO \"TEST_TBL\" (\"TS_NO\", \"TS_NAME\", \"TS_QTY\", \"TSBLOB\") VALUES "
        "(selvane_value(7, 'NUMBER(38)', 1, '\"SCOTT\".\"TEST_TBL\".\"TS_NO\"'), "
        "selvane_value('it''s', 'VARCHAR2(60)', 0, '\"SCOTT\".\"TEST_TBL\".\"TS_NAME\"'), "
        "selvane_value(-1.5, 'NUMBER(14,2)', 0, '\"SCOTT\".\"TEST_TBL\".\"TS_QTY\"'), @1)");
    row("empty string is NULL", "DELETE FROM test_tbl WHERE ts_name = ''",
        "DELETE FROM \"TEST_TBL\" WHERE \"TS_NAME\" = NULL");
    row("delete without FROM or condition", "DELETE test_tbl", "DELETE FROM \"TEST_TBL\"");
    row("named key, character length, plain NUMBER",
        "create table t2 (a number(5,-2) default 1 constraint t2_pk primary key, "
        "b varchar2(10 char), c number)",
        "CREATE TABLE \"T2\" (\"A\" NUMBER(5,-2) DEFAULT (1) NOT NULL, \"B\" VARCHAR2 CHAR(10), "
        "\"C\" NUMBER, PRIMARY KEY (\"A\"))");
    row("placeholder spelled like an internal one passes as the client's",
        "SELECT * FROM test_tbl WHERE ts_no = :selvane_empty_lob_1",
        "SELECT * FROM \"TEST_TBL\" WHERE \"TS_NO\" = :selvane_empty_lob_1");
    row("quoted name the stand-in's own tables once had", "CREATE TABLE \"selvane_lob\" (a BLOB)",
        "CREATE TABLE \"selvane_lob\" (\"A\" BLOB)");
    row("commit", "COMMIT WORK", "");
}

void SqlTranslationTest::oracle_text_becomes_sqlite_text() {
    QFETCH(QString, oracle);
    QFETCH(QString, sqlite);
    QCOMPARE(outcome(oracle.toStdString()), sqlite);
}

void SqlTranslationTest::refusals_carry_the_code_and_offset_data() {
    QTest::addColumn<QByteArray>("oracle");
    QTest::addColumn<QString>("refusal");
    const auto row = [](const char* name, QByteArray oracle, const char* refusal) {
        QTest::newRow(name) << oracle << QString::fromUtf8(refusal);
    };
    // Text Oracle itself refuses: its parse error, at the token it stops on.
    row("misspelt verb", "SELEC * FROM test_tbl", "ORA-00900 at 0");
    row("unknown column", "SELECT ts_nope FROM test_tbl", "ORA-00904 at 7");
    row("double quotes name a column", "SELECT \"abc\" FROM dual", "ORA-00904 at 7");
    row("missing table", "SELECT * FROM no_such", "ORA-00942 at 14");
    row("own LOB table, spelt as SQLite does", "DROP TABLE \"selvane\"\"lob\"", "ORA-00942 at 11");
    row("terminating semicolon", "SELECT * FROM test_tbl;", "ORA-00911 at 22");
    row("question-mark parameter", "SELECT * FROM test_tbl WHERE ts_no = ?", "ORA-00911 at 37");
    row("internal placeholder spelling", "SELECT * FROM test_tbl WHERE ts_no = @1",
        "ORA-00911 at 37");
    row("NUL inside a literal",
        QByteArray("SELECT * FROM test_tbl WHERE ts_name = 'a\0' OR 1 = 1", 52), "ORA-00911 at 41");
    row("unterminated string", "SELECT 'abc FROM dual", "ORA-01756 at 7");
    row("LIMIT read as an alias", "SELECT * FROM test_tbl LIMIT 1", "ORA-00933 at 29");
    row("AS before a table alias", "SELECT * FROM test_tbl AS t", "ORA-00933 at 23");
    row("value as a condition", "SELECT * FROM test_tbl WHERE ts_no", "ORA-00920 at 34");
    row("missing expression", "SELECT * FROM test_tbl WHERE ts_no =", "ORA-00936 at 36");
    row("too many values", "INSERT INTO test_tbl (ts_no) VALUES (1, 2)", "ORA-00913 at 40");
    row("not enough values", "INSERT INTO test_tbl (ts_no, ts_name) VALUES (1)", "ORA-00947 at 47");
    row("column named twice", "INSERT INTO test_tbl (ts_no, ts_no) VALUES (1, 1)",
        "ORA-00957 at 29");
    row("INSERT OR REPLACE", "INSERT OR REPLACE INTO test_tbl (ts_no) VALUES (1)",
        "ORA-00925 at 7");
    row("number into a BLOB", "INSERT INTO test_tbl (ts_no, tsblob) VALUES (1, 5)",
        "ORA-00932 at 48");
    row("BLOB compared", "SELECT * FROM test_tbl WHERE tsblob = :b", "ORA-00932 at 29");
    row("ORDER BY a BLOB", "SELECT * FROM test_tbl ORDER BY tsblob", "ORA-00932 at 32");
    row("SQLite type", "CREATE TABLE t2 (a TEXT)", "ORA-00902 at 19");
    row("VARCHAR2 without length", "CREATE TABLE t2 (a VARCHAR2)", "ORA-00906 at 27");
    row("VARCHAR2 too long", "CREATE TABLE t2 (a VARCHAR2(4001))", "ORA-00910 at 28");
    row("IF NOT EXISTS", "CREATE TABLE IF NOT EXISTS t2 (a INTEGER)", "ORA-00922 at 16");
    row("SQLite table option", "CREATE TABLE t2 (a INTEGER) WITHOUT ROWID", "ORA-00922 at 28");
    row("a name SQLite keeps", "CREATE TABLE \"sqlite_stat1\" (a INTEGER)", "ORA-00955 at 13");
    row("deep parentheses",
        "SELECT " + QByteArray(20000, '(') + "1" + QByteArray(20000, ')') + " FROM dual",
        "ORA-03095 at 262");
    // Oracle SQL the stand-in does not run.
    row("concatenation", "SELECT 'a' || NULL FROM dual", "ORA-03001 at 7");
    row("division", "SELECT 5/2 FROM dual", "ORA-03001 at 7");
    row("a function", "SELECT SUBSTR(dummy, 0, 1) FROM dual", "ORA-03001 at 7");
    row("an operator after a column", "SELECT dummy || 'a' FROM dual", "ORA-03001 at 13");
    row("CASE", "SELECT CASE WHEN 1 = 1 THEN 1 END FROM dual", "ORA-03001 at 7");
    row("DISTINCT", "SELECT DISTINCT ts_no FROM test_tbl", "ORA-03001 at 7");
    row("join by comma", "SELECT * FROM test_tbl t, dual", "ORA-03001 at 23");
    row("join", "SELECT * FROM test_tbl JOIN dual ON 1 = 1", "ORA-03001 at 23");
    row("set operation", "SELECT * FROM test_tbl UNION SELECT * FROM test_tbl", "ORA-03001 at 23");
    row("GROUP BY", "SELECT COUNT(*) FROM test_tbl GROUP BY ts_no", "ORA-03001 at 30");
    row("ORDER BY", "SELECT * FROM test_tbl ORDER BY ts_no", "ORA-03001 at 32");
    row("subquery", "SELECT * FROM test_tbl WHERE ts_no IN (SELECT 1 FROM dual)",
        "ORA-03001 at 35");
    row("second condition", "SELECT * FROM test_tbl WHERE ts_no = 1 AND ts_name = 'a'",
        "ORA-03001 at 39");
    row("arithmetic in a condition", "SELECT * FROM test_tbl WHERE ts_no = 1 + 1",
        "ORA-03001 at 39");
    row("another schema", "SELECT * FROM other.test_tbl", "ORA-03001 at 19");
    row("insert from a query", "INSERT INTO test_tbl (ts_no) SELECT 1 FROM dual",
        "ORA-03001 at 29");
    row("UPDATE", "UPDATE test_tbl SET ts_name = 'a'", "ORA-03001 at 0");
    row("PL/SQL block", "BEGIN NULL; END;", "ORA-03001 at 0");
    row("other column type", "CREATE TABLE t2 (a DATE)", "ORA-03001 at 19");
    row("index", "CREATE INDEX i ON test_tbl (ts_no)", "ORA-03001 at 7");
    row("DROP ... PURGE", "DROP TABLE test_tbl PURGE", "ORA-03001 at 20");
}

void SqlTranslationTest::refusals_carry_the_code_and_offset() {
    QFETCH(QByteArray, oracle);
    QFETCH(QString, refusal);
    QCOMPARE(outcome(oracle.toStdString()), refusal);
}

void SqlTranslationTest::declared_types_read_back_as_written_data() {
    QTest::addColumn<QString>("spelling");
    QTest::addColumn<QString>("readBack"); // spelling() of what parse() reads, or "-" for none
    QTest::newRow("plain NUMBER") << "NUMBER"
                                  << "NUMBER";
    QTest::newRow("NUMBER with scale") << "NUMBER(14,2)"
                                       << "NUMBER(14,2)";
    QTest::newRow("negative scale") << "number(5,-2)"
                                    << "NUMBER(5,-2)";
    QTest::newRow("older schema's INTEGER") << "INTEGER"
                                            << "NUMBER(38)";
    QTest::newRow("character length") << "VARCHAR2 CHAR(10)"
                                      << "VARCHAR2 CHAR(10)";
    QTest::newRow("BLOB") << "BLOB"
                          << "BLOB";
    QTest::newRow("a view's column") << ""
                                     << "-";
    QTest::newRow("unstored type") << "DATE"
                                   << "-";
    QTest::newRow("precision out of range") << "NUMBER(39)"
                                            << "-";
    QTest::newRow("unclosed") << "VARCHAR2(10"
                              << "-";
    QTest::newRow("text after") << "NUMBER(5)x"
                                << "-";
}

void SqlTranslationTest::declared_types_read_back_as_written() {
    QFETCH(QString, spelling);
    QFETCH(QString, readBack);
    const auto type = DeclaredType::parse(spelling.toStdString());
    QCOMPARE(type ? QString::fromStdString(type->spelling()) : QString("-"), readBack);
}

void SqlTranslationTest::only_the_writers_slots_are_empty_blob_slots() {
    QCOMPARE(sg::emptyLobSlot("@1"), 1);
    QCOMPARE(sg::emptyLobSlot("@12"), 12);
    QCOMPARE(sg::emptyLobSlot(":selvane_empty_lob_1"), 0);
    QCOMPARE(sg::emptyLobSlot(":SELVANE_EMPTY_LOB_1"), 0);
    QCOMPARE(sg::emptyLobSlot(nullptr), 0);
}
