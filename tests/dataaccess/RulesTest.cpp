// Rules of the data-access layer that need no database: the parameter list,
// the parameter-marker scanner, number-to-integer reading, and saving a BLOB
// field to a file.
#include "dataaccess/DecimalText.h"
#include "dataaccess/FDParamList.h"
#include "dataaccess/ParamMarkers.h"
#include "dataaccess/TField.h"
#include "rtl/Exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>

namespace {

std::vector<std::string> toStd(const QStringList& list) {
    std::vector<std::string> result;
    for (const auto& s : list)
        result.push_back(s.toStdString());
    return result;
}

QStringList linesOf(const fd::FDParamList& params) {
    QStringList lines;
    for (std::size_t i = 0; i < params.count(); ++i)
        lines << QString::fromStdString(params.line(i));
    return lines;
}

fd::TField blobField(const QByteArray& content) {
    fd::PhysValue value;
    value.isNull = content.isEmpty();
    value.bytes = rtl::Bytes::allocate(std::size_t(content.size()));
    if (!content.isEmpty())
        std::memcpy(value.bytes.data(), content.constData(), std::size_t(content.size()));
    return fd::TField("TSBLOB", fd::FieldKind::Blob, std::move(value));
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

class RulesTest : public QObject {
    Q_OBJECT
private slots:
    void setValue_data();
    void setValue();
    void notification_comes_before_the_change_and_a_refusal_keeps_the_list();
    void paramMarkers_data();
    void paramMarkers();
    void decimalText_data();
    void decimalText();
    void saveToFile_replaces_the_whole_file_data();
    void saveToFile_replaces_the_whole_file();
    void saveToFile_failure_keeps_the_old_file_data();
    void saveToFile_failure_keeps_the_old_file();
    void saveToFile_into_a_missing_folder_names_the_path();
};

void RulesTest::setValue_data() {
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<int>("notifications");

    const QStringList start{"DriverID=Ora", "Server=a", "Database=xe"};
    QTest::newRow("absent entry is appended") << start << "Port"
                                              << "1521" << (start + QStringList{"Port=1521"}) << 1;
    QTest::newRow("present entry is replaced in its place")
        << start << "Server"
        << "b" << QStringList{"DriverID=Ora", "Server=b", "Database=xe"} << 1;
    QTest::newRow("name matches in any letter case, written as given")
        << start << "SERVER"
        << "b" << QStringList{"DriverID=Ora", "SERVER=b", "Database=xe"} << 1;
    QTest::newRow("unchanged text still notifies") << start << "Server"
                                                   << "a" << start << 1;
    QTest::newRow("empty value deletes the entry")
        << start << "Server"
        << "" << QStringList{"DriverID=Ora", "Database=xe"} << 1;
    QTest::newRow("empty value for an absent entry does nothing") << start << "Password"
                                                                  << "" << start << 0;
    QTest::newRow("value may hold an equals sign")
        << start << "Password"
        << "a=b" << (start + QStringList{"Password=a=b"}) << 1;
}

void RulesTest::setValue() {
    QFETCH(QStringList, before);
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(QStringList, after);
    QFETCH(int, notifications);

    fd::FDParamList params;
    params.setLines(toStd(before));
    int calls = 0;
    params.setChangingCallback([&] { ++calls; });
    params.setValue(name.toStdString(), value.toStdString());
    QCOMPARE(linesOf(params), after);
    QCOMPARE(calls, notifications);
    if (!value.isEmpty())
        QCOMPARE(params.value(name.toLower().toStdString()), value.toStdString());
}

void RulesTest::notification_comes_before_the_change_and_a_refusal_keeps_the_list() {
    fd::FDParamList params;
    params.setLines({"DriverID=Ora", "Server=a"});
    std::optional<std::string> seen;
    params.setChangingCallback([&] { seen = params.value("Server"); });
    params.setValue("Server", "b");
    QCOMPARE(seen, std::optional<std::string>("a"));

    params.setChangingCallback([] { throw std::runtime_error("refused"); });
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, params.setValue("Server", ""));
    QCOMPARE(params.text(), std::string("DriverID=Ora\nServer=b"));
}

void RulesTest::paramMarkers_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("store statement")
        << " INSERT INTO  test_tbl ( ts_no  , tsblob ) \tVALUES ( :ts_no , :tsblob )\n"
        << QStringList{"ts_no", "tsblob"};
    QTest::newRow("fetch statement") << "SELECT * FROM test_tbl WHERE ts_no = :ts_no\n"
                                     << QStringList{"ts_no"};
    QTest::newRow("duplicates once, first spelling kept")
        << "select :A, :b, :a, :B from dual" << QStringList{"A", "b"};
    QTest::newRow("marker at the very end") << "x = :k" << QStringList{"k"};
    QTest::newRow("inside a string literal") << "select ':no', :yes from t" << QStringList{"yes"};
    QTest::newRow("doubled quote stays inside the literal")
        << "select 'it''s :no', :yes from t" << QStringList{"yes"};
    QTest::newRow("inside a quoted identifier")
        << "select \":no\" from t where a = :yes" << QStringList{"yes"};
    QTest::newRow("line comment") << "select 1 -- :no\n from t where a = :yes"
                                  << QStringList{"yes"};
    QTest::newRow("block comment") << "select /* :no \n :no2 */ :yes from t" << QStringList{"yes"};
    QTest::newRow("unterminated comment hides the rest")
        << "select :yes /* :no" << QStringList{"yes"};
    QTest::newRow("assignment and double colon are not markers")
        << "begin x := 1; y := a::b; end;" << QStringList{};
    QTest::newRow("digits and dollar in names")
        << "values (:p1, :a$b, :c#d)" << QStringList{"p1", "a$b", "c#d"};
    QTest::newRow("lone colon") << "select 'a' : from t" << QStringList{};
}

void RulesTest::paramMarkers() {
    QFETCH(QString, sql);
    QFETCH(QStringList, names);
    QCOMPARE(fd::findParamMarkers(sql.toStdString()), toStd(names));
}

void RulesTest::decimalText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("value");
    QTest::newRow("whole") << "7" << true << 7;
    QTest::newRow("negative") << "-3" << true << -3;
    QTest::newRow("half rounds away from zero") << "2.5" << true << 3;
    QTest::newRow("negative half") << "-2.5" << true << -3;
    QTest::newRow("below half") << "2.49" << true << 2;
    QTest::newRow("no leading zero") << ".5" << true << 1;
    QTest::newRow("negative no leading zero") << "-.4" << true << 0;
    QTest::newRow("comma as decimal character") << "1,5" << true << 2;
    QTest::newRow("beyond 32 bits keeps the low bits") << "4294967297" << true << 1;
    QTest::newRow("two to the 31 wraps negative") << "2147483648" << true << int(-2147483647 - 1);
    QTest::newRow("38 digits exactly") << "12345678901234567890123456789012345678" << true
                                       << -566693042; // the number modulo 2^32, read as signed
    QTest::newRow("exponent") << "1.5E+3" << true << 1500;
    QTest::newRow("large exponent leaves zero low bits") << "1E+40" << true << 0;
    QTest::newRow("negative exponent") << "25E-1" << true << 3;
    QTest::newRow("blanks around") << "  42 " << true << 42;
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("sign only") << "-" << false << 0;
    QTest::newRow("letters") << "12a" << false << 0;
    QTest::newRow("two points") << "1.2.3" << false << 0;
}

void RulesTest::decimalText() {
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(int, value);
    if (!ok) {
        QVERIFY_THROWS_EXCEPTION(rtl::EConvertError, fd::decimalTextToInt32(text.toStdString()));
        return;
    }
    QCOMPARE(fd::decimalTextToInt32(text.toStdString()), value);
}

void RulesTest::saveToFile_replaces_the_whole_file_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("null blob gives an empty file") << QByteArray();
    QTest::newRow("shorter content leaves no old tail") << QByteArray("new");
    QTest::newRow("70000 bytes") << QByteArray(70000, '\x5a');
    // Large enough that its whole blocks bypass the page cache, with a tail that does not.
    QByteArray large((9 << 20) + 12345, Qt::Uninitialized);
    for (qsizetype i = 0; i < large.size(); ++i)
        large[i] = char((i * 7) ^ (i >> 13));
    QTest::newRow("9 MiB and a tail") << large;
}

void RulesTest::saveToFile_replaces_the_whole_file() {
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    const QString path = dir.filePath("tmp_1.pdf");
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(100, 'o'));
    }
    blobField(content).saveToFile(path.toStdString());
    QCOMPARE(readFile(path), content);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"tmp_1.pdf"});
}

void RulesTest::saveToFile_failure_keeps_the_old_file_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("whileCreating");
    // The target is a folder: nothing can be created in its place.
    QTest::newRow("target is a folder") << "folder" << true;
    // The temporary file is written, but the name is at the system's length
    // limit, so putting it in place fails even for the superuser.
    QTest::newRow("name at the length limit") << QString(255, 'n') << false;
}

void RulesTest::saveToFile_failure_keeps_the_old_file() {
    QFETCH(QString, name);
    QFETCH(bool, whileCreating);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    if (name == "folder") {
        QVERIFY(QDir(dir.path()).mkdir(name));
    } else {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    const fd::TField field = blobField("new");
    if (whileCreating)
        QVERIFY_THROWS_EXCEPTION(rtl::EFCreateError, field.saveToFile(path.toStdString()));
    else
        QVERIFY_THROWS_EXCEPTION(rtl::EWriteError, field.saveToFile(path.toStdString()));
    if (name == "folder")
        QVERIFY(QFileInfo(path).isDir());
    else
        QCOMPARE(readFile(path), QByteArray("old"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);
}

void RulesTest::saveToFile_into_a_missing_folder_names_the_path() {
    QTemporaryDir dir;
    const std::string path = dir.filePath("missing/tmp_1.pdf").toStdString();
    try {
        blobField("new").saveToFile(path);
        QFAIL("no error");
    } catch (const rtl::EFCreateError& e) {
        const std::string start = "ファイル \"" + path + "\" を作成できません。";
        QVERIFY2(e.message().rfind(start, 0) == 0, e.message().c_str());
        QVERIFY2(e.message().size() > start.size(), "the system's reason follows");
    }
}

#include "RulesTest.moc"

int runRulesTest(int argc, char** argv) {
    RulesTest test;
    return QTest::qExec(&test, argc, argv);
}
