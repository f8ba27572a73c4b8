// Stand-in contract cases for connecting: login outcomes by identifier, account
// and credentials, character set names and pairs, and accounts added with the
// admin command.
#include "StandinTest.h"

#include <QProcess>
#include <QTest>
#include <map>

void StandinTest::login_outcomes_data() {
    QTest::addColumn<QString>("identifier");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("credentials");
    QTest::addColumn<QString>("twoTask");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("mode");
    const int rdbms = OCI_CRED_RDBMS, ext = OCI_CRED_EXT;
    QTest::newRow("net service name") << "xe"
                                      << "scott"
                                      << "tiger" << rdbms << "" << 0 << 0 << 0;
    QTest::newRow("name in upper case, user in mixed case")
        << "XE"
        << "Scott"
        << "tiger" << rdbms << "" << 0 << 0 << 0;
    QTest::newRow("easy connect") << "localhost:1521/xe"
                                  << "scott"
                                  << "tiger" << rdbms << "" << 0 << 0 << 0;
    QTest::newRow("easy connect with slashes") << "//db.example:1521/xe"
                                               << "scott"
                                               << "tiger" << rdbms << "" << 0 << 0 << 0;
    QTest::newRow("empty identifier takes TWO_TASK") << ""
                                                     << "scott"
                                                     << "tiger" << rdbms << "xe" << 0 << 0 << 0;
    QTest::newRow("empty identifier without default") << ""
                                                      << "scott"
                                                      << "tiger" << rdbms << "" << -1 << 12162 << 0;
    QTest::newRow("unknown service") << "nosuch"
                                     << "scott"
                                     << "tiger" << rdbms << "" << -1 << 12154 << 0;
    QTest::newRow("unknown service by easy connect") << "localhost:1521/nosuch"
                                                     << "scott"
                                                     << "tiger" << rdbms << "" << -1 << 12154 << 0;
    QTest::newRow("wrong password") << "xe"
                                    << "scott"
                                    << "lion" << rdbms << "" << -1 << 1017 << 0;
    QTest::newRow("password is case-sensitive") << "xe"
                                                << "scott"
                                                << "TIGER" << rdbms << "" << -1 << 1017 << 0;
    QTest::newRow("unknown user") << "xe"
                                  << "nobody"
                                  << "tiger" << rdbms << "" << -1 << 1017 << 0;
    QTest::newRow("locked account") << "xe"
                                    << "locked"
                                    << "secret" << rdbms << "" << -1 << 28000 << 0;
    QTest::newRow("password about to expire") << "xe"
                                              << "ageing"
                                              << "secret" << rdbms << "" << 1 << 28002 << 0;
    QTest::newRow("operating-system login") << "xe"
                                            << ""
                                            << "" << ext << "" << 0 << 0 << 0;
    QTest::newRow("external account has no password")
        << "xe" << QString::fromStdString(osUser()) << "x" << rdbms << "" << -1 << 1017 << 0;
    QTest::newRow("empty password") << "xe"
                                    << "scott"
                                    << "" << rdbms << "" << -1 << 1005 << 0;
    QTest::newRow("privileged mode the account lacks")
        << "xe"
        << "scott"
        << "tiger" << rdbms << "" << -1 << 1031 << OCI_SYSDBA;
    QTest::newRow("another privileged mode, with the statement cache")
        << "xe"
        << "scott"
        << "tiger" << rdbms << "" << -1 << 1031 << (OCI_SYSOPER | OCI_STMT_CACHE);
    QTest::newRow("statement cache alone") << "xe"
                                           << "scott"
                                           << "tiger" << rdbms << "" << 0 << 0 << OCI_STMT_CACHE;
}

void StandinTest::login_outcomes() {
    QFETCH(QString, identifier);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(int, credentials);
    QFETCH(QString, twoTask);
    QFETCH(int, status);
    QFETCH(int, code);
    QFETCH(int, mode);
    if (!twoTask.isEmpty())
        qputenv("TWO_TASK", twoTask.toUtf8());
    Connection c(oci_);
    const sword rc = c.open(identifier.toStdString(), user.toStdString(), password.toStdString(),
                            static_cast<ub4>(credentials), static_cast<ub4>(mode));
    qunsetenv("TWO_TASK");
    QCOMPARE(rc, status);
    QCOMPARE(c.code(), code);
    if (code != 0)
        QVERIFY2(c.message().rfind(QString::asprintf("ORA-%05d: ", code).toStdString(), 0) == 0,
                 c.message().c_str());
    static const std::map<int, std::string> texts = {
        {28002, "ORA-28002: the password will expire within 5 days\n"},
        {1005, "ORA-01005: null password given; logon denied\n"},
        {1031, "ORA-01031: insufficient privileges\n"},
    };
    if (texts.count(code))
        QCOMPARE(c.message(), texts.at(code));
    if (rc != OCI_ERROR) { // logged in, warning or not: the session works
        QCOMPARE(oci_.OCIPing(c.svc, c.err, OCI_DEFAULT), OCI_SUCCESS);
        QCOMPARE(c.run("SELECT DUMMY FROM DUAL"), OCI_SUCCESS);
    }
}

void StandinTest::character_set_names_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("id");
    QTest::newRow("AL32UTF8") << "AL32UTF8" << 873;
    QTest::newRow("UTF8 in lower case") << "utf8" << 871;
    QTest::newRow("AL16UTF16") << "AL16UTF16" << 2000;
    QTest::newRow("US7ASCII") << "US7ASCII" << 1;
    QTest::newRow("WE8MSWIN1252") << "WE8MSWIN1252" << 178;
    QTest::newRow("unknown") << "NO_SUCH_SET" << 0;
    QTest::newRow("empty") << "" << 0;
}

void StandinTest::character_set_names() {
    QFETCH(QString, name);
    QFETCH(int, id);
    Connection c(oci_);
    const QByteArray bytes = name.toUtf8();
    QCOMPARE(
        int(oci_.OCINlsCharSetNameToId(c.env, reinterpret_cast<const OraText*>(bytes.constData()))),
        id);
    QCOMPARE(int(oci_.OCINlsCharSetNameToId(nullptr,
                                            reinterpret_cast<const OraText*>(bytes.constData()))),
             0);
    QCOMPARE(
        int(oci_.OCINlsCharSetNameToId(c.err, reinterpret_cast<const OraText*>(bytes.constData()))),
        0);
}

void StandinTest::mismatched_character_set_pair_is_refused() {
    OCIEnv* env = nullptr;
    QCOMPARE(oci_.OCIEnvNlsCreate(&env, OCI_DEFAULT, nullptr, nullptr, nullptr, nullptr, 0, nullptr,
                                  OCI_CHARSET_AL32UTF8, 0),
             OCI_ERROR);
    QVERIFY(env);
    sb4 code = 0;
    char text[OCI_ERROR_MAXMSG_SIZE2];
    QCOMPARE(oci_.OCIErrorGet(env, 1, nullptr, &code, reinterpret_cast<OraText*>(text), sizeof text,
                              OCI_HTYPE_ENV),
             OCI_SUCCESS);
    QCOMPARE(code, 24820);
    QCOMPARE(oci_.OCIHandleFree(env, OCI_HTYPE_ENV), OCI_SUCCESS);
}

void StandinTest::admin_command_reads_the_password_from_stdin_only() {
    auto admin = [&](const QStringList& args, const QByteArray& input, QByteArray* output) {
        QProcess p;
        p.start(QStringLiteral(STANDIN_ADMIN), args);
        p.write(input);
        p.closeWriteChannel();
        p.waitForFinished(60000);
        *output = p.readAllStandardOutput() + p.readAllStandardError();
        return p.exitCode();
    };
    QByteArray out;
    QCOMPARE(admin({"add-account", "xe", "wanda"}, "fish-42\n", &out), 0);
    QVERIFY(!out.contains("fish-42"));
    QCOMPARE(admin({"add-account", "xe", "WANDA"}, "other\n", &out), 1);
    QCOMPARE(out.count('\n'), 1);
    QVERIFY(out.contains("exists"));
    QCOMPARE(admin({"create-service", "xe"}, "", &out), 1);
    QVERIFY(admin({"add-account", "xe", "x", "pw"}, "", &out) !=
            0); // no password on the command line
    Connection c(oci_);
    QCOMPARE(c.open("xe", "wanda", "fish-42"), OCI_SUCCESS);
}
