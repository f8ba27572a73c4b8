// What the program needs of a client library and its server, checked the
// same way against every backend: BLOB round trips at the sizes where length
// fields break, NULL for empty content, and the server errors the program
// reports. The stand-in always; a real Oracle client when configured:
//   SELVANE_ORACLE_LIB       path of libclntsh.so
//   SELVANE_ORACLE_DATABASE  connect identifier (e.g. host:1521/service)
//   SELVANE_ORACLE_USER, SELVANE_ORACLE_PASSWORD
// It works on its own tables, SELVANE_CONTRACT_TBL and SELVANE_FORMS_TBL
// (SqlForms.cpp), never on TEST_TBL.
#include "ContractTest.h"

#include "dataaccess/FDErrors.h"
#include "dataaccess/TFDConnection.h"
#include "dataaccess/TFDQuery.h"
#include "dataaccess/TField.h"
#include "oradriver/TFDPhysOracleDriverLink.h"
#include "tests/support/TestFiles.h"

#include <QCoreApplication>
#include <QTest>

ContractTest::ContractTest(bool realOracle) : realOracle_(realOracle) {}
ContractTest::~ContractTest() = default;

void ContractTest::initTestCase() {
    if (realOracle_) {
        backend_ = {"Oracle", qEnvironmentVariable("SELVANE_ORACLE_LIB").toStdString(),
                    qEnvironmentVariable("SELVANE_ORACLE_DATABASE").toStdString(),
                    qEnvironmentVariable("SELVANE_ORACLE_USER").toStdString(),
                    qEnvironmentVariable("SELVANE_ORACLE_PASSWORD").toStdString()};
        if (backend_.library.empty())
            QSKIP("no real Oracle test connection configured (set SELVANE_ORACLE_LIB, "
                  "SELVANE_ORACLE_DATABASE, SELVANE_ORACLE_USER, SELVANE_ORACLE_PASSWORD)");
    } else {
        standin_ = std::make_unique<testsupport::StandinFixture>();
        backend_ = {"stand-in", testsupport::StandinFixture::libraryPath(),
                    testsupport::StandinFixture::service, testsupport::StandinFixture::user,
                    testsupport::StandinFixture::password};
    }
    qInfo("backend: %s", qPrintable(backend_.name));
    connection_ = std::make_unique<fd::TFDConnection>();
    link_ = std::make_unique<ora::TFDPhysOracleDriverLink>();
    link_->setVendorLib(backend_.library);
    connection_->params().setValue("Database", backend_.database);
    connection_->params().setValue("User_Name", backend_.user);
    connection_->params().setValue("Password", backend_.password);
    connection_->open();
    query_ = std::make_unique<fd::TFDQuery>(*connection_);
    try {
        run("DROP TABLE SELVANE_CONTRACT_TBL");
    } catch (const fd::EOCINativeException&) {
        // not there yet
    }
    run("CREATE TABLE SELVANE_CONTRACT_TBL (TS_NO INTEGER not null, TSBLOB BLOB, "
        "primary key(TS_NO))");
    createFormsTable();

    // The cases that make their own calls share one more session of the same library.
    const std::string loaded = oci_.load(backend_.library, false);
    QVERIFY2(loaded.empty(), loaded.c_str());
    client_ = std::make_unique<Connection>(oci_);
    const sword opened = client_->open(backend_.database, backend_.user, backend_.password);
    QVERIFY2(opened == OCI_SUCCESS || opened == OCI_SUCCESS_WITH_INFO, client_->message().c_str());
}

void ContractTest::cleanupTestCase() {
    client_.reset();
    if (query_) {
        run("DROP TABLE SELVANE_CONTRACT_TBL");
        run("DROP TABLE SELVANE_FORMS_TBL");
    }
    query_.reset();
    connection_.reset();
}

void ContractTest::run(const std::string& sql) {
    query_->setSqlText(sql);
    query_->execSQL();
}

void ContractTest::store(int key, const QByteArray& content) {
    const QString path = testsupport::writeFile(files_.filePath("blob.bin"), content);
    query_->setSqlText("INSERT INTO selvane_contract_tbl (ts_no, tsblob) VALUES (:ts_no, :tsblob)");
    query_->paramByName("ts_no").setAsInteger(key);
    query_->paramByName("tsblob").loadFromFile(path.toStdString());
    query_->execSQL();
}

void ContractTest::blob_round_trip_data() {
    QTest::addColumn<int>("size");
    QTest::newRow("one byte") << 1;
    QTest::newRow("largest 16-bit length") << 65535;
    QTest::newRow("one past a 16-bit length") << 65536;
    QTest::newRow("several MiB") << 5 * 1024 * 1024 + 7;
    // From 8 MiB a file goes in pieces the client asks for (OCIBindDynamic).
    QTest::newRow("a file sent as one piece") << 8 * 1024 * 1024 + 3;
    QTest::newRow("a file sent as first, next and last pieces") << 40 * 1024 * 1024 + 7;
}

void ContractTest::blob_round_trip() {
    QFETCH(int, size);
    const QByteArray content = testsupport::bytePattern(size);
    store(size, content);
    query_->setSqlText("SELECT * FROM selvane_contract_tbl WHERE ts_no = :ts_no");
    query_->paramByName("ts_no").setAsInteger(size);
    query_->open();
    QVERIFY(!query_->eof());
    QCOMPARE(query_->fieldByName("ts_no").asInteger(), size);
    const rtl::Bytes& bytes = query_->fieldByName("tsblob").asBytes();
    QCOMPARE(qsizetype(bytes.size()), content.size());
    QVERIFY(
        std::equal(content.begin(), content.end(), reinterpret_cast<const char*>(bytes.data())));
    query_->close();
}

void ContractTest::empty_content_is_stored_as_null() {
    store(0, QByteArray());
    query_->setSqlText("SELECT tsblob FROM selvane_contract_tbl WHERE ts_no = 0");
    query_->open();
    QVERIFY(!query_->eof());
    QVERIFY(query_->fieldByName("tsblob").isNull());
    QVERIFY(query_->fieldByName("tsblob").asBytes().empty());
    query_->close();
}

void ContractTest::duplicate_key_is_ora_00001() {
    store(-1, "first");
    try {
        store(-1, "second");
        QFAIL("a duplicate key was stored");
    } catch (const fd::EOCINativeException& error) {
        QCOMPARE(error.errorCode(), 1);
        QVERIFY2(error.message().rfind("[FireDAC][Phys][Ora] ORA-00001: ", 0) == 0, error.what());
    }
}

void ContractTest::missing_table_is_ora_00942() {
    try {
        run("INSERT INTO selvane_no_such_tbl (ts_no) VALUES (1)");
        QFAIL("inserted into a missing table");
    } catch (const fd::EOCINativeException& error) {
        QCOMPARE(error.errorCode(), 942);
    }
}

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    std::vector<char*> args(argv, argv + argc);
    bool realOracle = false;
    for (auto it = args.begin(); it != args.end(); ++it) {
        if (std::string(*it) == "--backend" && it + 1 != args.end()) {
            realOracle = std::string(*(it + 1)) == "oracle";
            args.erase(it, it + 2);
            break;
        }
    }
    ContractTest test(realOracle);
    return QTest::qExec(&test, int(args.size()), args.data());
}
