#include "db/TestTable.h"

#include "dataaccess/FDErrors.h"
#include "dataaccess/TFDConnection.h"
#include "dataaccess/TFDQuery.h"
#include "widgets/MessageBoxes.h"

#include <QString>

namespace db {

const char* const createTableText =
    "CREATE TABLE TEST_TBL (TS_NO      INTEGER  not null,TS_NAME    VARCHAR2(60) ,TS_QTY     "
    "NUMBER(14,2) Default 0  ,TSBLOB     BLOB ,primary key(TS_NO))";

namespace {
const char* const dropStatement = "DROP TABLE TEST_TBL ";

// Runs `statement` when connected; database-engine errors are shown as class
// name and message, anything else escapes to the standard error box. The
// query is left as it is (not opened, not closed).
void runDefinition(fd::TFDConnection& connection, fd::TFDQuery& query, const char* statement,
                   const QString& notConnected, const QString& done) {
    if (!connection.connected()) {
        widgets::showMessage(notConnected);
        return;
    }
    try {
        query.sqlClear();
        query.sqlAdd(statement);
        query.execSQL();
        widgets::showMessage(done);
    } catch (const fd::EFDDBEngineException& error) {
        widgets::showMessage(QString::fromUtf8(error.className()) +
                             QStringLiteral(" error raised, with message : ") +
                             QString::fromStdString(error.message()));
    }
}

} // namespace

void createTable(fd::TFDConnection& connection, fd::TFDQuery& query) {
    runDefinition(connection, query, createTableText, QStringLiteral("ERR  already exists table "),
                  QStringLiteral("CREATE TABLE"));
}

void dropTable(fd::TFDConnection& connection, fd::TFDQuery& query) {
    runDefinition(connection, query, dropStatement, QStringLiteral("Err DROP"),
                  QStringLiteral("DROP TABLE"));
}

} // namespace db
