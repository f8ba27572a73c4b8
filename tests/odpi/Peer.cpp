// Selvane's own side of the cross-client steps of the node-oracledb journey:
// the Create button's text, and Store and Fetch exactly as the buttons run
// them, over the run-time loaded driver. The journey script calls it.
//   selvane_odpi_peer create-text
//   selvane_odpi_peer store <key> <file>
//   selvane_odpi_peer fetch <key>        (writes tmp_1.pdf in the current folder)
// Connects to service JOURNEY_SERVICE (default "xe") as JOURNEY_USER (default
// "system") with JOURNEY_PASSWORD, through the client library SELVANE_STANDIN_LIB.
#include "dataaccess/TFDConnection.h"
#include "dataaccess/TFDQuery.h"
#include "db/Connect.h"
#include "db/StoreFetch.h"
#include "db/TestTable.h"
#include "oradriver/TFDPhysOracleDriverLink.h"
#include "widgets/MessageBoxes.h"
#include "workflows/PdfWorkflow.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>

#include <cstdio>
#include <exception>

namespace {

QString setting(const char* name, const char* fallback) {
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? QString::fromUtf8(fallback) : value;
}

int run(const QStringList& args) {
    if (args == QStringList{"create-text"}) {
        std::puts(db::createTableText);
        return 0;
    }
    const bool store = args.size() == 3 && args[0] == "store";
    const bool fetch = args.size() == 2 && args[0] == "fetch";
    if (!store && !fetch) {
        std::fputs("usage: selvane_odpi_peer create-text | store <key> <file> | fetch <key>\n",
                   stderr);
        return 2;
    }
    QLineEdit server{"localhost"}, database{setting("JOURNEY_SERVICE", "xe")},
        user{setting("JOURNEY_USER", "system")}, password{qEnvironmentVariable("JOURNEY_PASSWORD")},
        charset{"utf8"}, vendorLib{qEnvironmentVariable("SELVANE_STANDIN_LIB")}, port{"1521"};
    QLineEdit key{args[1]}, path{store ? args[2] : QString()};
    QLabel status;
    fd::TFDConnection connection;
    ora::TFDPhysOracleDriverLink link;
    fd::TFDQuery query{connection};
    db::connect({server, database, user, password, charset, vendorLib, port}, connection, link,
                status);
    if (store) {
        db::store(query, key, path);
        return 0;
    }
    bool found = false;
    db::fetch(
        query, key,
        [&](const fd::TField& tsblob) {
            workflows::saveToOutput(tsblob);
            found = true;
        },
        db::BlobRead::OnDemand);
    if (!found)
        std::fputs("no row for that key\n", stderr);
    return found ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    widgets::setBoxPresenter([](const widgets::ShownBox& box) {
        std::fprintf(stderr, "%s\n", box.text.toUtf8().constData());
    });
    try {
        return run(app.arguments().mid(1));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
