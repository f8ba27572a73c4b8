// Contract cases for what ODPI-C (under node-oracledb's Thick mode) asks of a
// client on the BLOB journey and our driver never does: a BLOB bound by
// temporary locator, NUMBER in Oracle's format, a BLOB fetched as bytes through
// a dynamic define, commit and rollback by call, and the attributes and
// process calls it makes on the way (sources in docs/oracle-client.md §21).
#include "ContractTest.h"

#include "ociapi/OciNumber.h"
#include "tests/support/TestFiles.h"

#include <QTest>

#include <cstring>
#include <deque>

namespace {

OCINumber number(const char* text) {
    return oci::numberFromText(text).value();
}

QByteArray bytesOf(const OCINumber& n) {
    return QByteArray(reinterpret_cast<const char*>(n.OCINumberPart), n.OCINumberPart[0] + 1);
}

boolean inTransaction(OciLibrary& oci, Connection& c) {
    boolean open = -1;
    oci.OCIAttrGet(c.ses, OCI_HTYPE_SESSION, &open, nullptr, OCI_ATTR_TRANSACTION_IN_PROGRESS,
                   c.err);
    return open;
}

// How a dynamic define's callback collects a value: in chunks of `chunk` bytes, as
// ODPI-C's does, each chunk handed out whole.
struct Collected {
    std::size_t chunk = 8192;
    std::deque<std::vector<unsigned char>> chunks; // a deque: what was handed out stays put
    std::deque<ub4> lengths;
    sb2 indicator = 0;
    std::vector<unsigned char> joined() const {
        std::vector<unsigned char> out;
        for (std::size_t i = 0; i < chunks.size(); ++i)
            out.insert(out.end(), chunks[i].begin(), chunks[i].begin() + lengths[i]);
        return out;
    }
};

sb4 collect(void* context, OCIDefine*, ub4, void** buffer, ub4** length, ub1*, void** indicator,
            ub2** returnCode) {
    auto& c = *static_cast<Collected*>(context);
    c.chunks.emplace_back(c.chunk);
    c.lengths.push_back(static_cast<ub4>(c.chunk));
    *buffer = c.chunks.back().data();
    *length = &c.lengths.back();
    *indicator = &c.indicator;
    *returnCode = nullptr;
    return OCI_CONTINUE;
}

// Whether the contract table has a row for `key`.
bool stored(OciLibrary& oci, Connection& c, int key) {
    OCIStmt* stmt = c.prepare("SELECT ts_no FROM selvane_contract_tbl WHERE ts_no = :k");
    OCIBind* bind = nullptr;
    oci.OCIBindByName(stmt, &bind, c.err, reinterpret_cast<const OraText*>(":k"), 2, &key,
                      sizeof key, SQLT_INT, nullptr, nullptr, nullptr, 0, nullptr, OCI_DEFAULT);
    int out = 0;
    OCIDefine* define = nullptr;
    oci.OCIDefineByPos(stmt, &define, c.err, 1, &out, sizeof out, SQLT_INT, nullptr, nullptr,
                       nullptr, OCI_DEFAULT);
    const bool found = c.execute(stmt, 1) == OCI_SUCCESS;
    c.release(stmt);
    return found;
}

} // namespace

// The way ODPI-C stores a Buffer bound as BLOB and reads it back with fetchAsBuffer:
// a temporary LOB written and trimmed, bound by locator with the key as an OCINumber
// through OCIBindByName2; read back with OCIDefineByPos2, the key as an OCINumber and
// the BLOB as LONG RAW in pieces through OCIDefineDynamic.
void ContractTest::blob_by_temporary_locator_and_number_in_oracles_format_round_trip() {
    Connection& c = *client_;
    OciLibrary& oci = oci_;
    OCILobLocator* lob = nullptr;
    QCOMPARE(
        oci.OCIDescriptorAlloc(c.env, reinterpret_cast<void**>(&lob), OCI_DTYPE_LOB, 0, nullptr),
        sword(OCI_SUCCESS));
    // A locator that holds nothing yet is no LOB: ODPI-C creates a temporary one on this answer.
    QCOMPARE(oci.OCILobTrim2(c.svc, c.err, lob, 0), sword(OCI_INVALID_HANDLE));
    QCOMPARE(oci.OCILobCreateTemporary(c.svc, c.err, lob, 0, SQLCS_IMPLICIT, OCI_TEMP_BLOB, 1,
                                       OCI_DURATION_SESSION),
             sword(OCI_SUCCESS));
    boolean temporary = 0;
    QCOMPARE(oci.OCILobIsTemporary(c.env, c.err, lob, &temporary), sword(OCI_SUCCESS));
    QCOMPARE(temporary, boolean(1));
    ub4 chunk = 0;
    QCOMPARE(oci.OCILobGetChunkSize(c.svc, c.err, lob, &chunk), sword(OCI_SUCCESS));
    QVERIFY(chunk > 0);

    const QByteArray content = testsupport::bytePattern(100003);
    auto* data = reinterpret_cast<unsigned char*>(const_cast<char*>(content.constData()));
    const oraub8 half = 50000;
    for (const auto& [offset, amount] :
         {std::pair<oraub8, oraub8>(1, half), std::pair<oraub8, oraub8>(half + 1, 100003 - half)}) {
        oraub8 bytes = amount, chars = 0;
        QCOMPARE(oci.OCILobWrite2(c.svc, c.err, lob, &bytes, &chars, offset, data + offset - 1,
                                  amount, OCI_ONE_PIECE, nullptr, nullptr, 0, SQLCS_IMPLICIT),
                 sword(OCI_SUCCESS));
        QCOMPARE(bytes, amount);
    }
    QCOMPARE(oci.OCILobTrim2(c.svc, c.err, lob, 100004), sword(OCI_ERROR));
    QCOMPARE(errorCode(oci, c.err), sb4(22926));
    QCOMPARE(oci.OCILobTrim2(c.svc, c.err, lob, 100000), sword(OCI_SUCCESS));
    oraub8 length = 0;
    QCOMPARE(oci.OCILobGetLength2(c.svc, c.err, lob, &length), sword(OCI_SUCCESS));
    QCOMPARE(length, oraub8(100000));

    const std::string insert = "INSERT INTO selvane_contract_tbl (ts_no, tsblob) VALUES (:k, :b)";
    OCIStmt* stmt = nullptr;
    QCOMPARE(
        oci.OCIStmtPrepare2(c.svc, &stmt, c.err, reinterpret_cast<const OraText*>(insert.data()),
                            ub4(insert.size()), nullptr, 0, OCI_NTV_SYNTAX, OCI_PREP2_GET_SQL_ID),
        sword(OCI_SUCCESS));
    OCINumber key = number("3001");
    OCIBind* bk = nullptr;
    OCIBind* bb = nullptr;
    QCOMPARE(oci.OCIBindByName2(stmt, &bk, c.err, reinterpret_cast<const OraText*>(":k"), 2, &key,
                                sizeof key, SQLT_VNU, nullptr, nullptr, nullptr, 0, nullptr,
                                OCI_DEFAULT),
             sword(OCI_SUCCESS));
    QCOMPARE(oci.OCIBindByName2(stmt, &bb, c.err, reinterpret_cast<const OraText*>(":b"), 2, &lob,
                                sizeof lob, SQLT_BLOB, nullptr, nullptr, nullptr, 0, nullptr,
                                OCI_DEFAULT),
             sword(OCI_SUCCESS));
    QCOMPARE(c.execute(stmt, 1), sword(OCI_SUCCESS));
    oraub8 rows = 0;
    QCOMPARE(oci.OCIAttrGet(stmt, OCI_HTYPE_STMT, &rows, nullptr, OCI_ATTR_UB8_ROW_COUNT, c.err),
             sword(OCI_SUCCESS));
    QCOMPARE(rows, oraub8(1));
    c.release(stmt);
    QCOMPARE(oci.OCITransCommit(c.svc, c.err, OCI_DEFAULT), sword(OCI_SUCCESS));
    QCOMPARE(oci.OCILobFreeTemporary(c.svc, c.err, lob), sword(OCI_SUCCESS));
    oci.OCIDescriptorFree(lob, OCI_DTYPE_LOB);

    stmt = c.prepare("SELECT ts_no, tsblob FROM selvane_contract_tbl WHERE ts_no = :k");
    oci.OCIBindByName2(stmt, &bk, c.err, reinterpret_cast<const OraText*>(":k"), 2, &key,
                       sizeof key, SQLT_VNU, nullptr, nullptr, nullptr, 0, nullptr, OCI_DEFAULT);
    QCOMPARE(c.execute(stmt, 0), sword(OCI_SUCCESS));
    OCINumber keyOut{};
    sb2 keyIndicator = -1;
    ub4 keyLength = 0;
    OCIDefine* dk = nullptr;
    OCIDefine* db = nullptr;
    QCOMPARE(oci.OCIDefineByPos2(stmt, &dk, c.err, 1, &keyOut, sizeof keyOut, SQLT_VNU,
                                 &keyIndicator, &keyLength, nullptr, OCI_DEFAULT),
             sword(OCI_SUCCESS));
    QCOMPARE(oci.OCIDefineByPos2(stmt, &db, c.err, 2, nullptr, 0x7FFFFFFF, SQLT_LBI, nullptr,
                                 nullptr, nullptr, OCI_DYNAMIC_FETCH),
             sword(OCI_SUCCESS));
    Collected collected;
    QCOMPARE(oci.OCIDefineDynamic(db, c.err, &collected, collect), sword(OCI_SUCCESS));
    QCOMPARE(oci.OCIStmtFetch2(stmt, c.err, 1, OCI_FETCH_NEXT, 0, OCI_DEFAULT), sword(OCI_SUCCESS));
    c.release(stmt);
    QCOMPARE(keyIndicator, sb2(OCI_IND_NOTNULL));
    QCOMPARE(bytesOf(keyOut).toHex(' '), bytesOf(key).toHex(' '));
    QCOMPARE(collected.indicator, sb2(OCI_IND_NOTNULL));
    const std::vector<unsigned char> back = collected.joined();
    QCOMPARE(back.size(), std::size_t(100000));
    QVERIFY(std::memcmp(back.data(), content.constData(), back.size()) == 0);
}

// Commit and rollback as calls, the session's transaction flag following them, and the
// transaction handle cleared as ODPI-C clears it after each.
void ContractTest::commit_and_rollback_by_call() {
    Connection& c = *client_;
    QCOMPARE(c.insert(3002, nullptr, OCI_DEFAULT, "selvane_contract_tbl"), sword(OCI_SUCCESS));
    QCOMPARE(inTransaction(oci_, c), boolean(1));
    QCOMPARE(oci_.OCITransRollback(c.svc, c.err, OCI_DEFAULT), sword(OCI_SUCCESS));
    QCOMPARE(inTransaction(oci_, c), boolean(0));
    QCOMPARE(oci_.OCIAttrSet(c.svc, OCI_HTYPE_SVCCTX, nullptr, 0, OCI_ATTR_TRANS, c.err),
             sword(OCI_SUCCESS));
    QCOMPARE(c.insert(3003, nullptr, OCI_DEFAULT, "selvane_contract_tbl"), sword(OCI_SUCCESS));
    QCOMPARE(oci_.OCITransCommit(c.svc, c.err, OCI_DEFAULT), sword(OCI_SUCCESS));
    QCOMPARE(inTransaction(oci_, c), boolean(0));
    QCOMPARE(oci_.OCITransRollback(c.svc, c.err, OCI_DEFAULT), sword(OCI_SUCCESS));
    QVERIFY(!stored(oci_, c, 3002));
    QVERIFY(stored(oci_, c, 3003));
}

// The attributes ODPI-C reads or sets on the journey, each answered as a 19c client does.
void ContractTest::attributes_odpi_asks_for_are_answered() {
    Connection& c = *client_;
    OciLibrary& oci = oci_;
    // The SQL_ID is the server's hash of the exact text: Oracle's own example value.
    const std::string dual = "select * from dual";
    OCIStmt* stmt = nullptr;
    QCOMPARE(oci.OCIStmtPrepare2(c.svc, &stmt, c.err, reinterpret_cast<const OraText*>(dual.data()),
                                 ub4(dual.size()), nullptr, 0, OCI_NTV_SYNTAX,
                                 OCI_PREP2_GET_SQL_ID),
             sword(OCI_SUCCESS));
    QCOMPARE(c.execute(stmt, 0), sword(OCI_SUCCESS));
    const OraText* sqlId = nullptr;
    ub4 sqlIdLength = 0;
    QCOMPARE(oci.OCIAttrGet(stmt, OCI_HTYPE_STMT, &sqlId, &sqlIdLength, OCI_ATTR_SQL_ID, c.err),
             sword(OCI_SUCCESS));
    QCOMPARE(std::string(reinterpret_cast<const char*>(sqlId), sqlIdLength),
             std::string("a5ks9fhw2v9s1"));
    void* result = &stmt;
    ub4 resultType = 0;
    QCOMPARE(oci.OCIStmtGetNextResult(stmt, c.err, &result, &resultType, OCI_DEFAULT),
             sword(OCI_NO_DATA));
    c.release(stmt);

    stmt = c.prepare("INSERT INTO selvane_contract_tbl (ts_no) VALUES (3004)");
    ub1 returning = 1;
    QCOMPARE(oci.OCIAttrGet(stmt, OCI_HTYPE_STMT, &returning, nullptr, OCI_ATTR_STMT_IS_RETURNING,
                            c.err),
             sword(OCI_SUCCESS));
    QCOMPARE(returning, ub1(0));
    QCOMPARE(c.execute(stmt, 1, OCI_COMMIT_ON_SUCCESS), sword(OCI_SUCCESS));
    OCIRowid* rowid = nullptr;
    QCOMPARE(oci.OCIDescriptorAlloc(c.env, reinterpret_cast<void**>(&rowid), OCI_DTYPE_ROWID, 0,
                                    nullptr),
             sword(OCI_SUCCESS));
    ub4 rowidSize = 0;
    QCOMPARE(oci.OCIAttrGet(stmt, OCI_HTYPE_STMT, rowid, &rowidSize, OCI_ATTR_ROWID, c.err),
             sword(OCI_SUCCESS));
    QCOMPARE(oci.OCIDescriptorFree(rowid, OCI_DTYPE_ROWID), sword(OCI_SUCCESS));
    c.release(stmt);

    stmt = c.prepare("SELECT ts_no, tsblob FROM selvane_contract_tbl WHERE ts_no = 3004");
    QCOMPARE(c.execute(stmt, 0), sword(OCI_SUCCESS));
    for (ub4 position : {1u, 2u}) {
        void* param = nullptr;
        QCOMPARE(oci.OCIParamGet(stmt, OCI_HTYPE_STMT, c.err, &param, position),
                 sword(OCI_SUCCESS));
        ub1 json = 1;
        QCOMPARE(oci.OCIAttrGet(param, OCI_DTYPE_PARAM, &json, nullptr, OCI_ATTR_JSON_COL, c.err),
                 sword(OCI_SUCCESS));
        QCOMPARE(json, ub1(0));
        oci.OCIDescriptorFree(param, OCI_DTYPE_PARAM);
    }
    OCILobLocator* lob = nullptr;
    oci.OCIDescriptorAlloc(c.env, reinterpret_cast<void**>(&lob), OCI_DTYPE_LOB, 0, nullptr);
    OCIDefine* define = nullptr;
    oci.OCIDefineByPos2(stmt, &define, c.err, 2, &lob, sizeof lob, SQLT_BLOB, nullptr, nullptr,
                        nullptr, OCI_DEFAULT);
    boolean prefetchLength = 1;
    QCOMPARE(oci.OCIAttrSet(define, OCI_HTYPE_DEFINE, &prefetchLength, 0,
                            OCI_ATTR_LOBPREFETCH_LENGTH, c.err),
             sword(OCI_SUCCESS));
    oci.OCIDescriptorFree(lob, OCI_DTYPE_LOB);
    c.release(stmt);

    ub2 serverCharset = 0;
    QCOMPARE(oci.OCIAttrGet(c.srv, OCI_HTYPE_SERVER, &serverCharset, nullptr, OCI_ATTR_CHARSET_ID,
                            c.err),
             sword(OCI_SUCCESS));
    QVERIFY(serverCharset != 0);
    // The driver's name goes on the session handle before the session begins.
    OCISession* session = nullptr;
    oci.OCIHandleAlloc(c.env, reinterpret_cast<void**>(&session), OCI_HTYPE_SESSION, 0, nullptr);
    char driver[] = "selvane contract : 1";
    QCOMPARE(oci.OCIAttrSet(session, OCI_HTYPE_SESSION, driver, ub4(sizeof driver - 1),
                            OCI_ATTR_DRIVER_NAME, c.err),
             sword(OCI_SUCCESS));
    oci.OCIHandleFree(session, OCI_HTYPE_SESSION);
    // A refused statement is the statement's fault, not a lost session: not recoverable.
    QCOMPARE(c.run("SELECT * FROM selvane_no_such_tbl"), sword(OCI_ERROR));
    boolean recoverable = 1;
    QCOMPARE(oci.OCIAttrGet(c.err, OCI_HTYPE_ERROR, &recoverable, nullptr,
                            OCI_ATTR_ERROR_IS_RECOVERABLE, c.err),
             sword(OCI_SUCCESS));
    QCOMPARE(recoverable, boolean(0));
}

// The calls ODPI-C makes before and around its first connection: thread keys for its
// per-thread error buffers, the widest character of the client set, the server release.
void ContractTest::thread_keys_character_width_and_server_release() {
    Connection& c = *client_;
    oci_.OCIThreadProcessInit();
    OCIThreadKey* key = nullptr;
    QCOMPARE(oci_.OCIThreadKeyInit(c.env, c.err, &key, nullptr), sword(OCI_SUCCESS));
    void* value = &key;
    QCOMPARE(oci_.OCIThreadKeyGet(c.env, c.err, key, &value), sword(OCI_SUCCESS));
    QCOMPARE(value, nullptr); // never set in this thread
    int mine = 0;
    QCOMPARE(oci_.OCIThreadKeySet(c.env, c.err, key, &mine), sword(OCI_SUCCESS));
    QCOMPARE(oci_.OCIThreadKeyGet(c.env, c.err, key, &value), sword(OCI_SUCCESS));
    QCOMPARE(value, static_cast<void*>(&mine));
    QCOMPARE(oci_.OCIThreadKeyDestroy(c.env, c.err, &key), sword(OCI_SUCCESS));

    sb4 widest = 0;
    QCOMPARE(oci_.OCINlsNumericInfoGet(c.env, c.err, &widest, OCI_NLS_CHARSET_MAXBYTESZ),
             sword(OCI_SUCCESS));
    QCOMPARE(widest, sb4(4)); // the environment is AL32UTF8

    OraText banner[512] = {};
    ub4 version = 0;
    QCOMPARE(oci_.OCIServerRelease2(c.svc, c.err, banner, sizeof banner, OCI_HTYPE_SVCCTX, &version,
                                    OCI_DEFAULT),
             sword(OCI_SUCCESS));
    QVERIFY(banner[0] != '\0');
    QVERIFY2((version >> 24) >= 19, qPrintable(QString::number(version, 16)));
}
