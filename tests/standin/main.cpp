// Contract tests of the stand-in client library, loaded with dlopen from
// $SELVANE_STANDIN_LIB and driven only through the OCI functions the driver
// resolves, against a service "xe" in a temporary stand-in home: the runner
// and the setup of that home and of the test table.
#include "StandinTest.h"
#include "standin/Admin.h"

#include <QTest>

void StandinTest::initTestCase() {
    const std::string problem = oci_.load();
    QVERIFY2(problem.empty(), problem.c_str());
    QVERIFY(home_.isValid());
    homePath_ = home_.path().toStdString();
    qputenv("SELVANE_STANDIN_HOME", home_.path().toUtf8());
    qunsetenv("TWO_TASK");
    qunsetenv("ORACLE_SID");
    standin::createService(homePath_, "xe");
    standin::addAccount(homePath_, "xe", "scott", "tiger");
    standin::addAccount(homePath_, "xe", "locked", "secret");
    standin::lockAccount(homePath_, "xe", "locked");
    standin::addAccount(homePath_, "xe", "ageing", "secret");
    standin::expireSoon(homePath_, "xe", "ageing", 5);
    standin::addAccount(homePath_, "xe", osUser(), "", true);
}

void StandinTest::init() {
    Connection c(oci_);
    QCOMPARE(c.open("xe", "scott", "tiger"), OCI_SUCCESS);
    c.run(dropTableSql); // fails harmlessly when there is none
    QCOMPARE(c.run(createTableSql), OCI_SUCCESS);
}

QTEST_GUILESS_MAIN(StandinTest)
