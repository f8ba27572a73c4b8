#include "db/StoreFetch.h"

#include "dataaccess/TFDQuery.h"
#include "rtl/StrToInt.h"
#include "widgets/MessageBoxes.h"

#include <QFile>
#include <QLineEdit>

namespace db {

namespace {

const char* const storeStatement =
    " INSERT INTO  test_tbl ( ts_no  , tsblob ) \tVALUES ( :ts_no , :tsblob )";
const char* const fetchStatement = "SELECT * FROM test_tbl WHERE ts_no = :ts_no";

// Runs `body`, then closes the query whatever happened.
template <typename Body> void closingAfter(fd::TFDQuery& query, Body&& body) {
    try {
        body();
    } catch (...) {
        query.close();
        throw;
    }
    query.close();
}

void prepare(fd::TFDQuery& query, const char* statement, const QLineEdit& keyBox) {
    query.sqlClear();
    query.setSqlText(statement);
    query.paramByName("ts_no").setAsInteger(rtl::strToInt(keyBox.text().toStdString()));
}

} // namespace

void store(fd::TFDQuery& query, const QLineEdit& keyBox, const QLineEdit& pathBox) {
    closingAfter(query, [&] {
        prepare(query, storeStatement, keyBox);
        query.paramByName("tsblob").loadFromFile(QFile::encodeName(pathBox.text()).toStdString());
        query.execSQL();
        widgets::showMessage(QStringLiteral("登録しました"));
    });
}

void fetch(fd::TFDQuery& query, QLineEdit& keyBox, const BlobUse& use, BlobRead read) {
    closingAfter(query, [&] {
        prepare(query, fetchStatement, keyBox);
        query.setBlobsOnDemand(read == BlobRead::OnDemand);
        query.open();
        if (query.eof())
            return;
        keyBox.setText(QString::number(query.fieldByName("ts_no").asInteger()));
        use(query.fieldByName("tsblob"));
    });
}

} // namespace db
