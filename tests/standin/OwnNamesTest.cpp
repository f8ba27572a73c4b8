// Stand-in contract cases for its own objects beside the client's tables: a
// client may take any name they once had, alike table and column names keep
// their LOB bookkeeping apart, and a schema file an older stand-in wrote under
// those names opens with every value and constraint kept.
#include "StandinTest.h"

#include "standin/accounts/Admin.h"
#include "standin/common/OwnNames.h"
#include "standin/common/Sqlite.h"
#include "tests/support/OldSchemaFile.h"

#include <QTest>

#include <sqlite3.h>

#include <sys/stat.h>

namespace {

bool fileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// The names in a schema file's catalog that match GLOB `pattern`, comma-separated in order.
std::string catalogNames(const std::string& path, const char* pattern) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT ifnull(group_concat(name, ','), '') FROM"
                       " (SELECT name FROM sqlite_schema WHERE name GLOB ? ORDER BY name)",
                       -1, &s, nullptr);
    sqlite3_bind_text(s, 1, pattern, -1, SQLITE_STATIC);
    std::string names = "(unreadable)";
    if (sqlite3_step(s) == SQLITE_ROW)
        names = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    sqlite3_finalize(s);
    sqlite3_close(db);
    return names;
}

} // namespace

void StandinTest::tables_named_like_own_ones_are_the_clients_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("the LOB table's former name") << "selvane_lob";
    QTest::newRow("the gone-LOB table's former name") << "selvane_lob_gone";
    QTest::newRow("the constraint table's former name") << "selvane_constraint";
    QTest::newRow("the LOB index's former name") << "selvane_lob_table";
    QTest::newRow("upper case, as unquoted text names it") << "SELVANE_LOB";
}

void StandinTest::tables_named_like_own_ones_are_the_clients() {
    QFETCH(QString, name);
    const std::string table = "\"" + name.toStdString() + "\"";
    Connection& c = scott();
    c.run("DROP TABLE " + table); // left by a failed run: fails harmlessly otherwise
    QVERIFY2(c.run("CREATE TABLE " + table + " (ts_no INTEGER PRIMARY KEY, tsblob BLOB)") ==
                 OCI_SUCCESS,
             c.message().c_str());
    const std::size_t filesBefore = lobFiles().size();
    const std::vector<unsigned char> mine = pattern(70000, 3), theirs = pattern(5000, 5);
    QVERIFY2(c.insert(1, &mine, OCI_COMMIT_ON_SUCCESS, table) == OCI_SUCCESS, c.message().c_str());
    QCOMPARE(c.insert(1, &theirs), OCI_SUCCESS);
    QCOMPARE(c.insert(1, &theirs, OCI_COMMIT_ON_SUCCESS, table), OCI_ERROR);
    QCOMPARE(c.code(), 1);

    Connection::HeldLocator held = c.hold(1, table);
    QCOMPARE(held.indicator, sb2(OCI_IND_NOTNULL));
    std::vector<unsigned char> back;
    QCOMPARE(c.readAndRelease(held, back), OCI_SUCCESS);
    QVERIFY(back == mine);
    QVERIFY(c.fetch(1).blob == theirs);
    QCOMPARE(lobFiles().size(), filesBefore + 2);

    // Its values come and go with its rows, and TEST_TBL's stay.
    QCOMPARE(c.run("DELETE FROM " + table + " WHERE ts_no = 1"), OCI_SUCCESS);
    QCOMPARE(lobFiles().size(), filesBefore + 1);
    QCOMPARE(c.run("DROP TABLE " + table), OCI_SUCCESS);
    QVERIFY(c.fetch(1).blob == theirs);
}

// Table "A_B" with column "TSBLOB" and table "A" with column "B_TSBLOB" once gave their
// triggers one name, and the second CREATE failed.
void StandinTest::alike_table_and_column_names_keep_their_own_lob_triggers() {
    Connection& c = scott();
    for (const char* t : {"A_B", "A"})
        c.run(std::string("DROP TABLE ") + t); // left by a failed run
    QCOMPARE(c.run("CREATE TABLE a_b (ts_no INTEGER PRIMARY KEY, tsblob BLOB)"), OCI_SUCCESS);
    QVERIFY2(c.run("CREATE TABLE a (ts_no INTEGER PRIMARY KEY, b_tsblob BLOB)") == OCI_SUCCESS,
             c.message().c_str());
    const std::size_t filesBefore = lobFiles().size();
    QCOMPARE(c.run("INSERT INTO a_b (ts_no, tsblob) VALUES (1, EMPTY_BLOB())"), OCI_SUCCESS);
    QCOMPARE(c.run("INSERT INTO a (ts_no, b_tsblob) VALUES (1, EMPTY_BLOB())"), OCI_SUCCESS);
    QCOMPARE(lobFiles().size(), filesBefore + 2);
    QCOMPARE(c.run("DELETE FROM a WHERE ts_no = 1"), OCI_SUCCESS);
    QCOMPARE(lobFiles().size(), filesBefore + 1);
    QCOMPARE(c.run("DELETE FROM a_b WHERE ts_no = 1"), OCI_SUCCESS);
    QCOMPARE(lobFiles().size(), filesBefore);
    QCOMPARE(c.run("DROP TABLE a"), OCI_SUCCESS);
    QCOMPARE(c.run("DROP TABLE a_b"), OCI_SUCCESS);
}

void StandinTest::schema_file_with_former_own_names_opens_with_its_values() {
    standin::accounts::addAccount(homePath_, "xe", "elder", "secret");
    const std::string base = homePath_ + "/XE/ELDER";
    const auto values = testsupport::writeOldSchemaFile(homePath_ + "/XE", "ELDER");
    QCOMPARE(catalogNames(base + ".db", "selvane_lob"), std::string("selvane_lob"));
    {
        Connection c(oci_);
        QVERIFY2(c.open("xe", "elder", "secret") == OCI_SUCCESS, c.message().c_str());
        for (int key : {1, 2}) {
            const Connection::Row row = c.fetch(key);
            QVERIFY2(row.found && row.blob == values.at(key), qPrintable(QString::number(key)));
        }
        QCOMPARE(c.fetch(4).blobIndicator, sb2(OCI_IND_NULL));
        // The constraint names came along.
        QCOMPARE(c.insert(2, nullptr), OCI_ERROR);
        QCOMPARE(c.message(), std::string("ORA-00001: unique constraint (ELDER.SYS_C0010001) "
                                          "violated\n"));
    }
    // Only the current names are left: tables, index, and a delete trigger per BLOB column.
    const std::string current =
        "selvane\"constraint,selvane\"lob,selvane\"lob\"gone,selvane\"lob\"table,"
        "selvane\"lobdel\"PIC_A\"B_C,selvane\"lobdel\"TEST_TBL\"TSBLOB";
    QCOMPARE(catalogNames(base + ".db", "selvane[_]*"), std::string());
    QCOMPARE(catalogNames(base + ".db", "selvane\"*"), current);

    // A file from before UPDATE was refused also has an update trigger per BLOB column,
    // under the quoted names: it goes at the next open.
    {
        sqlite3* raw = nullptr;
        QCOMPARE(sqlite3_open_v2((base + ".db").c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr),
                 SQLITE_OK);
        const standin::common::Db db(raw);
        QCOMPARE(sqlite3_exec(raw,
                              "CREATE TRIGGER \"selvane\"\"lobupd\"\"TEST_TBL\"\"TSBLOB\""
                              " AFTER UPDATE OF TSBLOB ON TEST_TBL BEGIN SELECT 1; END",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
    }

    // Opened again (nothing left to rename), the bookkeeping runs under the new names:
    // a deleted row's value and a dropped table's go with their files, and a new value
    // takes the id after the last one handed out.
    Connection c(oci_);
    QCOMPARE(c.open("xe", "elder", "secret"), OCI_SUCCESS);
    QCOMPARE(catalogNames(base + ".db", "selvane\"*"), current);
    QCOMPARE(c.run("DELETE FROM test_tbl WHERE ts_no = 1"), OCI_SUCCESS);
    QVERIFY(!fileExists(base + ".lobs/1"));
    QVERIFY(fileExists(base + ".lobs/2"));
    QCOMPARE(c.run("DROP TABLE pic_a"), OCI_SUCCESS);
    QVERIFY(!fileExists(base + ".lobs/4"));
    const std::vector<unsigned char> added = pattern(3000, 11);
    QCOMPARE(c.insert(5, &added), OCI_SUCCESS);
    QVERIFY(c.fetch(5).blob == added);
    QVERIFY(c.fetch(2).blob == values.at(2));
    QVERIFY(fileExists(base + ".lobs/5"));
}
