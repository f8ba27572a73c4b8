// Each case scripts one kind of answer, runs the program's statements through
// the data-access components and checks what arrived and what was sent.
#include "tests/oradriver/AnswersTest.h"

#include "dataaccess/FDErrors.h"
#include "dataaccess/PhysRegistry.h"
#include "dataaccess/TFDConnection.h"
#include "dataaccess/TFDQuery.h"
#include "dataaccess/TField.h"
#include "rtl/Exception.h"
#include "tests/oradriver/ScriptedClient.h"
#include "tests/support/TestFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>

using scripted::Call;
using scripted::LobAnswer;

namespace {
const char* const insertSql =
    " INSERT INTO  test_tbl ( ts_no  , tsblob ) \tVALUES ( :ts_no , :tsblob )";
const char* const selectSql = "SELECT * FROM test_tbl WHERE ts_no = :ts_no";

void store(fd::TFDConnection& connection, int key, const QByteArray& content) {
    fd::TFDQuery query(connection);
    query.setSqlText(insertSql);
    query.paramByName("ts_no").setAsInteger(key);
    rtl::Bytes bytes = rtl::Bytes::allocate(std::size_t(content.size()));
    std::memcpy(bytes.data(), content.constData(), bytes.size());
    query.paramByName("tsblob").setBlob(std::move(bytes));
    query.execSQL();
}

QByteArray fetch(fd::TFDConnection& connection, int key, bool onDemand = false) {
    fd::TFDQuery query(connection);
    query.setSqlText(selectSql);
    query.paramByName("ts_no").setAsInteger(key);
    query.setBlobsOnDemand(onDemand);
    query.open();
    if (query.eof())
        return "(no row)";
    const rtl::Bytes& bytes = query.fieldByName("tsblob").asBytes();
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

// Writes `content` to `path`, replacing what was there.
void writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(content), content.size());
}

// The store statement with the BLOB loaded from `path`, as the program stores a file.
void storeFile(fd::TFDConnection& connection, int key, const QString& path, bool executeNow = true,
               std::unique_ptr<fd::TFDQuery>* kept = nullptr) {
    auto query = std::make_unique<fd::TFDQuery>(connection);
    query->setSqlText(insertSql);
    query->paramByName("ts_no").setAsInteger(key);
    query->paramByName("tsblob").loadFromFile(path.toStdString());
    if (executeNow)
        query->execSQL();
    if (kept)
        *kept = std::move(query);
}

void run(fd::TFDConnection& connection, const std::string& sql) {
    fd::TFDQuery query(connection);
    query.setSqlText(sql);
    query.execSQL();
}
} // namespace

std::unique_ptr<fd::TFDConnection> DriverAnswersTest::open(const std::string& characterSet) {
    auto connection = std::make_unique<fd::TFDConnection>();
    connection->params().setValue("DriverID", "OraScripted");
    connection->params().setValue("Database", testsupport::StandinFixture::service);
    connection->params().setValue("User_Name", testsupport::StandinFixture::user);
    connection->params().setValue("Password", testsupport::StandinFixture::password);
    connection->params().setValue("CharacterSet", characterSet);
    connection->open();
    return connection;
}

void DriverAnswersTest::initTestCase() {
    if (testsupport::StandinFixture::libraryPath().empty())
        QSKIP("SELVANE_STANDIN_LIB is not set");
    fd::registerDriver("OraScripted", &scripted::Driver::instance());
    auto connection = open();
    run(*connection, "CREATE TABLE TEST_TBL (TS_NO      INTEGER  not null,TS_NAME    VARCHAR2(60) "
                     ",TS_QTY     NUMBER(14,2) Default 0  ,TSBLOB     BLOB ,primary key(TS_NO))");
}

void DriverAnswersTest::init() {
    scripted::reset();
    run(*open(), "DELETE FROM test_tbl");
    scripted::reset();
}

void DriverAnswersTest::blob_is_read_whole_however_the_client_answers_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("pieceSize");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("reads"); // -1: not checked
    QTest::newRow("one piece") << int(LobAnswer::Whole) << 0 << 70000 << 1;
    QTest::newRow("pieces of 4 KiB") << int(LobAnswer::InPieces) << 4096 << 70000 << 18;
    QTest::newRow("one-byte pieces") << int(LobAnswer::InPieces) << 1 << 300 << 300;
    QTest::newRow("a piece larger than the value") << int(LobAnswer::InPieces) << 4096 << 10 << 1;
    QTest::newRow("each answer half of what was asked")
        << int(LobAnswer::Short) << 0 << 70000 << -1;
    QTest::newRow("short answer of a one-byte value") << int(LobAnswer::Short) << 0 << 1 << 1;
}

void DriverAnswersTest::blob_is_read_whole_however_the_client_answers() {
    QFETCH(int, answer);
    QFETCH(int, pieceSize);
    QFETCH(int, size);
    QFETCH(int, reads);
    auto connection = open();
    const QByteArray content = testsupport::bytePattern(size);
    store(*connection, 1, content);
    scripted::script().lobAnswer = LobAnswer(answer);
    scripted::script().pieceSize = oraub8(pieceSize);
    // With the row, and on demand when the field is read: the same reads.
    for (const bool onDemand : {false, true}) {
        scripted::script().lobReads = 0;
        QCOMPARE(fetch(*connection, 1, onDemand), content);
        if (reads >= 0)
            QCOMPARE(int(scripted::script().lobReads), reads);
        else
            QVERIFY(scripted::script().lobReads > 2);
    }
}

// A BLOB fetched on demand goes to a file through a bounded buffer, however
// the client answers; a read that fails leaves the file as it was.
void DriverAnswersTest::a_blob_on_demand_streams_to_a_file_whole() {
    auto connection = open();
    QTemporaryDir dir;
    const QString source = dir.filePath("source.bin");
    const QByteArray content = testsupport::bytePattern((40 << 20) + 5);
    writeFile(source, content);
    storeFile(*connection, 1, source);
    const QString target = dir.filePath("tmp_1.pdf");
    for (const LobAnswer answer : {LobAnswer::Whole, LobAnswer::InPieces, LobAnswer::NoProgress}) {
        scripted::script().lobAnswer = answer;
        scripted::script().pieceSize = 3 << 20;
        writeFile(target, "before");
        fd::TFDQuery query(*connection);
        query.setSqlText(selectSql);
        query.paramByName("ts_no").setAsInteger(1);
        query.setBlobsOnDemand(true);
        query.open();
        const fd::TField& field = query.fieldByName("tsblob");
        if (answer == LobAnswer::NoProgress) {
            QVERIFY_THROWS_EXCEPTION(fd::EFDException, field.saveToFile(target.toStdString()));
            QCOMPARE(testsupport::readFile(target), QByteArray("before"));
            continue;
        }
        field.saveToFile(target.toStdString());
        QVERIFY(testsupport::readFile(target) == content);
        // Read whole afterwards, the same bytes.
        QVERIFY(std::equal(content.begin(), content.end(),
                           reinterpret_cast<const char*>(field.asBytes().data())));
    }
}

// A BLOB left for later is read through its row's locator: once the statement
// has moved to another row, or is gone, it is refused rather than read wrong.
void DriverAnswersTest::a_blob_left_for_later_is_read_only_while_its_row_is_current() {
    auto connection = open();
    store(*connection, 1, "first");
    store(*connection, 2, "second");
    auto command = scripted::Driver::instance().last->createCommand();
    command->prepare("SELECT ts_no, tsblob FROM test_tbl");
    command->execute({}, false);
    std::vector<fd::PhysValue> row;
    QVERIFY(command->fetch(row, true));
    const std::shared_ptr<const fd::IBlobReader> first = row[1].blobReader;
    QVERIFY(first);
    std::string bytes(row[1].blobLength, '\0');
    first->readExactly(0, std::as_writable_bytes(std::span(bytes)));
    QVERIFY(bytes == "first" || bytes == "second");
    QVERIFY(command->fetch(row, true));
    const auto refused = [](const fd::IBlobReader& reader) {
        std::byte one[1];
        try {
            reader.readExactly(0, one);
            return 0;
        } catch (const fd::EFDException& e) {
            return e.errorCode();
        }
    };
    QCOMPARE(refused(*first), 323);
    // At the end of the rows the last one stays readable, until the statement goes.
    const std::shared_ptr<const fd::IBlobReader> last = row[1].blobReader;
    QVERIFY(!command->fetch(row, true));
    QCOMPARE(refused(*last), 0);
    command.reset();
    QCOMPARE(refused(*last), 323);
}

void DriverAnswersTest::a_read_that_stops_short_is_an_error_naming_the_shortfall() {
    auto connection = open();
    store(*connection, 1, testsupport::bytePattern(10000));
    scripted::script().lobAnswer = LobAnswer::NoProgress;
    scripted::script().pieceSize = 4096;
    fd::TFDQuery query(*connection);
    query.setSqlText(selectSql);
    query.paramByName("ts_no").setAsInteger(1);
    try {
        query.open();
        QFAIL("a part of the BLOB was taken for the whole");
    } catch (const fd::EFDException& e) {
        QCOMPARE(e.errorCode(), 322);
        QVERIFY2(e.message().find("10000 バイト中 4096 バイト") != std::string::npos,
                 e.message().c_str());
    }
    QVERIFY(!query.active());
    // The session still serves a read answered in one piece.
    scripted::script().lobAnswer = LobAnswer::Whole;
    QCOMPARE(fetch(*connection, 1), testsupport::bytePattern(10000));
}

// Up to 32,767 bytes a value is bound in place; above, the client asks for it
// piece by piece while the statement runs, each piece at most 16 MiB, and the
// last piece is never empty. From 8 MiB on the file is not read whole first.
void DriverAnswersTest::a_large_file_goes_in_pieces_and_comes_back_whole_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<QByteArray>("codes"); // the piece codes the client saw
    const int mib = 1 << 20;
    QTest::newRow("32,767 bytes: in place") << 32767 << QByteArray();
    QTest::newRow("32 KiB, read whole: one piece") << 32768 << QByteArray("\x00", 1);
    QTest::newRow("below 8 MiB, read whole: one piece") << 8 * mib - 1 << QByteArray("\x00", 1);
    QTest::newRow("8 MiB: one piece") << 8 * mib << QByteArray("\x00", 1);
    QTest::newRow("one byte short of a piece") << 16 * mib - 1 << QByteArray("\x00", 1);
    QTest::newRow("exactly a piece: one piece, no empty last one")
        << 16 * mib << QByteArray("\x00", 1);
    QTest::newRow("exactly two pieces: first and last") << 32 * mib << QByteArray("\x01\x03", 2);
    QTest::newRow("first, next and last") << 40 * mib + 5 << QByteArray("\x01\x02\x03", 3);
}

void DriverAnswersTest::a_large_file_goes_in_pieces_and_comes_back_whole() {
    QFETCH(int, size);
    QFETCH(QByteArray, codes);
    auto connection = open();
    QTemporaryDir dir;
    const QString path = dir.filePath("large.bin");
    const QByteArray content = testsupport::bytePattern(size);
    writeFile(path, content);
    storeFile(*connection, 1, path);
    QByteArray seen;
    qint64 total = 0;
    for (const scripted::Script::Piece& piece : scripted::script().pieces) {
        seen.append(char(piece.code));
        total += piece.length;
        if (piece.code == OCI_FIRST_PIECE || piece.code == OCI_NEXT_PIECE)
            QCOMPARE(piece.length, ub4(16 << 20));
    }
    QCOMPARE(seen, codes);
    if (!codes.isEmpty())
        QCOMPARE(total, qint64(size));
    QVERIFY(fetch(*connection, 1) == content);
}

// Loading opens the file and the statement reads it: a file rewritten or
// emptied in between is no longer the file that was opened, and stores nothing.
void DriverAnswersTest::a_file_changed_between_loading_and_the_statement_stores_nothing() {
    auto connection = open();
    QTemporaryDir dir;
    const QString path = dir.filePath("changing.bin");
    const QByteArray changes[] = {testsupport::bytePattern((12 << 20) + 3), {}};
    for (int key = 1; key <= 2; ++key) {
        writeFile(path, testsupport::bytePattern(9 << 20));
        std::unique_ptr<fd::TFDQuery> query;
        storeFile(*connection, key, path, false, &query);
        writeFile(path, changes[key - 1]);
        try {
            query->execSQL();
            QFAIL("stored a file that changed after it was opened");
        } catch (const rtl::EFOpenError& error) {
            QVERIFY2(QString::fromStdString(error.message()).startsWith("ファイル " + path + " "),
                     error.what());
        }
        QCOMPARE(fetch(*connection, key), QByteArray("(no row)"));
    }
}

namespace {

// A value whose reading fails after the first piece, or that is too large to bind.
class BrokenSource final : public fd::IBlobSource {
public:
    explicit BrokenSource(std::uint64_t size) : size_(size) {}
    std::uint64_t sizeHint() const override { return size_; }
    std::size_t readAt(std::uint64_t offset, std::span<std::byte> into) const override {
        if (offset > 0)
            throw rtl::EFOpenError("ファイル /broken は開けません。 Input/output error ");
        std::memset(into.data(), 0x5A, into.size());
        return into.size();
    }

private:
    std::uint64_t size_;
};

} // namespace

void DriverAnswersTest::a_value_that_cannot_be_read_fails_the_store_for_its_own_reason() {
    auto connection = open();
    auto command = scripted::Driver::instance().last->createCommand();
    command->prepare(insertSql);
    const BrokenSource broken(64 << 20);
    const fd::PhysBind binds[] = {{"ts_no", fd::BindKind::Integer, false, 1, nullptr},
                                  {"tsblob", fd::BindKind::Blob, false, 0, nullptr, &broken}};
    const unsigned long sessions = testsupport::StandinFixture::sessionsBegun();
    QVERIFY_THROWS_EXCEPTION(rtl::EFOpenError, command->execute(binds, true));
    QVERIFY(!scripted::script().pieces.empty()); // it failed after a piece went
    // The client stopped the execution (ORA-24343): the same session runs the next
    // statement, which stores the value whole.
    const QByteArray whole = testsupport::bytePattern(70000);
    store(*connection, 3, whole);
    QCOMPARE(fetch(*connection, 3), whole);
    QCOMPARE(testsupport::StandinFixture::sessionsBegun(), sessions);
    // Beyond LONG RAW's limit: refused before anything is sent.
    const BrokenSource huge(std::uint64_t(1) << 31);
    const fd::PhysBind tooLarge[] = {{"ts_no", fd::BindKind::Integer, false, 2, nullptr},
                                     {"tsblob", fd::BindKind::Blob, false, 0, nullptr, &huge}};
    try {
        command->execute(tooLarge, true);
        QFAIL("a value beyond LONG RAW's limit was sent");
    } catch (const fd::EFDException& e) {
        QCOMPARE(e.errorCode(), 318);
    }
    command.reset();
    QCOMPARE(fetch(*connection, 1), QByteArray("(no row)"));
    QCOMPARE(fetch(*connection, 2), QByteArray("(no row)"));
}

void DriverAnswersTest::every_call_may_answer_with_a_warning() {
    scripted::script().warnEverywhere = true;
    auto connection = open();
    const QByteArray content = testsupport::bytePattern(70000);
    store(*connection, 1, content);
    QCOMPARE(fetch(*connection, 1), content);
    scripted::script().pieceSize = 1000;
    scripted::script().lobAnswer = LobAnswer::InPieces;
    QCOMPARE(fetch(*connection, 1), content);

    const ora::ClientRecord& warning = scripted::Driver::instance().last->warning();
    QCOMPARE(warning.code, 28002);
    QCOMPARE(warning.text, std::string("ORA-28002: the password will expire within 7 days"));
    for (const Call call :
         {Call::OCIEnvNlsCreate, Call::OCIHandleAlloc, Call::OCIAttrGet, Call::OCIAttrSet,
          Call::OCIServerAttach, Call::OCISessionBegin, Call::OCIStmtPrepare2, Call::OCIBindByName,
          Call::OCIStmtExecute, Call::OCIParamGet, Call::OCIDescriptorAlloc, Call::OCIDefineByPos,
          Call::OCIStmtFetch2, Call::OCILobGetLength2, Call::OCILobRead2})
        QVERIFY2(scripted::script().warned.count(call), QByteArray::number(int(call)));
    // A warning never hides an error that follows it.
    try {
        store(*connection, 1, content);
        QFAIL("stored twice");
    } catch (const fd::EOCINativeException& e) {
        QCOMPARE(e.errorCode(), 1);
    }
}

void DriverAnswersTest::a_query_never_commits_and_a_change_always_does() {
    auto connection = open();
    scripted::script().executeModes.clear();
    store(*connection, 1, "x");
    fetch(*connection, 1);
    run(*connection, "DELETE FROM test_tbl WHERE ts_no = 2");
    const std::vector<ub4> expected{OCI_COMMIT_ON_SUCCESS, OCI_DEFAULT, OCI_COMMIT_ON_SUCCESS};
    QCOMPARE(scripted::script().executeModes, expected);
}

void DriverAnswersTest::text_crosses_in_the_client_character_set() {
    auto connection = open("ja16sjis");
    // 登録しました in UTF-8 and in Shift-JIS.
    const std::string utf8 =
        "\xe7\x99\xbb\xe9\x8c\xb2\xe3\x81\x97\xe3\x81\xbe\xe3\x81\x97\xe3\x81\x9f";
    const std::string sjis = "\x93\x6f\x98\x5e\x82\xb5\x82\xdc\x82\xb5\x82\xbd";
    run(*connection, "INSERT INTO test_tbl (ts_no, ts_name) VALUES (3, '" + utf8 + "')");
    QVERIFY(scripted::script().texts.back().find("'" + sjis + "'") != std::string::npos);

    fd::TFDQuery query(*connection);
    query.setSqlText("SELECT ts_name AS \"" + utf8 + "\" FROM test_tbl WHERE ts_no = 3");
    query.open();
    QCOMPARE(query.fieldByName(utf8).asString(), utf8);
    query.close();

    // 列 as an unknown column: the server's error text comes back in Shift-JIS.
    try {
        run(*connection, "INSERT INTO test_tbl (\xe5\x88\x97) VALUES (1)");
        QFAIL("an unknown column was accepted");
    } catch (const fd::EOCINativeException& e) {
        QCOMPARE(e.errorCode(), 904);
        QVERIFY2(e.message().find("\xe5\x88\x97") != std::string::npos, e.message().c_str());
    }
}

void DriverAnswersTest::text_the_client_set_cannot_hold_is_refused_before_sending() {
    auto connection = open("US7ASCII");
    const std::size_t sent = scripted::script().texts.size();
    try {
        run(*connection, "DELETE FROM test_tbl WHERE ts_name = '\xe7\x99\xbb'");
        QFAIL("the text was sent");
    } catch (const fd::EFDException& e) {
        QCOMPARE(e.errorCode(), 321);
        QVERIFY2(e.message().find("US7ASCII") != std::string::npos, e.message().c_str());
    }
    QCOMPARE(scripted::script().texts.size(), sent);
}

void DriverAnswersTest::an_unreadable_error_text_keeps_its_number() {
    auto connection = open("JA16SJIS");
    scripted::script().garbleErrorTexts = true;
    try {
        run(*connection, "DROP TABLE NO_SUCH_TABLE");
        QFAIL("dropped a missing table");
    } catch (const fd::EOCINativeException& e) {
        QCOMPARE(e.errorCode(), 942);
        const std::string head = "[FireDAC][Phys][Ora] ORA-00942";
        QVERIFY2(e.message().rfind(head, 0) == 0, e.message().c_str());
        QVERIFY2(e.message().find("JA16SJIS") != std::string::npos, e.message().c_str());
    }
}
