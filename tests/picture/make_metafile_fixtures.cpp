// Helpers of scripts/make-metafile-fixtures.sh that need the picture layer:
//   emfplus OUTDIR              writes the EMF+ fixtures and their probes
//   gdi OUTDIR                  writes the EMF and WMF fixtures of records
//                               libEMF cannot write, and their probes
//   page PAGE.png FILE OUT.png  cuts a metafile's natural size out of the
//                               middle of a page rendering (LibreOffice puts
//                               a picture it converts in the middle of A4),
//                               on white
//   flatten IN.png OUT.png      puts a PNG on white
#include "EmfPlusFixtures.h"
#include "GdiFixtures.h"
#include "PageRenderings.h"

#include <QGuiApplication>

#include <cstdio>

using namespace fixtures;

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 2 && args[0] == QLatin1String("emfplus")) {
        const QDir dir(args[1]);
        return shapeFixtures(dir) && textFixtures(dir) && metafileImageFixtures(dir) &&
                       lineCapFixtures(dir)
                   ? 0
                   : 1;
    }
    if (args.size() == 2 && args[0] == QLatin1String("gdi")) {
        const QDir dir(args[1]);
        return metaRegionFixtures(dir) && rightToLeftFixtures(dir) && floodFillFixtures(dir) ? 0
                                                                                             : 1;
    }
    if (args.size() == 4 && args[0] == QLatin1String("page"))
        return cutPage(args[1], args[2], args[3]) ? 0 : 1;
    if (args.size() == 3 && args[0] == QLatin1String("flatten"))
        return flattenPng(args[1], args[2]) ? 0 : 1;
    std::fprintf(
        stderr,
        "usage: %s emfplus OUTDIR | gdi OUTDIR | page PAGE.png FILE OUT.png | flatten IN OUT\n",
        argv[0]);
    return 2;
}
