// The stand-in's own storage calls failing at each point in turn, the way
// SQLite tests itself: its SQLite file calls (through the fault VFS) and its
// LOB file calls fail once, or from that point on (a disk that stays bad),
// while a plain OCI client connects, stores, fetches or drops, or opens a
// schema file an older stand-in wrote. For every point: nothing crashes, the
// BLOB committed before the fault reads back whole afterwards, and a call that
// failed names a storage failure.
#include "tests/support/AlignedBytes.h"
#include "tests/support/OciClient.h"
#include "tests/support/OldSchemaFile.h"

#include "standin/accounts/Admin.h"
#include "standin/common/Sqlite.h"
#include "standin/hooks/FaultSwitch.h"

#include <QObject>
#include <QTemporaryDir>
#include <QTest>

#include <sodium.h>

#include <algorithm>
#include <set>

using standin::hooks::Fault;

namespace {

enum class Journey {
    Connect,
    Store,
    Fetch,
    StoreLarge,
    StoreLargeInPieces,
    FetchLarge,
    Drop,
    ConnectThenFetch,
    OpenOldSchemaFile
};

const std::vector<unsigned char> stored = [] {
    std::vector<unsigned char> bytes(96 * 1024);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>((i * 31) ^ (i >> 11));
    return bytes;
}();

// A value large enough, in aligned memory, for the direct transfers, with a tail
// that goes through the page cache; committed at key 3 for the large fetch.
const AlignedBytes& largeStored() {
    static const AlignedBytes bytes = [] {
        AlignedBytes b((9u << 20) + 12345);
        for (std::size_t i = 0; i < b.size(); ++i)
            b.data()[i] = static_cast<unsigned char>((i * 13) ^ (i >> 12));
        return b;
    }();
    return bytes;
}
constexpr int largeKey = 3;

// Whether `key` reads back as the large value, into aligned memory.
bool readsBackLarge(Connection& c, int key, bool& found) {
    AlignedBytes out(largeStored().size());
    const Connection::Row row = c.fetch(key, out.span());
    found = row.found;
    return row.found && row.length == out.size() &&
           std::equal(out.data(), out.data() + out.size(), largeStored().data());
}

// The server errors a failed storage call may surface as: busy, write, read,
// damaged block, table or LOB segment full.
const std::set<sb4> storageCodes = {54, 1114, 1115, 1578, 1653, 1691};

// What a journey's client saw: success, or the code and text of the call that failed.
struct Outcome {
    bool succeeded = true;
    sb4 code = 0;
    std::string message;
};

Outcome outcomeOf(const Connection& c, sword rc) {
    if (rc == OCI_SUCCESS)
        return {};
    return {false, c.code(), c.message()};
}

} // namespace

Q_DECLARE_METATYPE(Journey)
Q_DECLARE_METATYPE(standin::hooks::Fault)

class StorageFaultTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void committed_blob_survives_a_storage_fault_at_every_point_data();
    void committed_blob_survives_a_storage_fault_at_every_point();
    void sqlite_failures_read_as_the_server_errors_of_their_class_data();
    void sqlite_failures_read_as_the_server_errors_of_their_class();
    void login_to_a_locked_accounts_store_is_busy_not_a_wrong_password();
    void cheap_test_hash_is_refused_outside_tests();
    void full_hashes_of_now_and_before_log_in_outside_tests();

private:
    // TEST_TBL anew with the BLOB of key 1 committed, without faults.
    void rebuildTable();
    static bool connects(Journey journey) {
        return journey == Journey::Connect || journey == Journey::ConnectThenFetch ||
               journey == Journey::OpenOldSchemaFile;
    }
    // The names in scott's schema file that the stand-in's own objects once had.
    QString formerOwnNames() const;
    Outcome travel(Journey journey, Connection& c, int storeKey);
    void checkAfterwards(Journey journey, const Outcome& outcome, int storeKey);
    void expect(bool condition, const QString& problem);

    OciLibrary oci_;
    QTemporaryDir home_;
    QStringList problems_;
    std::vector<unsigned char> expected_ = stored; // the BLOB at key 1
};

void StorageFaultTest::initTestCase() {
    const std::string problem = oci_.load();
    QVERIFY2(problem.empty(), problem.c_str());
    QVERIFY(home_.isValid());
    qputenv("SELVANE_STANDIN_HOME", home_.path().toUtf8());
    qunsetenv("TWO_TASK");
    qunsetenv("ORACLE_SID");
    standin::accounts::createService(home_.path().toStdString(), "xe");
    standin::accounts::addAccount(home_.path().toStdString(), "xe", "scott", "tiger");
    rebuildTable();
}

void StorageFaultTest::rebuildTable() {
    Connection c(oci_);
    QCOMPARE(c.open("xe", "scott", "tiger"), OCI_SUCCESS);
    c.run(dropTableSql); // fails harmlessly when there is none
    QCOMPARE(c.run(createTableSql), OCI_SUCCESS);
    QCOMPARE(c.insert(1, &stored), OCI_SUCCESS);
    QCOMPARE(c.insert(largeKey, std::optional(largeStored().span())), OCI_SUCCESS);
}

void StorageFaultTest::committed_blob_survives_a_storage_fault_at_every_point_data() {
    QTest::addColumn<Journey>("journey");
    QTest::addColumn<Fault>("fault");
    const std::pair<const char*, Journey> journeys[] = {
        {"connect", Journey::Connect},
        {"store", Journey::Store},
        {"fetch", Journey::Fetch},
        {"store a large value", Journey::StoreLarge},
        {"store a large value in pieces", Journey::StoreLargeInPieces},
        {"fetch a large value", Journey::FetchLarge},
        {"drop", Journey::Drop},
        {"connect then fetch", Journey::ConnectThenFetch},
        {"open an older schema file, then fetch", Journey::OpenOldSchemaFile},
    };
    const std::pair<const char*, Fault> faults[] = {
        {"a storage call fails once", Fault::StorageFailsOnce},
        {"storage calls fail from then on", Fault::StorageFailsFromThen},
        {"a read fails once", Fault::ReadFailsOnce},
        {"reads fail from then on", Fault::ReadsFailFromThen},
    };
    for (const auto& [journeyName, journey] : journeys)
        for (const auto& [faultName, fault] : faults)
            QTest::addRow("%s, %s", journeyName, faultName) << journey << fault;
}

void StorageFaultTest::committed_blob_survives_a_storage_fault_at_every_point() {
    QFETCH(Journey, journey);
    QFETCH(Fault, fault);
    constexpr unsigned long runaway = 20000; // far more points than any journey has
    unsigned long n = 1;
    for (; n < runaway; ++n) {
        // Store and Drop change the table, and opening an older file takes it over: each
        // of their runs starts from it anew.
        if (journey == Journey::OpenOldSchemaFile)
            expected_ =
                testsupport::writeOldSchemaFile(home_.path().toStdString() + "/XE", "SCOTT").at(1);
        else if (n == 1 || journey == Journey::Store || journey == Journey::StoreLarge ||
                 journey == Journey::StoreLargeInPieces || journey == Journey::Drop)
            rebuildTable();
        if (QTest::currentTestFailed())
            QFAIL(qPrintable(QString("preparing the run with the fault at point %1").arg(n)));
        const int storeKey = 2;
        Outcome outcome;
        bool struck = false;
        {
            Connection c(oci_);
            if (!connects(journey))
                QCOMPARE(c.open("xe", "scott", "tiger"), OCI_SUCCESS);
            oci_.faultAt(static_cast<int>(fault), n);
            outcome = travel(journey, c, storeKey);
            struck = oci_.faultStruck() != 0;
            oci_.faultAt(0, 0);
        } // the journey's handles are freed here, as a client that gives up frees them

        problems_.clear();
        if (!outcome.succeeded)
            expect(struck && storageCodes.count(outcome.code) == 1,
                   QString("the journey failed with \"%1\"")
                       .arg(QString::fromStdString(outcome.message).trimmed()));
        checkAfterwards(journey, outcome, storeKey);
        QVERIFY2(
            problems_.isEmpty(),
            qPrintable(QString("with the fault at point %1: %2").arg(n).arg(problems_.join("; "))));
        if (!struck)
            break;
    }
    QVERIFY2(n < runaway, "the fault kept striking");
    qInfo("%s: %lu fault points", QTest::currentDataTag(), n - 1);
}

// The journey with the fault armed: the first call that fails ends it.
Outcome StorageFaultTest::travel(Journey journey, Connection& c, int storeKey) {
    if (connects(journey)) {
        const Outcome connected = outcomeOf(c, c.open("xe", "scott", "tiger"));
        if (journey == Journey::Connect || !connected.succeeded)
            return connected;
    }
    switch (journey) {
    case Journey::Store:
        return outcomeOf(c, c.insert(storeKey, &stored));
    case Journey::StoreLarge:
        return outcomeOf(c, c.insert(storeKey, std::optional(largeStored().span())));
    case Journey::StoreLargeInPieces: {
        // A whole aligned piece past the cache, then the rest through it.
        Connection::Pieces pieces;
        pieces.size = 8u << 20;
        return outcomeOf(c, c.insertInPieces(storeKey, largeStored().span(), pieces));
    }
    case Journey::FetchLarge: {
        bool found = false;
        const bool whole = readsBackLarge(c, largeKey, found);
        if (c.code() != 0)
            return {false, c.code(), c.message()};
        expect(whole, "a fetch reported success without the BLOB");
        return {};
    }
    case Journey::Drop:
        return outcomeOf(c, c.run(dropTableSql));
    default: {
        const Connection::Row row = c.fetch(1);
        if (c.code() != 0)
            return {false, c.code(), c.message()};
        // Success must mean the whole value: anything else is the worst bug there is.
        expect(row.found && row.blob == expected_, "a fetch reported success without the BLOB");
        return {};
    }
    }
}

// With no fault, a new session finds the committed BLOB whole (unless a Drop
// took it away), and a stored one whole or, when the Store failed, absent.
void StorageFaultTest::checkAfterwards(Journey journey, const Outcome& outcome, int storeKey) {
    Connection c(oci_);
    const sword connected = c.open("xe", "scott", "tiger");
    expect(connected == OCI_SUCCESS,
           "the next login failed: " + QString::fromStdString(c.message()).trimmed());
    if (connected != OCI_SUCCESS)
        return;
    const Connection::Row row = c.fetch(1);
    if (journey == Journey::Drop && outcome.succeeded) {
        expect(!row.found && c.code() == 942, "the dropped table still answers");
        return;
    }
    expect(row.found && row.blob == expected_,
           QString("the committed BLOB did not read back whole (%1 bytes, %2)")
               .arg(row.blob.size())
               .arg(QString::fromStdString(c.message()).trimmed()));
    if (journey == Journey::OpenOldSchemaFile)
        expect(formerOwnNames().isEmpty(),
               "the older names are still there after a clean open: " + formerOwnNames());
    if (journey == Journey::StoreLarge || journey == Journey::StoreLargeInPieces ||
        journey == Journey::FetchLarge) {
        bool found = false;
        const bool whole =
            readsBackLarge(c, journey == Journey::FetchLarge ? largeKey : storeKey, found);
        if (journey == Journey::FetchLarge || outcome.succeeded)
            expect(whole, "a large value reported as stored is not whole");
        else
            expect(!found || whole, "a failed store left a partial BLOB");
    }
    if (journey == Journey::Store) {
        const Connection::Row added = c.fetch(storeKey);
        expect(c.code() == 0 || c.code() == 1403, // 1403: no row
               "the stored row cannot be read: " + QString::fromStdString(c.message()).trimmed());
        if (outcome.succeeded)
            expect(added.found && added.blob == stored, "a store reported as success is not whole");
        else
            expect(!added.found || added.blob == stored, "a failed store left a partial BLOB");
    }
}

QString StorageFaultTest::formerOwnNames() const {
    const std::string path = home_.path().toStdString() + "/XE/SCOTT.db";
    sqlite3* raw = nullptr;
    sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    const standin::common::Db db(raw);
    try {
        const standin::common::Stmt s = standin::common::prepare(
            raw, "SELECT group_concat(name, ', ') FROM sqlite_schema WHERE name GLOB 'selvane_*'");
        if (standin::common::nextRow(s.get()) && sqlite3_column_text(s.get(), 0))
            return QString::fromUtf8(
                reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0)));
        return {};
    } catch (const std::exception& e) {
        return QString("(unreadable: %1)").arg(e.what());
    }
}

void StorageFaultTest::expect(bool condition, const QString& problem) {
    if (!condition)
        problems_ << problem;
}

void StorageFaultTest::sqlite_failures_read_as_the_server_errors_of_their_class_data() {
    QTest::addColumn<int>("sqliteCode");
    QTest::addColumn<int>("oraCode");
    QTest::newRow("busy") << SQLITE_BUSY << 54;
    QTest::newRow("busy in recovery") << SQLITE_BUSY_RECOVERY << 54;
    QTest::newRow("locked") << SQLITE_LOCKED << 54;
    QTest::newRow("read") << SQLITE_IOERR_READ << 1115;
    QTest::newRow("short read") << SQLITE_IOERR_SHORT_READ << 1115;
    QTest::newRow("lock call") << SQLITE_IOERR_LOCK << 1115;
    QTest::newRow("cannot open") << SQLITE_CANTOPEN << 1115;
    QTest::newRow("write") << SQLITE_IOERR_WRITE << 1114;
    QTest::newRow("sync") << SQLITE_IOERR_FSYNC << 1114;
    QTest::newRow("truncate") << SQLITE_IOERR_TRUNCATE << 1114;
    QTest::newRow("read-only file") << SQLITE_READONLY << 1114;
    QTest::newRow("disk full") << SQLITE_FULL << 1653;
    QTest::newRow("damaged file") << SQLITE_CORRUPT << 1578;
    QTest::newRow("not a database") << SQLITE_NOTADB << 1578;
    QTest::newRow("out of memory") << SQLITE_NOMEM << 4030;
    QTest::newRow("constraint: the caller's to name") << SQLITE_CONSTRAINT_UNIQUE << 0;
    QTest::newRow("plain error: the caller's to name") << SQLITE_ERROR << 0;
}

void StorageFaultTest::sqlite_failures_read_as_the_server_errors_of_their_class() {
    QFETCH(int, sqliteCode);
    QFETCH(int, oraCode);
    QCOMPARE(standin::common::serverCodeOf(sqliteCode), oraCode);
}

// A login only reads the accounts store: another process writing to it is no
// obstacle. One that shuts readers out past the busy timeout (exclusive locking
// mode) makes the login answer "resource busy", not "invalid username/password".
void StorageFaultTest::login_to_a_locked_accounts_store_is_busy_not_a_wrong_password() {
    const std::string accounts = home_.path().toStdString() + "/XE/accounts.db";
    for (const char* lock : {"BEGIN IMMEDIATE", "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE"}) {
        sqlite3* raw = nullptr;
        QCOMPARE(sqlite3_open_v2(accounts.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr),
                 SQLITE_OK);
        const standin::common::Db holder(raw);
        QCOMPARE(sqlite3_exec(raw, lock, nullptr, nullptr, nullptr), SQLITE_OK);
        Connection c(oci_);
        const bool exclusive = std::string_view(lock).starts_with("PRAGMA");
        QCOMPARE(c.open("xe", "scott", "tiger"), exclusive ? OCI_ERROR : OCI_SUCCESS);
        if (exclusive)
            QCOMPARE(c.code(), 54);
    }
    Connection again(oci_);
    QCOMPARE(again.open("xe", "scott", "tiger"), OCI_SUCCESS);
}

// The tests' cheap password hash works only where the test-only variable is set:
// elsewhere the account is refused, so it cannot pass into a real set-up unnoticed.
void StorageFaultTest::cheap_test_hash_is_refused_outside_tests() {
    QCOMPARE(qgetenv(standin::accounts::cheapHashVariable), QByteArray("1"));
    qunsetenv(standin::accounts::cheapHashVariable);
    Connection c(oci_);
    const sword refused = c.open("xe", "scott", "tiger");
    const sb4 code = c.code();
    qputenv(standin::accounts::cheapHashVariable, "1");
    QCOMPARE(refused, OCI_ERROR);
    QCOMPARE(code, 28040);
    Connection again(oci_);
    QCOMPARE(again.open("xe", "scott", "tiger"), OCI_SUCCESS);
}

// Outside tests, an account hashed now and one hashed at the interactive limits an
// earlier stand-in used both log in, and a wrong password is still refused.
void StorageFaultTest::full_hashes_of_now_and_before_log_in_outside_tests() {
    const std::string home = home_.path().toStdString();
    qunsetenv(standin::accounts::cheapHashVariable);
    standin::accounts::addAccount(home, "xe", "now", "pass-now");
    char before[crypto_pwhash_STRBYTES];
    QCOMPARE(crypto_pwhash_str(before, "pass-before", 11, crypto_pwhash_OPSLIMIT_INTERACTIVE,
                               crypto_pwhash_MEMLIMIT_INTERACTIVE),
             0);
    standin::accounts::addAccount(home, "xe", "before", "placeholder");
    {
        sqlite3* raw = nullptr;
        QCOMPARE(sqlite3_open_v2((home + "/XE/accounts.db").c_str(), &raw, SQLITE_OPEN_READWRITE,
                                 nullptr),
                 SQLITE_OK);
        const standin::common::Db db(raw);
        const std::string sql =
            "UPDATE account SET hash = '" + std::string(before) + "' WHERE name = 'BEFORE'";
        QCOMPARE(sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    }
    sword now = 0, earlier = 0, wrong = 0;
    sb4 wrongCode = 0;
    {
        Connection a(oci_), b(oci_), c(oci_);
        now = a.open("xe", "now", "pass-now");
        earlier = b.open("xe", "before", "pass-before");
        wrong = c.open("xe", "before", "pass-now");
        wrongCode = c.code();
    }
    qputenv(standin::accounts::cheapHashVariable, "1");
    QCOMPARE(now, OCI_SUCCESS);
    QCOMPARE(earlier, OCI_SUCCESS);
    QCOMPARE(wrong, OCI_ERROR);
    QCOMPARE(wrongCode, 1017);
}

QTEST_GUILESS_MAIN(StorageFaultTest)

#include "main.moc"
