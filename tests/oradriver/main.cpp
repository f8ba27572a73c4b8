// Tests of the Oracle driver: reading the Database text, and loading the
// client library once per process (the load tests run in order: failures
// first, then the load that succeeds, then a path change it ignores); then
// the answers of a scripted client (AnswersTest.cpp).
#include "dataaccess/FDErrors.h"
#include "dataaccess/TFDConnection.h"
#include "ociapi/OciDefs.h"
#include "oradriver/ConnectTarget.h"
#include "oradriver/OciLibrary.h"
#include "oradriver/TFDPhysOracleDriverLink.h"
#include "rtl/Platform.h"
#include "tests/oradriver/AnswersTest.h"
#include "tests/support/StandinFixture.h"

#include <QCoreApplication>
#include <QTest>

using testsupport::StandinFixture;

class OraDriverTest : public QObject {
    Q_OBJECT
private slots:
    void readConnectTarget_data();
    void readConnectTarget();
    void load_missing_library_fails_with_314_and_the_systems_reason();
    void load_library_without_entry_points_fails_with_316_and_stays_unloaded();
    void load_from_a_corrected_path_succeeds();
    void load_path_changed_after_a_load_is_ignored();

private:
    ora::TFDPhysOracleDriverLink link_;
};

void OraDriverTest::readConnectTarget_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("identifier");
    QTest::addColumn<uint>("privilege");
    QTest::newRow("net service name") << "xe"
                                      << ""
                                      << ""
                                      << "xe" << 0u;
    QTest::newRow("empty") << ""
                           << ""
                           << ""
                           << "" << 0u;
    QTest::newRow("easy connect keeps its colon") << "scott/tiger@dbhost:1521/xe"
                                                  << ""
                                                  << ""
                                                  << "scott/tiger@dbhost:1521/xe" << 0u;
    QTest::newRow("user, password and identifier") << "scott/tiger@xe"
                                                   << "scott"
                                                   << "tiger"
                                                   << "xe" << 0u;
    QTest::newRow("pieces are trimmed") << " scott / tiger @ xe "
                                        << "scott"
                                        << "tiger"
                                        << "xe" << 0u;
    QTest::newRow("user only") << "scott@xe"
                               << "scott"
                               << ""
                               << "xe" << 0u;
    QTest::newRow("identifier only") << "@xe"
                                     << ""
                                     << ""
                                     << "xe" << 0u;
    QTest::newRow("password holding @") << "scott/p@ss@xe"
                                        << "scott"
                                        << "p@ss"
                                        << "xe" << 0u;
    QTest::newRow("sysdba") << "sys/pw@xe AS SYSDBA"
                            << "sys"
                            << "pw"
                            << "xe" << uint(OCI_SYSDBA);
    QTest::newRow("mode in any case") << "sys/pw@xe as sysoper"
                                      << "sys"
                                      << "pw"
                                      << "xe" << uint(OCI_SYSOPER);
    QTest::newRow("sysasm") << "a@xe As SysASM"
                            << "a"
                            << ""
                            << "xe" << uint(OCI_SYSASM);
    QTest::newRow("sysbackup") << "a@xe AS SYSBACKUP"
                               << "a"
                               << ""
                               << "xe" << uint(OCI_SYSBKP);
    QTest::newRow("sysdg") << "a@xe AS SYSDG"
                           << "a"
                           << ""
                           << "xe" << uint(OCI_SYSDGD);
    QTest::newRow("syskm") << "a@xe AS SYSKM"
                           << "a"
                           << ""
                           << "xe" << uint(OCI_SYSKMT);
    QTest::newRow("unknown mode is a normal login") << "a@xe AS SYSRAC"
                                                    << "a"
                                                    << ""
                                                    << "xe" << 0u;
    QTest::newRow("mode without identifier") << "/ AS SYSDBA"
                                             << ""
                                             << ""
                                             << "" << uint(OCI_SYSDBA);
    QTest::newRow("local default") << "<LOCAL>"
                                   << ""
                                   << ""
                                   << "" << 0u;
    QTest::newRow("local default in a login") << "scott/tiger@<local>"
                                              << "scott"
                                              << "tiger"
                                              << "" << 0u;
    QTest::newRow("AS needs blanks around it") << "xeASsysdba"
                                               << ""
                                               << ""
                                               << "xeASsysdba" << 0u;
}

void OraDriverTest::readConnectTarget() {
    QFETCH(QString, text);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, identifier);
    QFETCH(uint, privilege);
    const ora::ConnectTarget target = ora::readConnectTarget(text.toStdString());
    QCOMPARE(QString::fromStdString(target.user), user);
    QCOMPARE(QString::fromStdString(target.password), password);
    QCOMPARE(QString::fromStdString(target.identifier), identifier);
    QCOMPARE(uint(target.privilege), privilege);
}

void OraDriverTest::load_missing_library_fails_with_314_and_the_systems_reason() {
    const std::string path = "/nonexistent/libclntsh.so";
    link_.setVendorLib(path);
    fd::TFDConnection connection;
    try {
        connection.open();
        QFAIL("loaded");
    } catch (const fd::EFDException& e) {
        QCOMPARE(QString(e.className()), QString("EFDException"));
        QCOMPARE(e.errorCode(), 314);
        const std::string head =
            "[FireDAC][Phys][Ora]-314. ベンダ ライブラリ [" + path + "] を読み込めません。";
        const std::string tail =
            "ヒント: PATH またはアプリケーションの EXE ディレクトリに含まれているか、" +
            std::string(rtl::platform::processBitness) + " ビットであるかを確認してください。";
        const std::string& m = e.message();
        QVERIFY2(m.rfind(head, 0) == 0, m.c_str());
        QVERIFY2(m.size() > head.size() + tail.size(), "the system's reason sits in between");
        QVERIFY2(m.compare(m.size() - tail.size(), tail.size(), tail) == 0, m.c_str());
        QVERIFY2(m.find("No such file") != std::string::npos, m.c_str());
    }
    QCOMPARE(std::string(rtl::platform::processBitness), std::string("x64"));
    QVERIFY(!connection.connected());
    QVERIFY(!ora::ociLibraryLoaded());
}

void OraDriverTest::load_library_without_entry_points_fails_with_316_and_stays_unloaded() {
    link_.setVendorLib(SELVANE_NO_ENTRY_POINTS_LIB);
    fd::TFDConnection connection;
    try {
        connection.open();
        QFAIL("loaded");
    } catch (const fd::EFDException& e) {
        QCOMPARE(e.errorCode(), 316);
        QVERIFY2(e.message().find("OCIEnvNlsCreate") != std::string::npos, e.message().c_str());
    }
    QVERIFY(!ora::ociLibraryLoaded());
}

void OraDriverTest::load_from_a_corrected_path_succeeds() {
    if (StandinFixture::libraryPath().empty())
        QSKIP("SELVANE_STANDIN_LIB is not set");
    StandinFixture standin;
    link_.setVendorLib(StandinFixture::libraryPath());
    fd::TFDConnection connection;
    connection.params().setValue("Database", StandinFixture::service);
    connection.params().setValue("User_Name", StandinFixture::user);
    connection.params().setValue("Password", StandinFixture::password);
    connection.open();
    QVERIFY(connection.connected());
    QVERIFY(ora::ociLibraryLoaded());
}

void OraDriverTest::load_path_changed_after_a_load_is_ignored() {
    if (!ora::ociLibraryLoaded())
        QSKIP("needs the load of the previous test");
    StandinFixture standin;
    link_.setVendorLib("/nonexistent/libclntsh.so");
    QCOMPARE(link_.vendorLib(), std::string("/nonexistent/libclntsh.so"));
    fd::TFDConnection connection;
    connection.params().setValue("Database", StandinFixture::service);
    connection.params().setValue("User_Name", StandinFixture::user);
    connection.params().setValue("Password", StandinFixture::password);
    connection.open();
    QVERIFY(connection.connected());
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    OraDriverTest loading;
    DriverAnswersTest answers;
    const int failed = QTest::qExec(&loading, argc, argv);
    return failed + QTest::qExec(&answers, argc, argv);
}

#include "main.moc"
