// Contract cases that make the client calls themselves: answers the driver
// never asks for, but that a client can tell apart. Each states what the real
// client answers (sources in docs/oracle-client.md §14), so a configured
// real client checks the stand-in's claim.
#include "ContractTest.h"

#include "tests/support/TestFiles.h"

#include <QProcess>
#include <QTest>

#include <array>
#include <functional>
#include <map>

namespace {

// No client release defines these bits (the high end of the mode word).
constexpr ub4 undefinedMode = 0x40000000;
// An attribute number no handle has: the one Oracle::OCI's own test sets on a service
// context (99999999999 as the ub4 it arrives as).
constexpr ub4 undefinedAttribute = 1215752191;

const std::string contractQuery = "SELECT ts_no, tsblob FROM selvane_contract_tbl WHERE ts_no = :k";

// A prepared query of the contract table with its key bound (to 0) and executed with
// iters 0, so its columns are described.
struct DescribedQuery {
    OciLibrary& oci;
    Connection& c;
    OCIStmt* stmt = nullptr;
    int key = 0;
    sword executed = OCI_ERROR;
    DescribedQuery(OciLibrary& o, Connection& connection, bool execute = true)
        : oci(o), c(connection), stmt(connection.prepare(contractQuery)) {
        OCIBind* bind = nullptr;
        oci.OCIBindByName(stmt, &bind, c.err, reinterpret_cast<const OraText*>(":k"), 2, &key,
                          sizeof key, SQLT_INT, nullptr, nullptr, nullptr, 0, nullptr, OCI_DEFAULT);
        if (execute)
            executed = c.execute(stmt, 0);
    }
    ~DescribedQuery() { c.release(stmt); }
    DescribedQuery(const DescribedQuery&) = delete;
    DescribedQuery& operator=(const DescribedQuery&) = delete;
};

} // namespace

void ContractTest::lob_read_past_the_end_reads_nothing_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("size");
    QTest::addColumn<qulonglong>("offset");
    QTest::newRow("one past a 10-byte value") << 1001 << 10 << 11ull;
    QTest::newRow("far past a 10-byte value") << 1002 << 10 << 1000ull;
    QTest::newRow("offset 1 of an empty value") << 1003 << 0 << 1ull;
}

// The real client answers OCI_SUCCESS with no bytes, neither OCI_NO_DATA nor an error.
void ContractTest::lob_read_past_the_end_reads_nothing() {
    QFETCH(int, key);
    QFETCH(int, size);
    QFETCH(qulonglong, offset);
    if (size == 0) // EMPTY_BLOB(): a value of no bytes, not NULL
        run("INSERT INTO selvane_contract_tbl (ts_no, tsblob) VALUES (" + std::to_string(key) +
            ", EMPTY_BLOB())");
    else
        store(key, testsupport::bytePattern(size));
    Connection::HeldLocator held = client_->hold(key, "selvane_contract_tbl");
    QCOMPARE(held.indicator, sb2(OCI_IND_NOTNULL));
    std::array<unsigned char, 16> buffer;
    buffer.fill(0xA5);
    oraub8 bytes = buffer.size(), chars = 0;
    const sword status = oci_.OCILobRead2(client_->svc, client_->err, held.locator, &bytes, &chars,
                                          offset, buffer.data(), buffer.size(), OCI_ONE_PIECE,
                                          nullptr, nullptr, 0, SQLCS_IMPLICIT);
    oci_.OCIDescriptorFree(held.locator, OCI_DTYPE_LOB);
    client_->release(held.stmt);
    QCOMPARE(status, sword(OCI_SUCCESS));
    QCOMPARE(bytes, oraub8(0));
    for (unsigned char b : buffer)
        QCOMPARE(b, static_cast<unsigned char>(0xA5));
}

// The name lives with the statement's describe data: a client may free the parameter
// descriptor before it copies the name (as collectd's Oracle plugin does).
void ContractTest::column_name_outlives_its_parameter_descriptor() {
    DescribedQuery query(oci_, *client_);
    QCOMPARE(query.executed, sword(OCI_SUCCESS));
    const char* expected[] = {"TS_NO", "TSBLOB"};
    const OraText* names[2] = {};
    ub4 lengths[2] = {};
    for (ub4 position = 1; position <= 2; ++position) {
        void* param = nullptr;
        QCOMPARE(oci_.OCIParamGet(query.stmt, OCI_HTYPE_STMT, client_->err, &param, position),
                 sword(OCI_SUCCESS));
        QCOMPARE(oci_.OCIAttrGet(param, OCI_DTYPE_PARAM, &names[position - 1],
                                 &lengths[position - 1], OCI_ATTR_NAME, client_->err),
                 sword(OCI_SUCCESS));
        QCOMPARE(oci_.OCIDescriptorFree(param, OCI_DTYPE_PARAM), sword(OCI_SUCCESS));
    }
    for (int i = 0; i < 2; ++i)
        QCOMPARE(std::string(reinterpret_cast<const char*>(names[i]), lengths[i]),
                 std::string(expected[i]));
}

void ContractTest::undefined_mode_is_ora_24300_data() {
    QTest::addColumn<QString>("call");
    for (const char* call : {"OCIStmtPrepare2", "OCIBindByName", "OCIDefineByPos", "OCIStmtExecute",
                             "OCIStmtFetch2", "OCIPing"})
        QTest::newRow(call) << QString(call);
}

// A mode bit the library does not define is refused, not ignored.
void ContractTest::undefined_mode_is_ora_24300() {
    QFETCH(QString, call);
    Connection& c = *client_;
    OciLibrary& oci = oci_;
    int key = 0;
    // Each call's status and error code, read before its statement is released.
    struct Answer {
        sword status;
        sb4 code;
    };
    auto answer = [&](sword status) { return Answer{status, errorCode(oci, c.err)}; };
    const std::map<QString, std::function<Answer()>> calls = {
        {"OCIStmtPrepare2",
         [&] {
             OCIStmt* stmt = nullptr;
             const Answer a = answer(oci.OCIStmtPrepare2(
                 c.svc, &stmt, c.err, reinterpret_cast<const OraText*>(contractQuery.data()),
                 ub4(contractQuery.size()), nullptr, 0, OCI_NTV_SYNTAX, undefinedMode));
             if (stmt)
                 c.release(stmt);
             return a;
         }},
        {"OCIBindByName",
         [&] {
             DescribedQuery query(oci, c, false);
             OCIBind* bind = nullptr;
             return answer(oci.OCIBindByName(
                 query.stmt, &bind, c.err, reinterpret_cast<const OraText*>(":k"), 2, &key,
                 sizeof key, SQLT_INT, nullptr, nullptr, nullptr, 0, nullptr, undefinedMode));
         }},
        {"OCIDefineByPos",
         [&] {
             DescribedQuery query(oci, c);
             OCIDefine* define = nullptr;
             return answer(oci.OCIDefineByPos(query.stmt, &define, c.err, 1, &key, sizeof key,
                                              SQLT_INT, nullptr, nullptr, nullptr, undefinedMode));
         }},
        {"OCIStmtExecute",
         [&] {
             DescribedQuery query(oci, c, false);
             return answer(oci.OCIStmtExecute(c.svc, query.stmt, c.err, 0, 0, nullptr, nullptr,
                                              undefinedMode));
         }},
        {"OCIStmtFetch2",
         [&] {
             DescribedQuery query(oci, c);
             OCIDefine* define = nullptr;
             oci.OCIDefineByPos(query.stmt, &define, c.err, 1, &key, sizeof key, SQLT_INT, nullptr,
                                nullptr, nullptr, OCI_DEFAULT);
             return answer(
                 oci.OCIStmtFetch2(query.stmt, c.err, 1, OCI_FETCH_NEXT, 0, undefinedMode));
         }},
        {"OCIPing", [&] { return answer(oci.OCIPing(c.svc, c.err, undefinedMode)); }},
    };
    const Answer a = calls.at(call)();
    QCOMPARE(a.status, sword(OCI_ERROR));
    QCOMPARE(a.code, sb4(24300));
}

void ContractTest::attribute_the_handle_lacks_is_ora_24315_data() {
    QTest::addColumn<QString>("target");
    for (const char* target : {"set on a service context", "get on a service context",
                               "set on a statement", "get on a statement", "get on a parameter"})
        QTest::newRow(target) << QString(target);
}

void ContractTest::attribute_the_handle_lacks_is_ora_24315() {
    QFETCH(QString, target);
    Connection& c = *client_;
    DescribedQuery query(oci_, c);
    QCOMPARE(query.executed, sword(OCI_SUCCESS));
    void* param = nullptr;
    QCOMPARE(oci_.OCIParamGet(query.stmt, OCI_HTYPE_STMT, c.err, &param, 1), sword(OCI_SUCCESS));
    ub4 value = 1;
    sword status = OCI_SUCCESS;
    if (target == "set on a service context")
        status = oci_.OCIAttrSet(c.svc, OCI_HTYPE_SVCCTX, &value, sizeof value, undefinedAttribute,
                                 c.err);
    else if (target == "get on a service context")
        status =
            oci_.OCIAttrGet(c.svc, OCI_HTYPE_SVCCTX, &value, nullptr, undefinedAttribute, c.err);
    else if (target == "set on a statement")
        status = oci_.OCIAttrSet(query.stmt, OCI_HTYPE_STMT, &value, sizeof value,
                                 undefinedAttribute, c.err);
    else if (target == "get on a statement")
        status =
            oci_.OCIAttrGet(query.stmt, OCI_HTYPE_STMT, &value, nullptr, undefinedAttribute, c.err);
    else
        status =
            oci_.OCIAttrGet(param, OCI_DTYPE_PARAM, &value, nullptr, undefinedAttribute, c.err);
    const sb4 code = errorCode(oci_, c.err);
    oci_.OCIDescriptorFree(param, OCI_DTYPE_PARAM);
    QCOMPARE(status, sword(OCI_ERROR));
    QCOMPARE(code, sb4(24315));
}

// A setting the library takes is kept, not dropped: it reads back as set.
void ContractTest::prefetch_rows_read_back_as_set() {
    DescribedQuery query(oci_, *client_, false);
    ub4 rows = 37;
    QCOMPARE(
        oci_.OCIAttrSet(query.stmt, OCI_HTYPE_STMT, &rows, 0, OCI_ATTR_PREFETCH_ROWS, client_->err),
        sword(OCI_SUCCESS));
    ub4 read = 0;
    QCOMPARE(oci_.OCIAttrGet(query.stmt, OCI_HTYPE_STMT, &read, nullptr, OCI_ATTR_PREFETCH_ROWS,
                             client_->err),
             sword(OCI_SUCCESS));
    QCOMPARE(read, rows);
}

// The LOB's length and first bytes asked to come with each row, on the BLOB define
// (docs/oracle-client.md §19): both taken, the size read back as set.
void ContractTest::lob_prefetch_on_a_blob_define_reads_back_as_set() {
    DescribedQuery query(oci_, *client_);
    QCOMPARE(query.executed, OCI_SUCCESS);
    OCILobLocator* locator = nullptr;
    oci_.OCIDescriptorAlloc(client_->env, reinterpret_cast<void**>(&locator), OCI_DTYPE_LOB, 0,
                            nullptr);
    sb2 indicator = 0;
    OCIDefine* define = nullptr;
    QCOMPARE(oci_.OCIDefineByPos(query.stmt, &define, client_->err, 2, &locator, sizeof locator,
                                 SQLT_BLOB, &indicator, nullptr, nullptr, OCI_DEFAULT),
             sword(OCI_SUCCESS));
    boolean length = 1;
    const sword lengthSet = oci_.OCIAttrSet(define, OCI_HTYPE_DEFINE, &length, 0,
                                            OCI_ATTR_LOBPREFETCH_LENGTH, client_->err);
    ub4 size = 4 << 20;
    const sword sizeSet = oci_.OCIAttrSet(define, OCI_HTYPE_DEFINE, &size, sizeof size,
                                          OCI_ATTR_LOBPREFETCH_SIZE, client_->err);
    ub4 read = 0;
    const sword sizeRead = oci_.OCIAttrGet(define, OCI_HTYPE_DEFINE, &read, nullptr,
                                           OCI_ATTR_LOBPREFETCH_SIZE, client_->err);
    oci_.OCIDescriptorFree(locator, OCI_DTYPE_LOB);
    QCOMPARE(lengthSet, sword(OCI_SUCCESS));
    QCOMPARE(sizeSet, sword(OCI_SUCCESS));
    QCOMPARE(sizeRead, sword(OCI_SUCCESS));
    QCOMPARE(read, size);
}

// A client whose exit handler (registered before it loaded the library) frees its
// handles, after the library's own exit-time clean-up: ODPI-C does exactly this.
// An IN callback that answers anything but OCI_CONTINUE fails the execution with
// ORA-24343 (docs/oracle-client.md §17), and the row is not stored.
void ContractTest::callback_that_stops_a_store_is_ora_24343() {
    const QByteArray content = testsupport::bytePattern(20000);
    const std::span bytes(reinterpret_cast<const unsigned char*>(content.constData()),
                          std::size_t(content.size()));
    Connection::Pieces stopping;
    stopping.failAt = 2;
    QCOMPARE(client_->insertInPieces(2001, bytes, stopping, OCI_COMMIT_ON_SUCCESS,
                                     "selvane_contract_tbl"),
             OCI_ERROR);
    QCOMPARE(client_->code(), 24343);
    Connection::Pieces plain;
    QCOMPARE(
        client_->insertInPieces(2002, bytes, plain, OCI_COMMIT_ON_SUCCESS, "selvane_contract_tbl"),
        OCI_SUCCESS);
    DescribedQuery query(oci_, *client_, false);
    for (const auto& [key, stored] : {std::pair(2001, false), std::pair(2002, true)}) {
        query.key = key;
        QCOMPARE(client_->execute(query.stmt, 0), OCI_SUCCESS);
        int keyOut = 0;
        OCIDefine* define = nullptr;
        oci_.OCIDefineByPos(query.stmt, &define, client_->err, 1, &keyOut, sizeof keyOut, SQLT_INT,
                            nullptr, nullptr, nullptr, OCI_DEFAULT);
        const sword fetched =
            oci_.OCIStmtFetch2(query.stmt, client_->err, 1, OCI_FETCH_NEXT, 0, OCI_DEFAULT);
        QCOMPARE(fetched, stored ? OCI_SUCCESS : OCI_NO_DATA);
    }
}

void ContractTest::exit_handlers_free_handles_after_the_library_cleaned_up() {
    QProcess client;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("SELVANE_EXIT_CLIENT_LIB", QString::fromStdString(backend_.library));
    environment.insert("SELVANE_EXIT_CLIENT_DATABASE", QString::fromStdString(backend_.database));
    environment.insert("SELVANE_EXIT_CLIENT_USER", QString::fromStdString(backend_.user));
    environment.insert("SELVANE_EXIT_CLIENT_PASSWORD", QString::fromStdString(backend_.password));
    client.setProcessEnvironment(environment);
    client.start(EXIT_HANDLER_CLIENT, {});
    QVERIFY(client.waitForFinished(120000));
    const QByteArray output = client.readAllStandardOutput() + client.readAllStandardError();
    QVERIFY2(client.exitStatus() == QProcess::NormalExit && client.exitCode() == 0,
             output.constData());
}
