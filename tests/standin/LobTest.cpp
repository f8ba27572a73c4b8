// Stand-in contract cases for BLOBs and sessions: round trips of many sizes,
// NULL values, LOB storage following rows and tables, locators that outlive
// their rows, stores cut short by a lost session or a killed process, and work
// left open when a session ends.
#include "StandinTest.h"

#include "tests/support/AlignedBytes.h"

#include "standin/common/OwnNames.h"
#include "standin/hooks/FaultSwitch.h"

#include <QTest>

#include <sqlite3.h>

#include <chrono>
#include <csignal>
#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

std::vector<std::string> StandinTest::lobFiles() const {
    std::vector<std::string> names;
    if (DIR* dir = ::opendir((homePath_ + "/XE/SCOTT.lobs").c_str())) {
        while (const dirent* e = ::readdir(dir))
            if (e->d_name[0] >= '1' && e->d_name[0] <= '9')
                names.emplace_back(e->d_name);
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end(), [](const std::string& x, const std::string& y) {
        return x.size() != y.size() ? x.size() < y.size() : x < y;
    });
    return names;
}

void StandinTest::blob_round_trip_data() {
    QTest::addColumn<qint64>("size");
    QTest::newRow("one byte") << qint64(1);
    QTest::newRow("largest ub2 length") << qint64(65535);
    QTest::newRow("one past the ub2 length") << qint64(65536);
    QTest::newRow("exactly one chunk") << qint64(4 << 20);
    QTest::newRow("several MiB across chunks") << qint64((9 << 20) + 12345);
    // Larger than one SQLite value may be; slow under the sanitizers, so on request only.
    if (qEnvironmentVariableIsSet("SELVANE_STANDIN_BIG_BLOB"))
        QTest::newRow("beyond SQLite's value limit") << qint64(1100000000);
}

void StandinTest::blob_round_trip() {
    QFETCH(qint64, size);
    const std::vector<unsigned char> bytes = pattern(static_cast<std::size_t>(size));
    Connection c(oci_);
    QCOMPARE(c.open("xe", "scott", "tiger"), OCI_SUCCESS);
    QCOMPARE(c.insert(7, &bytes), OCI_SUCCESS);
    const Connection::Row row = c.fetch(7);
    QVERIFY(row.found);
    QCOMPARE(row.key, std::string("7"));
    QCOMPARE(row.blobIndicator, sb2(OCI_IND_NOTNULL));
    QCOMPARE(row.blob.size(), bytes.size());
    QVERIFY(row.blob == bytes);
}

// The program's own large buffers are page-aligned, and the stand-in moves
// their whole blocks past the page cache; the rest, and any unaligned buffer,
// goes through it. Every split must give back the same bytes.
void StandinTest::large_blob_in_aligned_memory_round_trip_data() {
    QTest::addColumn<qint64>("size");
    QTest::addColumn<int>("readOffset"); // where in an aligned buffer the fetch lands
    QTest::newRow("whole blocks, read aligned") << qint64(8 << 20) << 0;
    QTest::newRow("whole blocks and a tail, read aligned") << qint64((9 << 20) + 12345) << 0;
    QTest::newRow("whole blocks and a tail, read unaligned") << qint64((9 << 20) + 12345) << 1;
    QTest::newRow("just below the direct size") << qint64((8 << 20) - 1) << 0;
    QTest::newRow("more than one read piece") << qint64((64 << 20) + 4096 + 7) << 0;
}

void StandinTest::large_blob_in_aligned_memory_round_trip() {
    QFETCH(qint64, size);
    QFETCH(int, readOffset);
    const std::vector<unsigned char> bytes = pattern(static_cast<std::size_t>(size), 11);
    const AlignedBytes stored = AlignedBytes::copyOf(bytes);
    Connection c(oci_);
    QCOMPARE(c.open("xe", "scott", "tiger"), OCI_SUCCESS);
    QCOMPARE(c.insert(7, std::optional(stored.span())), OCI_SUCCESS);
    AlignedBytes read(bytes.size() + std::size_t(readOffset));
    const Connection::Row row = c.fetch(7, read.span().subspan(std::size_t(readOffset)));
    QVERIFY(row.found);
    QCOMPARE(row.length, bytes.size());
    QVERIFY(std::equal(bytes.begin(), bytes.end(), read.data() + readOffset));
    // Fetched into a vector (unaligned), the same bytes.
    QVERIFY(c.fetch(7).blob == bytes);
}

// A value sent OCI_DATA_AT_EXEC comes from the client's callback piece by
// piece, the way the program sends a large file; whole aligned pieces go past
// the page cache as a buffer in place does.
void StandinTest::blob_in_pieces_round_trip_data() {
    QTest::addColumn<qint64>("size");
    QTest::addColumn<qint64>("pieceSize");
    QTest::newRow("one piece") << qint64(1000) << qint64(4096);
    QTest::newRow("first and last") << qint64(5000) << qint64(4096);
    QTest::newRow("whole pieces, then an empty last one") << qint64(3 * 4096) << qint64(4096);
    QTest::newRow("pieces of one byte") << qint64(7) << qint64(1);
    QTest::newRow("aligned pieces past the cache, and a tail")
        << qint64((24 << 20) + 4097) << qint64(8 << 20);
}

void StandinTest::blob_in_pieces_round_trip() {
    QFETCH(qint64, size);
    QFETCH(qint64, pieceSize);
    const std::vector<unsigned char> bytes = pattern(static_cast<std::size_t>(size), 5);
    const AlignedBytes aligned = AlignedBytes::copyOf(bytes);
    Connection c(oci_);
    QCOMPARE(c.open("xe", "scott", "tiger"), OCI_SUCCESS);
    Connection::Pieces how;
    how.size = std::size_t(pieceSize);
    QCOMPARE(c.insertInPieces(7, aligned.span(), how), OCI_SUCCESS);
    QCOMPARE(how.calls, int((size + pieceSize) / pieceSize));
    const Connection::Row row = c.fetch(7);
    QVERIFY(row.found);
    QCOMPARE(row.blob.size(), bytes.size());
    QVERIFY(row.blob == bytes);
    QCOMPARE(lobFiles().size(), std::size_t(1));
}

// Whatever stops a value in pieces, the statement fails and nothing of it
// stays: no row, no file.
void StandinTest::pieces_that_cannot_be_taken_store_nothing_data() {
    QTest::addColumn<int>("failAt");
    QTest::addColumn<QByteArray>("codes");
    QTest::addColumn<bool>("registered");
    QTest::addColumn<int>("error");
    const QByteArray none;
    QTest::newRow("the callback stops at once") << 0 << none << true << 24343;
    QTest::newRow("the callback stops after two pieces") << 2 << none << true << 24343;
    QTest::newRow("a next piece first") << -1 << QByteArray("\x02\x03", 2) << true << 24300;
    QTest::newRow("a first piece after the first")
        << -1 << QByteArray("\x01\x01\x03", 3) << true << 24300;
    QTest::newRow("a piece code that does not exist")
        << -1 << QByteArray("\x07", 1) << true << 24300;
    QTest::newRow("an empty piece that is not the last")
        << -1 << QByteArray("\x01\x02\x02\x02\x02\x02", 6) << true << 24300;
    QTest::newRow("no callback given (polling)") << -1 << none << false << 3001;
}

void StandinTest::pieces_that_cannot_be_taken_store_nothing() {
    QFETCH(int, failAt);
    QFETCH(QByteArray, codes);
    QFETCH(bool, registered);
    QFETCH(int, error);
    const std::vector<unsigned char> bytes = pattern(20000, 3);
    Connection c(oci_);
    QCOMPARE(c.open("xe", "scott", "tiger"), OCI_SUCCESS);
    Connection::Pieces how;
    how.failAt = failAt;
    how.codes.assign(codes.begin(), codes.end());
    how.registered = registered;
    QCOMPARE(c.insertInPieces(7, bytes, how), OCI_ERROR);
    QCOMPARE(c.code(), error);
    QVERIFY(!c.fetch(7).found);
    QCOMPARE(lobFiles(), std::vector<std::string>{});
    // The session carries on: the same value in order goes in whole.
    Connection::Pieces plain;
    QCOMPARE(c.insertInPieces(7, bytes, plain), OCI_SUCCESS);
    QVERIFY(c.fetch(7).blob == bytes);
}

// A bind in pieces anywhere but a BLOB column of an insert is refused when the
// statement runs, before anything reads its (absent) value in place.
void StandinTest::pieces_are_taken_for_blob_columns_only() {
    Connection& c = scott();
    const OCICallbackInBind never = [](void*, OCIBind*, ub4, ub4, void**, ub4*, ub1*,
                                       void**) -> sb4 { return OCI_ERROR; };
    for (const char* sql : {insertSql, selectSql}) {
        OCIStmt* stmt = c.prepare(sql);
        OCIBind* key = nullptr;
        OCIBind* blob = nullptr;
        QCOMPARE(oci_.OCIBindByName(stmt, &key, c.err, reinterpret_cast<const OraText*>(":ts_no"),
                                    6, nullptr, 4, SQLT_BIN, nullptr, nullptr, nullptr, 0, nullptr,
                                    OCI_DATA_AT_EXEC),
                 OCI_SUCCESS);
        QCOMPARE(oci_.OCIBindDynamic(key, c.err, nullptr, never, nullptr, nullptr), OCI_SUCCESS);
        if (std::string_view(sql) == insertSql)
            oci_.OCIBindByName(stmt, &blob, c.err, reinterpret_cast<const OraText*>(":tsblob"), 7,
                               nullptr, 0, SQLT_LBI, nullptr, nullptr, nullptr, 0, nullptr,
                               OCI_DEFAULT);
        QCOMPARE(c.execute(stmt, std::string_view(sql) == insertSql ? 1 : 0), OCI_ERROR);
        QCOMPARE(c.code(), 3001);
        c.release(stmt);
    }
    QVERIFY(!c.fetch(0).found);
}

void StandinTest::null_blob_comes_back_with_null_indicator() {
    Connection c(oci_);
    QCOMPARE(c.open("xe", "scott", "tiger"), OCI_SUCCESS);
    const std::vector<unsigned char> empty;
    QCOMPARE(c.insert(1, nullptr), OCI_SUCCESS);
    QCOMPARE(c.insert(2, &empty), OCI_SUCCESS); // a zero-length value is NULL, as in Oracle
    // The same in pieces: NULL by its indicator, or no bytes at all.
    Connection::Pieces null;
    null.null = true;
    const std::vector<unsigned char> five = pattern(5);
    QCOMPARE(c.insertInPieces(3, five, null), OCI_SUCCESS);
    Connection::Pieces nothing;
    QCOMPARE(c.insertInPieces(4, {}, nothing), OCI_SUCCESS);
    for (int key : {1, 2, 3, 4}) {
        const Connection::Row row = c.fetch(key);
        QVERIFY(row.found);
        QCOMPARE(row.blobIndicator, sb2(OCI_IND_NULL));
    }
}

void StandinTest::lobs_go_with_their_rows_and_tables() {
    {
        Connection c(oci_);
        QCOMPARE(c.open("xe", "scott", "tiger"), OCI_SUCCESS);
        const std::vector<unsigned char> bytes = pattern(6 << 20);
        QCOMPARE(c.insert(1, &bytes), OCI_SUCCESS);
        QCOMPARE(c.insert(2, &bytes), OCI_SUCCESS);
        QCOMPARE(c.run("DELETE FROM test_tbl WHERE ts_no = 2"), OCI_SUCCESS);
        QCOMPARE(c.run(dropTableSql), OCI_SUCCESS);
        QCOMPARE(c.run(createTableSql), OCI_SUCCESS);
        QCOMPARE(c.fetch(1).found, false);
    }
    {
        // A value staged by a statement that is rolled back leaves nothing behind either.
        Connection c(oci_);
        QCOMPARE(c.open("xe", "scott", "tiger"), OCI_SUCCESS);
        const std::vector<unsigned char> bytes = pattern(1 << 20);
        QCOMPARE(c.insert(3, &bytes, OCI_DEFAULT), OCI_SUCCESS);
        QCOMPARE(c.run("ROLLBACK"), OCI_SUCCESS);
    }
    QCOMPARE(lobFiles(), std::vector<std::string>{});
    sqlite3* db = nullptr;
    QCOMPARE(
        sqlite3_open_v2((homePath_ + "/XE/SCOTT.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr),
        SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    const std::string count = "SELECT count(*) FROM " + std::string(standin::common::ownLobs.sql);
    QCOMPARE(sqlite3_prepare_v2(db, count.c_str(), -1, &s, nullptr), SQLITE_OK);
    QCOMPARE(sqlite3_step(s), SQLITE_ROW);
    QCOMPARE(sqlite3_column_int(s, 0), 0);
    sqlite3_finalize(s);
    sqlite3_close(db);
}

void StandinTest::held_locator_reads_its_rows_bytes_or_nothing_data() {
    QTest::addColumn<int>("change");
    QTest::newRow("row deleted, another key stored") << 0;
    QTest::newRow("value replaced by update") << 1;
    QTest::newRow("table dropped and refilled") << 2;
}

void StandinTest::held_locator_reads_its_rows_bytes_or_nothing() {
    QFETCH(int, change);
    // Equal sizes, so a reused id or a stale length could not hide a wrong answer.
    const std::vector<unsigned char> mine = pattern(3 << 20, 3), theirs = pattern(3 << 20, 5);
    Connection a(oci_), b(oci_);
    QCOMPARE(a.open("xe", "scott", "tiger"), OCI_SUCCESS);
    QCOMPARE(b.open("xe", "scott", "tiger"), OCI_SUCCESS);
    QCOMPARE(a.insert(1, &mine), OCI_SUCCESS);
    Connection::HeldLocator held = a.hold(1);
    QCOMPARE(held.indicator, sb2(0));

    if (change == 0) {
        QCOMPARE(b.run("DELETE FROM test_tbl WHERE ts_no = 1"), OCI_SUCCESS);
        QCOMPARE(b.insert(2, &theirs), OCI_SUCCESS);
    } else if (change == 1) {
        QCOMPARE(b.run("DELETE FROM test_tbl WHERE ts_no = 1"), OCI_SUCCESS);
        QCOMPARE(b.insert(1, &theirs), OCI_SUCCESS);
    } else {
        QCOMPARE(b.run(dropTableSql), OCI_SUCCESS);
        QCOMPARE(b.run(createTableSql), OCI_SUCCESS);
        QCOMPARE(b.insert(1, &theirs), OCI_SUCCESS);
    }
    {
        Connection c(oci_); // a new session removes what is no longer referred to
        QCOMPARE(c.open("xe", "scott", "tiger"), OCI_SUCCESS);
    }

    std::vector<unsigned char> read;
    const sword rc = a.readAndRelease(held, read);
    if (rc == OCI_SUCCESS)
        QVERIFY(read == mine);
    else
        QCOMPARE(a.code(), 22922);
    QVERIFY(read != theirs);
    QVERIFY(a.fetch(change == 0 ? 2 : 1).blob == theirs);
}

void StandinTest::store_killed_at_any_point_leaves_the_whole_row_or_none_data() {
    QTest::addColumn<qint64>("killWhenFileHas"); // bytes in the value's file; -1: at once
    QTest::addColumn<bool>("afterSuccess");
    QTest::newRow("before the value's file exists") << qint64(-1) << false;
    QTest::newRow("file created") << qint64(0) << false;
    QTest::newRow("first chunk written") << qint64(32 << 20) << false;
    QTest::newRow("all bytes written, not yet committed") << qint64(64 << 20) << false;
    QTest::newRow("after the store reported success") << qint64(-1) << true;
}

void StandinTest::store_killed_at_any_point_leaves_the_whole_row_or_none() {
    QFETCH(qint64, killWhenFileHas);
    QFETCH(bool, afterSuccess);
    const std::vector<unsigned char> bytes = pattern(64 << 20);
    int ready[2];
    QCOMPARE(::pipe(ready), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ready[0]);
        Connection c(oci_);
        const char started = 's', stored = 'd';
        if (c.open("xe", "scott", "tiger") != OCI_SUCCESS)
            ::_exit(1);
        (void)!::write(ready[1], &started, 1);
        const bool ok = c.insert(5, &bytes) == OCI_SUCCESS;
        if (ok)
            (void)!::write(ready[1], &stored, 1);
        ::pause();
        ::_exit(ok ? 0 : 1);
    }
    ::close(ready[1]);
    char signal = 0;
    QCOMPARE(::read(ready[0], &signal, 1), ssize_t(1));
    if (afterSuccess)
        QCOMPARE(::read(ready[0], &signal, 1), ssize_t(1));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (killWhenFileHas >= 0 && std::chrono::steady_clock::now() < deadline) {
        const auto files = lobFiles();
        struct stat st {};
        if (!files.empty() &&
            ::stat((homePath_ + "/XE/SCOTT.lobs/" + files.back()).c_str(), &st) == 0 &&
            st.st_size >= killWhenFileHas)
            break;
        std::this_thread::yield();
    }
    ::kill(child, SIGKILL);
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    ::close(ready[0]);

    Connection c(oci_);
    QCOMPARE(c.open("xe", "scott", "tiger"), OCI_SUCCESS);
    const Connection::Row row = c.fetch(5);
    if (afterSuccess)
        QVERIFY(row.found);
    if (row.found)
        QVERIFY(row.blob == bytes);
    // Whatever the store left unfinished is gone once a session has started.
    QCOMPARE(lobFiles().size(), std::size_t(row.found ? 1 : 0));
}

void StandinTest::lost_session_stores_nothing() {
    const std::vector<unsigned char> bytes = pattern(5 << 20);
    const unsigned long begun = oci_.sessionsBegun(), open = oci_.sessionsOpen();
    {
        Connection c(oci_);
        QCOMPARE(c.open("xe", "scott", "tiger"), OCI_SUCCESS);
        QCOMPARE(oci_.sessionsBegun(), begun + 1);
        QCOMPARE(oci_.sessionsOpen(), open + 1);
        QCOMPARE(c.insert(1, &bytes, OCI_DEFAULT), OCI_SUCCESS); // not committed yet
        oci_.loseSessions();
        ub4 status = 7;
        QCOMPARE(oci_.OCIAttrGet(c.srv, OCI_HTYPE_SERVER, &status, nullptr, OCI_ATTR_SERVER_STATUS,
                                 c.err),
                 OCI_SUCCESS);
        QCOMPARE(status, 0u);
        QCOMPARE(c.insert(2, &bytes), OCI_ERROR);
        QCOMPARE(c.code(), 3113);
        QCOMPARE(oci_.OCIPing(c.svc, c.err, OCI_DEFAULT), OCI_ERROR);
        QCOMPARE(c.run("COMMIT"), OCI_ERROR);
        QCOMPARE(c.code(), 3114);
    }
    QCOMPARE(oci_.sessionsOpen(), open);
    Connection c(oci_);
    QCOMPARE(c.open("xe", "scott", "tiger"), OCI_SUCCESS);
    QCOMPARE(c.fetch(1).found, false);
    QCOMPARE(c.fetch(2).found, false);
}

void StandinTest::lob_read_fault_answers_in_pieces_or_short_data() {
    QTest::addColumn<int>("fault");
    QTest::addColumn<bool>("nextPiece"); // continue with OCI_NEXT_PIECE after OCI_NEED_DATA
    QTest::newRow("in pieces, continued piece by piece")
        << int(standin::hooks::Fault::ReadInPieces) << true;
    QTest::newRow("in pieces, continued by new reads")
        << int(standin::hooks::Fault::ReadInPieces) << false;
    QTest::newRow("short") << int(standin::hooks::Fault::ReadShort) << false;
}

// A reader that reads on until it has the whole length gets every byte, in
// more than one call; the last piece of a polled read ends with OCI_SUCCESS.
void StandinTest::lob_read_fault_answers_in_pieces_or_short() {
    QFETCH(int, fault);
    QFETCH(bool, nextPiece);
    const std::vector<unsigned char> bytes = pattern(300001);
    Connection c(oci_);
    QCOMPARE(c.open("xe", "scott", "tiger"), OCI_SUCCESS);
    QCOMPARE(c.insert(1, &bytes), OCI_SUCCESS);
    OCIStmt* stmt = c.prepare("SELECT tsblob FROM test_tbl WHERE ts_no = 1");
    QCOMPARE(c.execute(stmt, 0), OCI_SUCCESS);
    OCILobLocator* locator = nullptr;
    oci_.OCIDescriptorAlloc(c.env, reinterpret_cast<void**>(&locator), OCI_DTYPE_LOB, 0, nullptr);
    OCIDefine* define = nullptr;
    sb2 indicator = 0;
    oci_.OCIDefineByPos(stmt, &define, c.err, 1, &locator, sizeof locator, SQLT_BLOB, &indicator,
                        nullptr, nullptr, OCI_DEFAULT);
    QCOMPARE(oci_.OCIStmtFetch2(stmt, c.err, 1, OCI_FETCH_NEXT, 0, OCI_DEFAULT), OCI_SUCCESS);
    auto read = [&](oraub8& amount, oraub8 offset, unsigned char* to, oraub8 room, ub1 piece) {
        oraub8 chars = 0;
        return oci_.OCILobRead2(c.svc, c.err, locator, &amount, &chars, offset, to, room, piece,
                                nullptr, nullptr, 0, SQLCS_IMPLICIT);
    };
    oraub8 amount = 10;
    unsigned char one[10];
    QCOMPARE(read(amount, 1, one, sizeof one, OCI_NEXT_PIECE), OCI_ERROR); // nothing to continue

    oci_.faultAt(fault, 1);
    const bool shortRead = fault == int(standin::hooks::Fault::ReadShort);
    std::vector<unsigned char> got(bytes.size());
    std::size_t done = 0;
    int calls = 0;
    sword rc = OCI_NEED_DATA;
    while (done < got.size() && calls < 100) {
        const bool polled = rc == OCI_NEED_DATA && calls > 0;
        amount = got.size() - done;
        rc = read(amount, done + 1, got.data() + done, got.size() - done,
                  polled && nextPiece ? OCI_NEXT_PIECE : OCI_ONE_PIECE);
        QVERIFY2(rc == OCI_SUCCESS || (!shortRead && rc == OCI_NEED_DATA),
                 qPrintable(QString::number(rc)));
        QVERIFY(amount > 0 && amount <= got.size() - done);
        done += amount;
        ++calls;
    }
    QVERIFY(oci_.faultStruck());
    oci_.faultAt(0, 0);
    QVERIFY2(calls > 2, "the read was not cut");
    QCOMPARE(done, got.size());
    QVERIFY(got == bytes);
    if (nextPiece)
        QCOMPARE(rc, OCI_SUCCESS);
    oci_.OCIDescriptorFree(locator, OCI_DTYPE_LOB);
    c.release(stmt);
}

void StandinTest::session_lost_during_a_store_leaves_all_or_nothing() {
    const std::vector<unsigned char> bytes = pattern(48 << 20);
    sword rc = OCI_SUCCESS;
    {
        Connection c(oci_);
        QCOMPARE(c.open("xe", "scott", "tiger"), OCI_SUCCESS);
        const unsigned long before = oci_.executeCount();
        std::thread breaker([&] {
            while (oci_.executeCount() == before) // the store has started
                std::this_thread::yield();
            oci_.loseSessions();
        });
        rc = c.insert(9, &bytes);
        breaker.join();
        if (rc == OCI_ERROR)
            QCOMPARE(c.code(), 3113);
        qInfo(rc == OCI_ERROR ? "the loss hit the store" : "the loss came after the commit");
    }
    Connection c(oci_);
    QCOMPARE(c.open("xe", "scott", "tiger"), OCI_SUCCESS);
    const Connection::Row row = c.fetch(9);
    QCOMPARE(row.found, rc == OCI_SUCCESS);
    if (row.found)
        QVERIFY(row.blob == bytes);
}

void StandinTest::session_end_commits_open_work() {
    const std::vector<unsigned char> bytes = pattern(1000);
    {
        Connection c(oci_);
        QCOMPARE(c.open("xe", "scott", "tiger"), OCI_SUCCESS);
        QCOMPARE(c.insert(1, &bytes, OCI_DEFAULT), OCI_SUCCESS);
        QCOMPARE(oci_.OCISessionEnd(c.svc, c.err, c.ses, OCI_DEFAULT), OCI_SUCCESS);
        QCOMPARE(c.insert(2, &bytes, OCI_DEFAULT), OCI_ERROR);
        QCOMPARE(c.code(), 1012);
    }
    {
        Connection c(oci_); // freed without ending the session: the work is rolled back
        QCOMPARE(c.open("xe", "scott", "tiger"), OCI_SUCCESS);
        QCOMPARE(c.insert(3, &bytes, OCI_DEFAULT), OCI_SUCCESS);
    }
    Connection c(oci_);
    QCOMPARE(c.open("xe", "scott", "tiger"), OCI_SUCCESS);
    QVERIFY(c.fetch(1).blob == bytes);
    QCOMPARE(c.fetch(3).found, false);
}

// A temporary LOB of no bytes, bound by locator, stores an empty value, not NULL (as
// EMPTY_BLOB() does). What the stand-in does not offer for LOB locators is refused with
// ORA-03001: temporary CLOBs, and writing, trimming or copying a stored value.
void StandinTest::temporary_lobs_store_empty_and_refuse_what_is_not_offered() {
    Connection& c = scott();
    auto lastCode = [&] {
        sb4 code = 0;
        OraText text[OCI_ERROR_MAXMSG_SIZE2] = {};
        oci_.OCIErrorGet(c.err, 1, nullptr, &code, text, sizeof text, OCI_HTYPE_ERROR);
        return code;
    };
    OCILobLocator* lob = nullptr;
    oci_.OCIDescriptorAlloc(c.env, reinterpret_cast<void**>(&lob), OCI_DTYPE_LOB, 0, nullptr);
    QCOMPARE(oci_.OCILobCreateTemporary(c.svc, c.err, lob, 0, SQLCS_IMPLICIT, OCI_TEMP_CLOB, 1,
                                        OCI_DURATION_SESSION),
             OCI_ERROR);
    QCOMPARE(lastCode(), 3001);
    QCOMPARE(oci_.OCILobCreateTemporary(c.svc, c.err, lob, 0, SQLCS_IMPLICIT, OCI_TEMP_BLOB, 1,
                                        OCI_DURATION_SESSION),
             OCI_SUCCESS);
    auto insert = [&](int key, OCILobLocator* locator) {
        OCIStmt* stmt = c.prepare(insertSql);
        OCIBind* b1 = nullptr;
        OCIBind* b2 = nullptr;
        oci_.OCIBindByName(stmt, &b1, c.err, reinterpret_cast<const OraText*>(":ts_no"), 6, &key,
                           sizeof key, SQLT_INT, nullptr, nullptr, nullptr, 0, nullptr,
                           OCI_DEFAULT);
        oci_.OCIBindByName(stmt, &b2, c.err, reinterpret_cast<const OraText*>(":tsblob"), 7,
                           &locator, sizeof locator, SQLT_BLOB, nullptr, nullptr, nullptr, 0,
                           nullptr, OCI_DEFAULT);
        const sword rc = c.execute(stmt, 1, OCI_COMMIT_ON_SUCCESS);
        c.release(stmt);
        return rc;
    };
    QCOMPARE(insert(1, lob), OCI_SUCCESS);
    const Connection::Row row = c.fetch(1);
    QCOMPARE(row.blobIndicator, sb2(OCI_IND_NOTNULL));
    QVERIFY(row.blob.empty());
    oci_.OCIDescriptorFree(lob, OCI_DTYPE_LOB);

    Connection::HeldLocator held = c.hold(1);
    QCOMPARE(held.indicator, sb2(OCI_IND_NOTNULL));
    unsigned char byte = 7;
    oraub8 amount = 1, chars = 0;
    QCOMPARE(oci_.OCILobWrite2(c.svc, c.err, held.locator, &amount, &chars, 1, &byte, 1,
                               OCI_ONE_PIECE, nullptr, nullptr, 0, SQLCS_IMPLICIT),
             OCI_ERROR);
    QCOMPARE(lastCode(), 3001);
    QCOMPARE(oci_.OCILobTrim2(c.svc, c.err, held.locator, 0), OCI_ERROR);
    QCOMPARE(lastCode(), 3001);
    QCOMPARE(oci_.OCILobFreeTemporary(c.svc, c.err, held.locator), OCI_ERROR);
    QCOMPARE(lastCode(), 22275);
    QCOMPARE(insert(2, held.locator), OCI_ERROR);
    QCOMPARE(c.code(), 3001);
    std::vector<unsigned char> out;
    QCOMPARE(c.readAndRelease(held, out), OCI_SUCCESS);
    QCOMPARE(c.fetch(2).found, false);
}

// The way ODPI-C stores a Buffer (a temporary LOB written, bound by locator, committed
// by call), with the session lost at each client call in turn: the row is there, whole,
// exactly when every call succeeded.
void StandinTest::session_lost_at_each_call_of_a_temporary_lob_store_leaves_all_or_nothing() {
    const std::vector<unsigned char> bytes = pattern(3 << 20);
    unsigned long n = 1;
    for (;; ++n) {
        const int key = int(100 + n);
        bool stored = true;
        {
            Connection c(oci_);
            QCOMPARE(c.open("xe", "scott", "tiger"), OCI_SUCCESS);
            OCILobLocator* lob = nullptr;
            oci_.OCIDescriptorAlloc(c.env, reinterpret_cast<void**>(&lob), OCI_DTYPE_LOB, 0,
                                    nullptr);
            oci_.faultAt(int(standin::hooks::Fault::LostSession), n);
            auto ok = [&](sword rc) { return stored = stored && rc == OCI_SUCCESS; };
            ok(oci_.OCILobCreateTemporary(c.svc, c.err, lob, 0, SQLCS_IMPLICIT, OCI_TEMP_BLOB, 1,
                                          OCI_DURATION_SESSION));
            const oraub8 half = bytes.size() / 2;
            for (oraub8 offset : {oraub8(0), half}) {
                oraub8 amount = offset == 0 ? half : bytes.size() - half, chars = 0;
                if (stored)
                    ok(oci_.OCILobWrite2(c.svc, c.err, lob, &amount, &chars, offset + 1,
                                         const_cast<unsigned char*>(bytes.data() + offset), amount,
                                         OCI_ONE_PIECE, nullptr, nullptr, 0, SQLCS_IMPLICIT));
            }
            OCIStmt* stmt = c.prepare(insertSql);
            OCIBind* b1 = nullptr;
            OCIBind* b2 = nullptr;
            int k = key;
            if (stored)
                ok(oci_.OCIBindByName2(stmt, &b1, c.err, reinterpret_cast<const OraText*>(":ts_no"),
                                       6, &k, sizeof k, SQLT_INT, nullptr, nullptr, nullptr, 0,
                                       nullptr, OCI_DEFAULT));
            if (stored)
                ok(oci_.OCIBindByName2(
                    stmt, &b2, c.err, reinterpret_cast<const OraText*>(":tsblob"), 7, &lob,
                    sizeof lob, SQLT_BLOB, nullptr, nullptr, nullptr, 0, nullptr, OCI_DEFAULT));
            if (stored)
                ok(c.execute(stmt, 1));
            if (stored)
                ok(oci_.OCITransCommit(c.svc, c.err, OCI_DEFAULT));
            c.release(stmt);
            oci_.OCIDescriptorFree(lob, OCI_DTYPE_LOB);
        }
        const bool struck = oci_.faultStruck() != 0;
        oci_.faultAt(0, 0);
        Connection c(oci_);
        QCOMPARE(c.open("xe", "scott", "tiger"), OCI_SUCCESS);
        const Connection::Row row = c.fetch(key);
        QCOMPARE(row.found, stored);
        if (row.found)
            QVERIFY(row.blob == bytes);
        if (!struck)
            break;
        QVERIFY(!stored);
    }
    qInfo("temporary LOB store: %lu fault points", n - 1);
}
