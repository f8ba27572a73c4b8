// Power cuts at every point, the way SQLite tests itself: the stand-in's write
// log records every write and sync a journey makes (connect, create table,
// store small and in pieces, drop, and the orphan sweep of the next connect);
// at each point the disk model builds the states a cut would leave (synced
// bytes kept, the rest kept, lost or torn, new entries there or not), and a
// fresh client opens each: a store confirmed before the cut reads back whole,
// one not yet confirmed is absent or whole, SQLite's integrity check passes,
// and the next connect's sweep removes no file a row names and leaves no orphan.
#include "tests/powercuts/DiskModel.h"
#include "tests/support/OciClient.h"

#include "standin/accounts/Admin.h"
#include "standin/common/OwnNames.h"
#include "standin/common/Sqlite.h"
#include "standin/hooks/WriteLog.h"

#include <QCryptographicHash>
#include <QDir>
#include <QObject>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <set>

using powercut::Cut;
using powercut::DiskModel;
using powercut::Tree;
using standin::hooks::WriteOp;

namespace {

enum class Journey {
    Connect,
    CreateTable,
    FirstStore,
    // The value folder is there but its entry was never made durable: the sync after its mkdir
    // failed in an earlier store.
    StoreIntoUnsyncedFolder,
    Store,
    StoreInPieces,
    Drop,
    OrphanSweep
};

std::vector<unsigned char> pattern(std::size_t size, unsigned salt) {
    std::vector<unsigned char> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<unsigned char>((i * 31 + salt) ^ (i >> 11));
    return bytes;
}

const std::vector<unsigned char> first = pattern(96 * 1024, 1);             // key 1, there before
const std::vector<unsigned char> second = pattern(70 * 1024, 2);            // key 2, stored small
const std::vector<unsigned char> inPieces = pattern((1u << 20) + 12345, 3); // key 2, in pieces
const std::vector<unsigned char> third = pattern(5000, 4);                  // key 3, there before

// The cuts taken at each point; Some draws from a seed of the point.
std::vector<Cut> cutsAt(unsigned point) {
    using K = Cut::Kept;
    return {
        {K::Synced, K::Synced, 512, 0},
        {K::All, K::All, 512, 0},
        {K::Synced, K::All, 512, 0},
        {K::All, K::Synced, 512, 0},
        {K::Some, K::Some, 512, point * 2 + 1},
        {K::Some, K::Some, 4096, point * 2 + 2},
    };
}

QByteArray digestOf(const Tree& tree) {
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const std::string& folder : tree.folders)
        hash.addData(QByteArray::fromStdString(folder + "/\n"));
    for (const auto& [path, bytes] : tree.files) {
        hash.addData(QByteArray::fromStdString(path + "\n" + std::to_string(bytes.size()) + "\n"));
        hash.addData(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    }
    return hash.result();
}

QString kept(Cut::Kept k) {
    return k == Cut::Kept::Synced ? "synced" : k == Cut::Kept::All ? "all" : "some";
}

QString describe(const powercut::Change& change, const std::string& home) {
    static const char* const names[] = {"?",    "create",      "write",  "truncate",
                                        "sync", "sync folder", "remove", "make folder"};
    const char* name = change.op > 0 && change.op < 8 ? names[change.op] : "?";
    return QString("%1 %2 at %3, %4 bytes")
        .arg(name,
             QString::fromStdString(change.path.substr(std::min(home.size(), change.path.size()))))
        .arg(change.offset)
        .arg(change.size);
}

// The value files of a LOB folder, by id.
std::set<std::int64_t> valueFiles(const std::string& folder) {
    std::set<std::int64_t> ids;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (!name.empty() && name.find_first_not_of("0123456789") == std::string::npos)
            ids.insert(std::stoll(name));
    }
    return ids;
}

} // namespace

Q_DECLARE_METATYPE(Journey)
Q_DECLARE_METATYPE(std::vector<powercut::Change>)
Q_DECLARE_METATYPE(powercut::Cut)
Q_DECLARE_METATYPE(powercut::Tree)

class PowerCutTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void model_keeps_what_was_synced_data();
    void model_keeps_what_was_synced();
    void model_tears_a_write_at_sector_boundaries();
    void confirmed_work_survives_a_power_cut_at_every_point_data();
    void confirmed_work_survives_a_power_cut_at_every_point();

private:
    // Brings `home` to the state the journey starts from; `live` is the journey's
    // session, open when the journey does not begin by connecting.
    void prepare(Journey journey, const std::string& home, std::unique_ptr<Connection>& live);
    // The journey's one step, recorded; true when the client confirmed it.
    bool travel(Journey journey, std::unique_ptr<Connection>& live);
    // The checks on one state, with its home set; what failed, if anything.
    QStringList check(Journey journey, bool confirmed, const std::string& home);

    OciLibrary oci_;
};

void PowerCutTest::initTestCase() {
    const std::string problem = oci_.load();
    QVERIFY2(problem.empty(), problem.c_str());
    qunsetenv("TWO_TASK");
    qunsetenv("ORACLE_SID");
}

void PowerCutTest::model_keeps_what_was_synced_data() {
    QTest::addColumn<std::vector<powercut::Change>>("changes");
    QTest::addColumn<Cut>("cut");
    QTest::addColumn<Tree>("left");
    using K = Cut::Kept;
    const auto at = [](std::string relative) { return "/r/" + relative; };
    const auto change = [&](WriteOp op, std::string relative, std::string data = {},
                            std::uint64_t offset = 0) {
        return powercut::Change{int(op), at(std::move(relative)), offset, data.size(), data};
    };
    const Tree start{{{"d/old", "0123456789"}}, {"d"}};
    const std::vector<powercut::Change> written = {change(WriteOp::Write, "d/old", "AB", 2)};
    QTest::newRow("an unsynced write is lost") << written << Cut{K::Synced, K::Synced} << start;
    QTest::newRow("an unsynced write may be kept")
        << written << Cut{K::All, K::All} << Tree{{{"d/old", "01AB456789"}}, {"d"}};
    std::vector<powercut::Change> synced = written;
    synced.push_back(change(WriteOp::Sync, "d/old"));
    QTest::newRow("a synced write is kept")
        << synced << Cut{K::Synced, K::Synced} << Tree{{{"d/old", "01AB456789"}}, {"d"}};
    const std::vector<powercut::Change> created = {change(WriteOp::Create, "d/new"),
                                                   change(WriteOp::Write, "d/new", "xyz"),
                                                   change(WriteOp::Sync, "d/new")};
    QTest::newRow("a synced file in an unsynced folder may be missing")
        << created << Cut{K::Synced, K::Synced} << start;
    QTest::newRow("a synced file in an unsynced folder may be there")
        << created << Cut{K::Synced, K::All}
        << Tree{{{"d/old", "0123456789"}, {"d/new", "xyz"}}, {"d"}};
    std::vector<powercut::Change> removed = {change(WriteOp::Remove, "d/old")};
    QTest::newRow("a removal not synced may be undone")
        << removed << Cut{K::All, K::Synced} << start;
    removed.push_back(change(WriteOp::SyncFolder, "d"));
    QTest::newRow("a synced removal stays")
        << removed << Cut{K::Synced, K::Synced} << Tree{{}, {"d"}};
}

void PowerCutTest::model_keeps_what_was_synced() {
    QFETCH(std::vector<powercut::Change>, changes);
    QFETCH(Cut, cut);
    QFETCH(Tree, left);
    DiskModel model("/r", {{{"d/old", "0123456789"}}, {"d"}});
    for (const powercut::Change& change : changes)
        QVERIFY(model.apply(change));
    const Tree after = model.afterCut(cut);
    QCOMPARE(after.folders, left.folders);
    QCOMPARE(after.files, left.files);
}

// A write not yet synced reaches the disk sector by sector, each whole or not at all;
// over a few cuts, each way turns up.
void PowerCutTest::model_tears_a_write_at_sector_boundaries() {
    DiskModel model("/r", {{{"f", "01234567"}}, {}});
    QVERIFY(model.apply({int(WriteOp::Write), "/r/f", 2, 8, "abcdefgh"}));
    // Its sectors of 4 bytes: "ab" (bytes 2-3), "cdef" (4-7) and "gh" (8-9, past the end).
    const std::set<std::string> possible = {"01234567",   "01ab4567",   "0123cdef",   "01abcdef",
                                            "01234567gh", "01ab4567gh", "0123cdefgh", "01abcdefgh"};
    std::set<std::string> seen;
    for (unsigned seed = 0; seed < 64; ++seed)
        seen.insert(model.afterCut({Cut::Kept::Some, Cut::Kept::Synced, 4, seed}).files.at("f"));
    QCOMPARE(seen, possible);
}

void PowerCutTest::confirmed_work_survives_a_power_cut_at_every_point_data() {
    QTest::addColumn<Journey>("journey");
    QTest::newRow("connect, the first time") << Journey::Connect;
    QTest::newRow("create table") << Journey::CreateTable;
    QTest::newRow("store, the first value") << Journey::FirstStore;
    QTest::newRow("store into a value folder never synced") << Journey::StoreIntoUnsyncedFolder;
    QTest::newRow("store") << Journey::Store;
    QTest::newRow("store in pieces") << Journey::StoreInPieces;
    QTest::newRow("drop") << Journey::Drop;
    QTest::newRow("connect, sweeping orphans") << Journey::OrphanSweep;
}

void PowerCutTest::confirmed_work_survives_a_power_cut_at_every_point() {
    QFETCH(Journey, journey);
    QTemporaryDir journeyHome;
    const std::string home = QDir(journeyHome.path()).canonicalPath().toStdString();
    qputenv("SELVANE_STANDIN_HOME", QByteArray::fromStdString(home));
    std::unique_ptr<Connection> live;
    prepare(journey, home, live);
    if (QTest::currentTestFailed())
        return;
    const std::string lobs = home + "/XE/SCOTT.lobs";
    Tree start = powercut::readTree(home);
    if (journey == Journey::StoreIntoUnsyncedFolder)
        start.folders.erase("XE/SCOTT.lobs");

    oci_.recordWrites(1);
    const bool stepped = travel(journey, live);
    const unsigned long confirmedAt = oci_.recordedWriteCount();
    live.reset(); // logging off checkpoints: part of the journey
    const unsigned long count = oci_.recordedWriteCount();
    std::vector<powercut::Change> changes;
    for (unsigned long i = 0; i < count; ++i) {
        const standin::hooks::RecordedWrite& w = *oci_.recordedWrite(i);
        changes.push_back(
            {w.op, w.path, w.offset, w.size,
             w.data ? std::string(reinterpret_cast<const char*>(w.data), w.size) : std::string()});
    }
    oci_.recordWrites(0);
    QVERIFY2(stepped, "the journey itself failed");
    if (journey == Journey::FirstStore)
        QVERIFY2(
            std::any_of(changes.begin(), changes.end(),
                        [](const powercut::Change& c) { return c.op == int(WriteOp::MakeFolder); }),
            "the first store made no value folder");

    DiskModel model(home, start);
    if (journey == Journey::StoreIntoUnsyncedFolder)
        QVERIFY(model.apply({int(WriteOp::MakeFolder), lobs, 0, 0, {}}));
    std::set<std::pair<QByteArray, bool>> seen;
    unsigned long states = 0;
    for (unsigned long point = 0; point <= changes.size(); ++point) {
        if (point > 0)
            QVERIFY2(model.apply(changes[point - 1]),
                     qPrintable(QString("unknown change %1").arg(changes[point - 1].op)));
        const bool confirmed = point >= confirmedAt;
        for (const Cut& cut : cutsAt(unsigned(point))) {
            const Tree left = model.afterCut(cut);
            if (!seen.insert({digestOf(left), confirmed}).second)
                continue;
            ++states;
            QTemporaryDir crashHome;
            const std::string at = QDir(crashHome.path()).canonicalPath().toStdString();
            powercut::writeTree(left, at);
            qputenv("SELVANE_STANDIN_HOME", QByteArray::fromStdString(at));
            const QStringList problems = check(journey, confirmed, at);
            QVERIFY2(problems.isEmpty(),
                     qPrintable(QString("cut after change %1 of %2 (%3; bytes %4, entries %5 "
                                        "kept, sector %6): %7")
                                    .arg(point)
                                    .arg(changes.size())
                                    .arg(point > 0 ? describe(changes[point - 1], home) : "none")
                                    .arg(kept(cut.bytes), kept(cut.entries))
                                    .arg(cut.sector)
                                    .arg(problems.join("; "))));
        }
    }
    qInfo("%s: %lu crash states at %zu points", QTest::currentDataTag(), states,
          changes.size() + 1);
}

void PowerCutTest::prepare(Journey journey, const std::string& home,
                           std::unique_ptr<Connection>& live) {
    standin::accounts::createService(home, "xe");
    standin::accounts::addAccount(home, "xe", "scott", "tiger");
    if (journey == Journey::Connect)
        return;
    {
        Connection c(oci_);
        QCOMPARE(c.open("xe", "scott", "tiger"), OCI_SUCCESS);
        if (journey != Journey::CreateTable)
            QCOMPARE(c.run(createTableSql), OCI_SUCCESS);
        if (journey != Journey::CreateTable && journey != Journey::FirstStore &&
            journey != Journey::StoreIntoUnsyncedFolder)
            QCOMPARE(c.insert(1, &first), OCI_SUCCESS);
        if (journey == Journey::Drop || journey == Journey::OrphanSweep) {
            QCOMPARE(c.insert(2, &second), OCI_SUCCESS);
            QCOMPARE(c.insert(3, &third), OCI_SUCCESS);
        }
    }
    if (journey == Journey::OrphanSweep) {
        // What a process that died leaves: a value whose row was deleted but whose file
        // the deleting session never removed, and a value it was still storing.
        const std::string lobs = home + "/XE/SCOTT.lobs";
        const std::set<std::int64_t> ids = valueFiles(lobs);
        QVERIFY(!ids.empty());
        const std::int64_t gone = *ids.rbegin() + 5, staged = gone + 1;
        std::filesystem::copy_file(lobs + "/" + std::to_string(*ids.begin()),
                                   lobs + "/" + std::to_string(gone));
        std::filesystem::copy_file(lobs + "/" + std::to_string(*ids.begin()),
                                   lobs + "/" + std::to_string(staged));
        sqlite3* raw = nullptr;
        QCOMPARE(
            sqlite3_open_v2((home + "/XE/SCOTT.db").c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr),
            SQLITE_OK);
        const standin::common::Db db(raw);
        const std::string sql = "INSERT INTO " + std::string(standin::common::ownGoneLobs.sql) +
                                "(id) VALUES(" + std::to_string(gone) + ")";
        QCOMPARE(sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        return;
    }
    live = std::make_unique<Connection>(oci_);
    QCOMPARE(live->open("xe", "scott", "tiger"), OCI_SUCCESS);
    if (journey == Journey::StoreIntoUnsyncedFolder) {
        // A commit first, so that SQLite's own sync of the schema's folder, made once per
        // session, is behind us and cannot make the value folder durable by the way.
        QCOMPARE(live->insert(5, nullptr), OCI_SUCCESS);
        QVERIFY(std::filesystem::create_directory(home + "/XE/SCOTT.lobs"));
    }
}

bool PowerCutTest::travel(Journey journey, std::unique_ptr<Connection>& live) {
    switch (journey) {
    case Journey::Connect:
    case Journey::OrphanSweep:
        live = std::make_unique<Connection>(oci_);
        return live->open("xe", "scott", "tiger") == OCI_SUCCESS;
    case Journey::CreateTable:
        return live->run(createTableSql) == OCI_SUCCESS;
    case Journey::FirstStore:
    case Journey::StoreIntoUnsyncedFolder:
    case Journey::Store:
        return live->insert(2, &second) == OCI_SUCCESS;
    case Journey::StoreInPieces: {
        Connection::Pieces pieces;
        pieces.size = 256 * 1024;
        return live->insertInPieces(2, inPieces, pieces) == OCI_SUCCESS;
    }
    case Journey::Drop:
        return live->run(dropTableSql) == OCI_SUCCESS;
    }
    return false;
}

QStringList PowerCutTest::check(Journey journey, bool confirmed, const std::string& home) {
    QStringList problems;
    const auto expect = [&](bool condition, const QString& problem) {
        if (!condition)
            problems << problem;
    };
    const std::string lobs = home + "/XE/SCOTT.lobs";
    const std::set<std::int64_t> before = valueFiles(lobs);
    {
        Connection c(oci_);
        if (c.open("xe", "scott", "tiger") != OCI_SUCCESS)
            return {"the next connect failed: " + QString::fromStdString(c.message()).trimmed()};
        // 0: whole; 1: absent (no row); 2: no table; 3: anything else.
        const auto readBack = [&](int key, const std::vector<unsigned char>& bytes) {
            const Connection::Row row = c.fetch(key);
            if (row.found)
                return row.blob == bytes ? 0 : 3;
            return c.code() == 1403 ? 1 : c.code() == 942 ? 2 : 3;
        };
        switch (journey) {
        case Journey::Connect:
            break;
        case Journey::CreateTable: {
            const int table = readBack(1, first);
            expect(table == 1 || (!confirmed && table == 2),
                   QString("the table reads as %1").arg(table));
            break;
        }
        case Journey::FirstStore:
        case Journey::StoreIntoUnsyncedFolder:
        case Journey::Store:
        case Journey::StoreInPieces: {
            if (journey != Journey::FirstStore && journey != Journey::StoreIntoUnsyncedFolder)
                expect(readBack(1, first) == 0, "the row stored before is not whole");
            const int added = readBack(2, journey == Journey::StoreInPieces ? inPieces : second);
            expect(added == 0 || (!confirmed && added == 1),
                   confirmed ? "a confirmed store is not whole"
                             : "a store not yet confirmed is neither absent nor whole");
            break;
        }
        case Journey::Drop: {
            const int one = readBack(1, first), two = readBack(2, second);
            const int three = readBack(3, third);
            const bool dropped = one == 2 && two == 2 && three == 2;
            const bool whole = one == 0 && two == 0 && three == 0;
            expect(
                dropped || (!confirmed && whole),
                QString("after the drop the rows read as %1, %2, %3").arg(one).arg(two).arg(three));
            break;
        }
        case Journey::OrphanSweep:
            expect(readBack(1, first) == 0 && readBack(3, third) == 0 && readBack(2, second) == 0,
                   "a committed row is not whole");
            break;
        }
    }
    // With the client gone: the schema file as SQLite sees it.
    sqlite3* raw = nullptr;
    if (sqlite3_open_v2((home + "/XE/SCOTT.db").c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr) !=
        SQLITE_OK) {
        sqlite3_close(raw);
        return problems << "the schema file does not open";
    }
    const standin::common::Db db(raw);
    try {
        standin::common::Stmt integrity = standin::common::prepare(raw, "PRAGMA integrity_check");
        std::string verdict;
        while (standin::common::nextRow(integrity.get()))
            verdict += reinterpret_cast<const char*>(sqlite3_column_text(integrity.get(), 0));
        expect(verdict == "ok", "integrity check: " + QString::fromStdString(verdict));
        std::map<std::int64_t, std::uint64_t> named;
        standin::common::Stmt values = standin::common::prepare(
            raw, "SELECT id, length FROM " + std::string(standin::common::ownLobs.sql));
        while (standin::common::nextRow(values.get()))
            named[sqlite3_column_int64(values.get(), 0)] =
                std::uint64_t(sqlite3_column_int64(values.get(), 1));
        const std::set<std::int64_t> after = valueFiles(lobs);
        for (const auto& [id, length] : named) {
            std::error_code error;
            const std::uintmax_t size =
                std::filesystem::file_size(lobs + "/" + std::to_string(id), error);
            if (!after.count(id))
                problems << QString(before.count(id)
                                        ? "the sweep removed value %1, which a row names"
                                        : "value %1, which a row names, is missing")
                                .arg(id);
            else
                expect(!error && size == length, QString("value %1 holds %2 bytes, its row says %3")
                                                     .arg(id)
                                                     .arg(size)
                                                     .arg(length));
        }
        for (const std::int64_t id : after)
            expect(named.count(id) == 1, QString("value %1, which no row names, was left").arg(id));
    } catch (const std::exception& e) {
        problems << QString("the schema file cannot be read: %1").arg(e.what());
    }
    return problems;
}

QTEST_GUILESS_MAIN(PowerCutTest)

#include "main.moc"
