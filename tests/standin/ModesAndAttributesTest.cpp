// Stand-in cases for what the stand-in does not implement: a mode it has no
// machinery for (piecewise binds, dynamic defines, batch errors, events, ...)
// and an attribute value it cannot honour are refused, never ignored. What a
// real client answers alike is checked in the contract suite instead.
#include "StandinTest.h"

#include <QTest>

#include <functional>
#include <map>

namespace {

// No client release defines this bit.
constexpr ub4 undefinedMode = 0x40000000;

sb4 errorCode(OciLibrary& oci, void* handle, ub4 type) {
    sb4 code = 0;
    OraText text[OCI_ERROR_MAXMSG_SIZE2] = {};
    oci.OCIErrorGet(handle, 1, nullptr, &code, text, sizeof text, type);
    return code;
}

} // namespace

void StandinTest::unimplemented_modes_are_refused_data() {
    QTest::addColumn<QString>("call");
    for (const char* call :
         {"environment with events", "attach", "detach", "session begin, preliminary",
          "session end", "statement release", "bind a number at execute time",
          "define a number by dynamic fetch", "execute with batch errors", "execute scrollable",
          "execute parse only", "server release, cached"})
        QTest::newRow(call) << QString(call);
}

// Each call answers ORA-24300 and leaves its handles as they were.
void StandinTest::unimplemented_modes_are_refused() {
    QFETCH(QString, call);
    Connection& c = scott();
    OciLibrary& oci = oci_;
    int key = 1;
    struct Answer {
        sword status;
        sb4 code;
    };
    auto answer = [&](sword status) {
        return Answer{status, errorCode(oci, c.err, OCI_HTYPE_ERROR)};
    };
    auto statement = [&] { return c.prepare(selectSql); };
    const std::map<QString, std::function<Answer()>> calls = {
        {"environment with events",
         [&] {
             OCIEnv* env = nullptr;
             const sword status =
                 oci.OCIEnvNlsCreate(&env, OCI_EVENTS, nullptr, nullptr, nullptr, nullptr, 0,
                                     nullptr, OCI_CHARSET_AL32UTF8, OCI_CHARSET_AL32UTF8);
             const Answer a{status, errorCode(oci, env, OCI_HTYPE_ENV)};
             oci.OCIHandleFree(env, OCI_HTYPE_ENV);
             return a;
         }},
        {"attach",
         [&] {
             OCIServer* srv = nullptr;
             oci.OCIHandleAlloc(c.env, reinterpret_cast<void**>(&srv), OCI_HTYPE_SERVER, 0,
                                nullptr);
             const Answer a = answer(oci.OCIServerAttach(
                 srv, c.err, reinterpret_cast<const OraText*>("xe"), 2, undefinedMode));
             oci.OCIHandleFree(srv, OCI_HTYPE_SERVER);
             return a;
         }},
        {"detach", [&] { return answer(oci.OCIServerDetach(c.srv, c.err, undefinedMode)); }},
        {"session begin, preliminary",
         [&] {
             OCISession* ses = nullptr;
             oci.OCIHandleAlloc(c.env, reinterpret_cast<void**>(&ses), OCI_HTYPE_SESSION, 0,
                                nullptr);
             const Answer a =
                 answer(oci.OCISessionBegin(c.svc, c.err, ses, OCI_CRED_RDBMS, OCI_PRELIM_AUTH));
             oci.OCIHandleFree(ses, OCI_HTYPE_SESSION);
             return a;
         }},
        {"session end",
         [&] { return answer(oci.OCISessionEnd(c.svc, c.err, c.ses, undefinedMode)); }},
        {"statement release",
         [&] {
             OCIStmt* stmt = statement();
             const Answer a = answer(oci.OCIStmtRelease(stmt, c.err, nullptr, 0, undefinedMode));
             c.release(stmt);
             return a;
         }},
        {"bind a number at execute time",
         [&] {
             OCIStmt* stmt = statement();
             OCIBind* bind = nullptr;
             const Answer a = answer(oci.OCIBindByName(
                 stmt, &bind, c.err, reinterpret_cast<const OraText*>(":ts_no"), 6, nullptr,
                 sizeof key, SQLT_INT, nullptr, nullptr, nullptr, 0, nullptr, OCI_DATA_AT_EXEC));
             c.release(stmt);
             return a;
         }},
        {"define a number by dynamic fetch",
         [&] {
             OCIStmt* stmt = statement();
             OCIDefine* define = nullptr;
             const Answer a =
                 answer(oci.OCIDefineByPos(stmt, &define, c.err, 1, nullptr, 0, SQLT_INT, nullptr,
                                           nullptr, nullptr, OCI_DYNAMIC_FETCH));
             c.release(stmt);
             return a;
         }},
        {"execute with batch errors",
         [&] { return answer(c.run(createTableSql, OCI_BATCH_ERRORS)); }},
        {"execute scrollable",
         [&] { return answer(c.run(selectSql, OCI_STMT_SCROLLABLE_READONLY)); }},
        {"execute parse only", [&] { return answer(c.run(createTableSql, OCI_PARSE_ONLY)); }},
        {"server release, cached",
         [&] {
             OraText banner[128];
             ub4 version = 0;
             return answer(oci.OCIServerRelease2(c.svc, c.err, banner, sizeof banner,
                                                 OCI_HTYPE_SVCCTX, &version,
                                                 OCI_SRVRELEASE2_CACHED));
         }},
    };
    const Answer a = calls.at(call)();
    QCOMPARE(a.status, OCI_ERROR);
    QCOMPARE(a.code, 24300);
    QCOMPARE(oci_.OCIPing(c.svc, c.err, OCI_DEFAULT), OCI_SUCCESS); // still attached, logged in
}

// A dynamic define is offered for bytes and text only; one of a number is refused at the
// define, so the fetch finds no define to write through (ORA-24374) instead of writing
// into the NULL buffer it named.
void StandinTest::dynamic_fetch_is_refused_before_any_fetch() {
    Connection& c = scott();
    const std::vector<unsigned char> bytes = pattern(10);
    QCOMPARE(c.insert(1, &bytes), OCI_SUCCESS);
    OCIStmt* stmt = c.prepare(selectSql);
    int key = 1;
    OCIBind* bind = nullptr;
    oci_.OCIBindByName(stmt, &bind, c.err, reinterpret_cast<const OraText*>(":ts_no"), 6, &key,
                       sizeof key, SQLT_INT, nullptr, nullptr, nullptr, 0, nullptr, OCI_DEFAULT);
    OCIDefine* define = nullptr;
    QCOMPARE(oci_.OCIDefineByPos(stmt, &define, c.err, 1, nullptr, 0, SQLT_INT, nullptr, nullptr,
                                 nullptr, OCI_DYNAMIC_FETCH),
             OCI_ERROR);
    QCOMPARE(c.execute(stmt, 1), OCI_ERROR);
    QCOMPARE(c.code(), 24374);
    c.release(stmt);
}

void StandinTest::bind_and_define_take_only_the_environment_charset_data() {
    QTest::addColumn<ub4>("attribute");
    QTest::addColumn<ub2>("value");
    QTest::addColumn<bool>("taken");
    QTest::newRow("the environment's set")
        << ub4(OCI_ATTR_CHARSET_ID) << ub2(OCI_CHARSET_AL32UTF8) << true;
    QTest::newRow("another set") << ub4(OCI_ATTR_CHARSET_ID) << ub2(OCI_CHARSET_JA16SJIS) << false;
    QTest::newRow("implicit form") << ub4(OCI_ATTR_CHARSET_FORM) << ub2(SQLCS_IMPLICIT) << true;
    QTest::newRow("national form, the same set")
        << ub4(OCI_ATTR_CHARSET_FORM) << ub2(SQLCS_NCHAR) << true;
    QTest::newRow("no such form") << ub4(OCI_ATTR_CHARSET_FORM) << ub2(7) << false;
}

// Binds and defines all work in the environment's set; a setting that asks for another
// one is refused (ORA-24315), never taken and then ignored.
void StandinTest::bind_and_define_take_only_the_environment_charset() {
    QFETCH(ub4, attribute);
    QFETCH(ub2, value);
    QFETCH(bool, taken);
    Connection& c = scott();
    OCIStmt* stmt = c.prepare(selectSql);
    int key = 1;
    char text[64];
    OCIBind* bind = nullptr;
    OCIDefine* define = nullptr;
    oci_.OCIBindByName(stmt, &bind, c.err, reinterpret_cast<const OraText*>(":ts_no"), 6, &key,
                       sizeof key, SQLT_INT, nullptr, nullptr, nullptr, 0, nullptr, OCI_DEFAULT);
    oci_.OCIDefineByPos(stmt, &define, c.err, 1, text, sizeof text, SQLT_STR, nullptr, nullptr,
                        nullptr, OCI_DEFAULT);
    ub1 form = static_cast<ub1>(value);
    void* setting = attribute == OCI_ATTR_CHARSET_FORM ? static_cast<void*>(&form) : &value;
    for (auto [handle, type] : {std::pair<void*, ub4>{bind, OCI_HTYPE_BIND},
                                std::pair<void*, ub4>{define, OCI_HTYPE_DEFINE}}) {
        const sword status = oci_.OCIAttrSet(handle, type, setting, 0, attribute, c.err);
        QCOMPARE(status, taken ? OCI_SUCCESS : OCI_ERROR);
        if (!taken)
            QCOMPARE(errorCode(oci_, c.err, OCI_HTYPE_ERROR), 24315);
    }
    c.release(stmt);
}
