// Contract tests of the stand-in client library, loaded with dlopen from
// $SELVANE_STANDIN_LIB and driven only through the OCI functions the driver
// resolves, against a service "xe" in a temporary stand-in home: the runner
// and the setup of that home and of the test table.
#include "SqlTranslationTest.h"
#include "StandinTest.h"
#include "standin/accounts/Admin.h"

#include <QTest>

void StandinTest::initTestCase() {
    const std::string problem = oci_.load();
    QVERIFY2(problem.empty(), problem.c_str());
    QVERIFY(home_.isValid());
    homePath_ = home_.path().toStdString();
    qputenv("SELVANE_STANDIN_HOME", home_.path().toUtf8());
    qunsetenv("TWO_TASK");
    qunsetenv("ORACLE_SID");
    standin::accounts::createService(homePath_, "xe");
    standin::accounts::addAccount(homePath_, "xe", "scott", "tiger");
    standin::accounts::addAccount(homePath_, "xe", "locked", "secret");
    standin::accounts::lockAccount(homePath_, "xe", "locked");
    standin::accounts::addAccount(homePath_, "xe", "ageing", "secret");
    standin::accounts::expireSoon(homePath_, "xe", "ageing", 5);
    standin::accounts::addAccount(homePath_, "xe", osUser(), "", true);
    standin::accounts::addAccount(homePath_, "xe", "kana", "パス");
}

Connection& StandinTest::scott() {
    if (!scott_ || oci_.OCIPing(scott_->svc, scott_->err, OCI_DEFAULT) != OCI_SUCCESS) {
        scott_ = std::make_unique<Connection>(oci_);
        if (scott_->open("xe", "scott", "tiger") != OCI_SUCCESS)
            qFatal("scott cannot log in: %s", scott_->message().c_str());
    }
    return *scott_;
}

void StandinTest::init() {
    Connection& c = scott();
    c.run(dropTableSql); // fails harmlessly when there is none
    QCOMPARE(c.run(createTableSql), OCI_SUCCESS);
}

// The pure translation cases first, then the library's contract cases.
int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    SqlTranslationTest translation;
    StandinTest library;
    const int failed = QTest::qExec(&translation, argc, argv);
    return failed | QTest::qExec(&library, argc, argv);
}
