// Stand-in contract cases for statements: attribute widths, describe, statement
// types, iteration counts, errors for keys and tables, error records and
// invalid handles.
#include "StandinTest.h"

#include <QRegularExpression>
#include <QTest>

namespace {

// Error record 1 of the connection's error handle.
std::string errorText(OciLibrary& oci, Connection& c) {
    char text[OCI_ERROR_MAXMSG_SIZE2] = {};
    sb4 code = 0;
    oci.OCIErrorGet(c.err, 1, nullptr, &code, reinterpret_cast<OraText*>(text), sizeof text,
                    OCI_HTYPE_ERROR);
    return text;
}

} // namespace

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
    QCOMPARE(oci_.OCIAttrGet(param, OCI_DTYPE_PARAM, &wide, nullptr, OCI_ATTR_ROW_COUNT, c.err),
             OCI_ERROR); // a statement's attribute asked of a parameter
    QCOMPARE(errorText(oci_, c), std::string("ORA-24315: illegal attribute type\n"));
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
    const ub2 charSizes[] = {0, 60, 0, 0}; // characters, for character columns only
    for (ub4 i = 0; i < count; ++i) {
        void* p = nullptr;
        QCOMPARE(oci_.OCIParamGet(stmt, OCI_HTYPE_STMT, c.err, &p, i + 1), OCI_SUCCESS);
        OraText* name = nullptr;
        ub4 length = 0;
        ub2 type = 0, size = 0;
        sb2 precision = 0;
        sb1 scale = 0;
        ub1 isNull = 9;
        ub2 charSize = 9;
        oci_.OCIAttrGet(p, OCI_DTYPE_PARAM, &name, &length, OCI_ATTR_NAME, c.err);
        oci_.OCIAttrGet(p, OCI_DTYPE_PARAM, &type, nullptr, OCI_ATTR_DATA_TYPE, c.err);
        oci_.OCIAttrGet(p, OCI_DTYPE_PARAM, &size, nullptr, OCI_ATTR_DATA_SIZE, c.err);
        oci_.OCIAttrGet(p, OCI_DTYPE_PARAM, &precision, nullptr, OCI_ATTR_PRECISION, c.err);
        oci_.OCIAttrGet(p, OCI_DTYPE_PARAM, &scale, nullptr, OCI_ATTR_SCALE, c.err);
        oci_.OCIAttrGet(p, OCI_DTYPE_PARAM, &isNull, nullptr, OCI_ATTR_IS_NULL, c.err);
        oci_.OCIAttrGet(p, OCI_DTYPE_PARAM, &charSize, nullptr, OCI_ATTR_CHAR_SIZE, c.err);
        QCOMPARE(std::string(reinterpret_cast<char*>(name), length), std::string(names[i]));
        QCOMPARE(type, types[i]);
        QCOMPARE(size, sizes[i]);
        QCOMPARE(precision, precisions[i]);
        QCOMPARE(scale, scales[i]);
        QCOMPARE(isNull, nullable[i]);
        QCOMPARE(charSize, charSizes[i]);
        oci_.OCIDescriptorFree(p, OCI_DTYPE_PARAM);
    }
    void* past = nullptr;
    QCOMPARE(oci_.OCIParamGet(stmt, OCI_HTYPE_STMT, c.err, &past, 5), OCI_ERROR);
    QCOMPARE(errorText(oci_, c), std::string("ORA-24334: no descriptor for this position\n"));
    c.release(stmt);
}

void StandinTest::statement_type_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("type");
    QTest::newRow("fetch statement") << selectSql << OCI_STMT_SELECT;
    QTest::newRow("store statement with leading blank") << insertSql << OCI_STMT_INSERT;
    QTest::newRow("create statement") << createTableSql << OCI_STMT_CREATE;
    QTest::newRow("drop statement") << dropTableSql << OCI_STMT_DROP;
    QTest::newRow("lower case after blank lines") << "\n\n  update t set a = 1" << OCI_STMT_UPDATE;
    QTest::newRow("delete") << "DELETE FROM t" << OCI_STMT_DELETE;
    QTest::newRow("alter") << "alter table t add x int" << OCI_STMT_ALTER;
    QTest::newRow("begin block") << "BEGIN NULL; END;" << OCI_STMT_BEGIN;
    QTest::newRow("declare block") << "declare x int; begin null; end;" << OCI_STMT_DECLARE;
    QTest::newRow("after a comment") << "/* note */ select 1 from dual" << OCI_STMT_SELECT;
    QTest::newRow("not a statement") << "hello world" << OCI_STMT_UNKNOWN;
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
