// Stand-in cases for server round trips: each call and prefetch rule of
// Oracle's table (docs/oracle-client.md §19) as one row, counted through the
// stand-in's hook around exactly the calls the row names; the count per
// attachment; and the link speed the environment asks for.
#include "StandinTest.h"

#include "standin/storage/Wire.h"

#include <QTest>

#include <functional>

namespace {

// A query on TEST_TBL executed with iters 0 (as the driver does), its key defined as
// text and its BLOB as a locator, with the prefetch attributes given.
struct Query {
    OciLibrary& oci;
    Connection& c;
    OCIStmt* stmt = nullptr;
    OCILobLocator* locator = nullptr;
    sb2 indicator = 0;
    char key[64] = {};

    struct Prefetch {
        int rows = -1; // -1: the client's default
        bool lobLength = false;
        ub4 lobSize = 0;
    };

    Query(OciLibrary& o, Connection& conn, const std::string& sql, Prefetch p) : oci(o), c(conn) {
        stmt = c.prepare(sql);
        if (p.rows >= 0) {
            ub4 rows = ub4(p.rows);
            oci.OCIAttrSet(stmt, OCI_HTYPE_STMT, &rows, sizeof rows, OCI_ATTR_PREFETCH_ROWS, c.err);
        }
        c.execute(stmt, 0);
        oci.OCIDescriptorAlloc(c.env, reinterpret_cast<void**>(&locator), OCI_DTYPE_LOB, 0,
                               nullptr);
        OCIDefine* d1 = nullptr;
        OCIDefine* d2 = nullptr;
        oci.OCIDefineByPos(stmt, &d1, c.err, 1, key, sizeof key, SQLT_STR, nullptr, nullptr,
                           nullptr, OCI_DEFAULT);
        oci.OCIDefineByPos(stmt, &d2, c.err, 2, &locator, sizeof locator, SQLT_BLOB, &indicator,
                           nullptr, nullptr, OCI_DEFAULT);
        boolean on = p.lobLength ? 1 : 0;
        oci.OCIAttrSet(d2, OCI_HTYPE_DEFINE, &on, 0, OCI_ATTR_LOBPREFETCH_LENGTH, c.err);
        oci.OCIAttrSet(d2, OCI_HTYPE_DEFINE, &p.lobSize, sizeof p.lobSize,
                       OCI_ATTR_LOBPREFETCH_SIZE, c.err);
    }
    ~Query() {
        oci.OCIDescriptorFree(locator, OCI_DTYPE_LOB);
        c.release(stmt);
    }
    sword fetch() { return oci.OCIStmtFetch2(stmt, c.err, 1, OCI_FETCH_NEXT, 0, OCI_DEFAULT); }
    oraub8 length() {
        oraub8 n = 0;
        oci.OCILobGetLength2(c.svc, c.err, locator, &n);
        return n;
    }
    oraub8 read(oraub8 offset, oraub8 amount) {
        std::vector<unsigned char> buffer(amount);
        oraub8 bytes = amount, chars = 0;
        oci.OCILobRead2(c.svc, c.err, locator, &bytes, &chars, offset + 1, buffer.data(), amount,
                        OCI_ONE_PIECE, nullptr, nullptr, 0, SQLCS_IMPLICIT);
        return bytes;
    }
};

const std::string keyAndBlob = "SELECT ts_no, tsblob FROM test_tbl WHERE ts_no = 7";
const std::string allRows = "SELECT ts_no, tsblob FROM test_tbl";

// A second session for the rows that end one.
std::unique_ptr<Connection> other;

// One row of the table: `setup` runs uncounted, then `counted` between two readings
// of the hook; both get the test's client and scott's session (TEST_TBL empty).
struct TripCase {
    const char* name;
    unsigned long expected;
    std::function<void(OciLibrary&, Connection&)> setup;
    std::function<void(OciLibrary&, Connection&)> counted;
};

void storeSeven(OciLibrary&, Connection& c, std::size_t size) {
    const std::vector<unsigned char> bytes = pattern(size);
    c.insert(7, &bytes);
}

const std::vector<TripCase>& tripCases() {
    using O = OciLibrary;
    using C = Connection;
    const auto none = [](O&, C&) {};
    const auto seven100k = [](O& o, C& c) { storeSeven(o, c, 100000); };
    static const std::vector<TripCase> cases = {
        {"environment, handles and attributes: none", 0, none,
         [](O& o, C&) {
             Connection fresh(o);
             ub2 charset = 0;
             o.OCIAttrGet(fresh.env, OCI_HTYPE_ENV, &charset, nullptr, OCI_ATTR_ENV_CHARSET_ID,
                          fresh.err);
         }},
        {"attach and log in: one each", 2, none,
         [](O& o, C&) { Connection(o).open("xe", "scott", "tiger"); }},
        {"a refused login: the server answered", 2, none,
         [](O& o, C&) { Connection(o).open("xe", "scott", "wrong"); }},
        {"an unknown service: attach answers locally", 0, none,
         [](O& o, C&) { Connection(o).open("no_such_service", "scott", "tiger"); }},
        {"session end and detach: one each", 2,
         [](O& o, C&) {
             other = std::make_unique<Connection>(o);
             other->open("xe", "scott", "tiger");
         },
         [](O& o, C&) {
             o.OCISessionEnd(other->svc, other->err, other->ses, OCI_DEFAULT);
             o.OCIServerDetach(other->srv, other->err, OCI_DEFAULT);
         }},
        {"ping: one", 1, none, [](O& o, C& c) { o.OCIPing(c.svc, c.err, OCI_DEFAULT); }},
        {"commit and rollback by call: one each", 2, none,
         [](O& o, C& c) {
             using Call = sword (*)(OCISvcCtx*, OCIError*, ub4);
             for (const char* name : {"OCITransCommit", "OCITransRollback"})
                 reinterpret_cast<Call>(dlsym(o.lib, name))(c.svc, c.err, OCI_DEFAULT);
         }},
        {"prepare, attribute and release: none", 0, none,
         [](O& o, C& c) {
             OCIStmt* stmt = c.prepare(insertSql);
             ub2 type = 0;
             o.OCIAttrGet(stmt, OCI_HTYPE_STMT, &type, nullptr, OCI_ATTR_STMT_TYPE, c.err);
             c.release(stmt);
         }},
        {"DDL: one", 1, [](O&, C& c) { c.run(dropTableSql); },
         [](O&, C& c) { c.run(createTableSql); }},
        {"a refused statement: one", 1, none,
         [](O&, C& c) { c.run("SELECT * FROM no_such_table\n"); }},
        {"insert with commit on success: one", 1, none, [](O& o, C& c) { storeSeven(o, c, 1000); }},
        {"insert whole, 1 MiB: one", 1, none, [](O& o, C& c) { storeSeven(o, c, 1 << 20); }},
        {"insert in five pieces: one", 1, none,
         [](O&, C& c) {
             const std::vector<unsigned char> bytes = pattern(20000);
             Connection::Pieces how;
             c.insertInPieces(7, bytes, how);
         }},
        {"error text: none", 0, [](O&, C& c) { c.run("SELECT * FROM no_such_table\n"); },
         [](O& o, C& c) {
             char text[512];
             sb4 code = 0;
             o.OCIErrorGet(c.err, 1, nullptr, &code, reinterpret_cast<OraText*>(text), sizeof text,
                           OCI_HTYPE_ERROR);
         }},
        {"query, default prefetch: the row comes with the execute", 1, seven100k,
         [](O& o, C& c) { Query(o, c, keyAndBlob, {}).fetch(); }},
        {"query, default prefetch: the end after one row costs one", 2, seven100k,
         [](O& o, C& c) {
             Query q(o, c, keyAndBlob, {});
             q.fetch();
             q.fetch();
         }},
        {"query, two rows prefetched: the end comes with the row", 1, seven100k,
         [](O& o, C& c) {
             Query q(o, c, keyAndBlob, {2});
             q.fetch();
             q.fetch();
         }},
        {"query, no prefetch: the fetch costs one", 2, seven100k,
         [](O& o, C& c) { Query(o, c, keyAndBlob, {0}).fetch(); }},
        {"query with no row: the end comes with the execute", 1, none,
         [](O& o, C& c) { Query(o, c, keyAndBlob, {}).fetch(); }},
        {"five rows, two prefetched: a round trip per further two", 3,
         [](O&, C& c) {
             for (int key = 1; key <= 5; ++key) {
                 const std::vector<unsigned char> bytes = pattern(10);
                 c.insert(key, &bytes);
             }
         },
         [](O& o, C& c) {
             Query q(o, c, allRows, {2});
             while (q.fetch() == OCI_SUCCESS) {
             }
         }},
        {"LOB length without prefetch: one", 2, seven100k,
         [](O& o, C& c) {
             Query q(o, c, keyAndBlob, {});
             q.fetch();
             q.length();
         }},
        {"LOB length prefetched with the row: none", 1, seven100k,
         [](O& o, C& c) {
             Query q(o, c, keyAndBlob, {1, true});
             q.fetch();
             q.length();
         }},
        {"LOB read without prefetch: one a range", 4, seven100k,
         [](O& o, C& c) {
             Query q(o, c, keyAndBlob, {});
             q.fetch();
             q.read(0, 50000);
             q.read(50000, 40000);
             q.read(90000, 10000);
         }},
        {"LOB whole within the prefetch: one in all", 1, seven100k,
         [](O& o, C& c) {
             Query q(o, c, keyAndBlob, {1, true, 1 << 20});
             q.fetch();
             q.read(0, q.length());
         }},
        {"LOB prefetch size without the length: nothing prefetched", 3, seven100k,
         [](O& o, C& c) {
             Query q(o, c, keyAndBlob, {1, false, 1 << 20});
             q.fetch();
             q.read(0, q.length());
         }},
        {"LOB beyond the prefetch: one a further range", 3, seven100k,
         [](O& o, C& c) {
             Query q(o, c, keyAndBlob, {1, true, 32768});
             q.fetch();
             q.read(0, 32768);     // the prefetched bytes
             q.read(32768, 32768); // a further range
             q.read(65536, q.length() - 65536);
         }},
        {"LOB range crossing the prefetch's end: one", 2, seven100k,
         [](O& o, C& c) {
             Query q(o, c, keyAndBlob, {1, true, 32768});
             q.fetch();
             q.read(0, q.length());
         }},
    };
    return cases;
}

} // namespace

void StandinTest::round_trips_follow_oracles_table_data() {
    QTest::addColumn<int>("index");
    for (std::size_t i = 0; i < tripCases().size(); ++i)
        QTest::newRow(tripCases()[i].name) << int(i);
}

void StandinTest::round_trips_follow_oracles_table() {
    QFETCH(int, index);
    const TripCase& row = tripCases()[std::size_t(index)];
    Connection& c = scott();
    row.setup(oci_, c);
    const unsigned long before = oci_.roundTrips(nullptr);
    row.counted(oci_, c);
    const unsigned long counted = oci_.roundTrips(nullptr) - before;
    other.reset();
    QCOMPARE(counted, row.expected);
}

// Each attachment keeps its own count, so one session's trips are not another's.
void StandinTest::round_trips_are_counted_per_attachment() {
    Connection a(oci_);
    Connection b(oci_);
    QCOMPARE(oci_.roundTrips(a.svc), 0ul);
    QCOMPARE(a.open("xe", "scott", "tiger"), OCI_SUCCESS);
    QCOMPARE(b.open("xe", "scott", "tiger"), OCI_SUCCESS);
    QCOMPARE(b.run(dropTableSql), OCI_SUCCESS);
    QCOMPARE(oci_.roundTrips(a.svc), 2ul);
    QCOMPARE(oci_.roundTrips(b.svc), 3ul);
}

void StandinTest::link_speed_reads_the_environment_and_times_a_round_trip_data() {
    QTest::addColumn<QByteArray>("ms");
    QTest::addColumn<QByteArray>("mbit");
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<qint64>("nanoseconds");
    QTest::newRow("unset: no delay")
        << QByteArray() << QByteArray() << qint64(1 << 20) << qint64(0);
    QTest::newRow("latency only") << QByteArray("50") << QByteArray() << qint64(1 << 20)
                                  << qint64(50000000);
    QTest::newRow("fractional latency")
        << QByteArray("0.5") << QByteArray() << qint64(0) << qint64(500000);
    QTest::newRow("8 Mbit/s: a microsecond a byte")
        << QByteArray("10") << QByteArray("8") << qint64(1000000) << qint64(1010000000);
    QTest::newRow("not numbers: no delay")
        << QByteArray("fast") << QByteArray("10x") << qint64(1000) << qint64(0);
    QTest::newRow("negative: no delay")
        << QByteArray("-5") << QByteArray("-1") << qint64(1000) << qint64(0);
}

void StandinTest::link_speed_reads_the_environment_and_times_a_round_trip() {
    QFETCH(QByteArray, ms);
    QFETCH(QByteArray, mbit);
    QFETCH(qint64, bytes);
    QFETCH(qint64, nanoseconds);
    using standin::storage::LinkSpeed;
    const LinkSpeed speed{LinkSpeed::parse(ms.isNull() ? nullptr : ms.constData()),
                          LinkSpeed::parse(mbit.isNull() ? nullptr : mbit.constData())};
    QCOMPARE(qint64(speed.roundTrip(std::uint64_t(bytes)).count()), nanoseconds);
}
