// Writes, for every producer fixture, the producer's PNG, our rendering and a
// map of the differing pixels (red: drawn only by the producer, blue: only by
// us) as one picture, and prints the measure the producer-fixture test uses.
// Usage: metafile_compare OUTPUT_DIR
#include "ProducerComparison.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!out.mkpath(QStringLiteral(".")))
        return 1;
    const QDir fixtures(producers::fixtureDir());
    std::printf("%-26s %9s %9s %10s %8s\n", "fixture", "ours", "producer", "misplaced", "PSNR");
    for (const QString& name : producers::metafileNames()) {
        const QString path = fixtures.filePath(name);
        const QImage theirs = producers::producerPng(path);
        QImage ours;
        QString note;
        try {
            ours = producers::renderOurs(path);
        } catch (const std::exception& e) {
            note = QString::fromUtf8(e.what());
        }
        const producers::Difference d = producers::compare(ours, theirs);
        const QString caption =
            QStringLiteral("%1   producer | ours | differing   misplaced %2%   PSNR %3 dB %4")
                .arg(name)
                .arg(d.misplacedPercent, 0, 'f', 2)
                .arg(d.psnr, 0, 'f', 1)
                .arg(note);
        producers::sideBySide(ours, theirs, caption)
            .save(out.filePath(name + QStringLiteral(".png")));
        std::printf("%-26s %4dx%-4d %4dx%-4d %9.2f%% %8.1f %s\n", qPrintable(name), d.ours.width(),
                    d.ours.height(), d.theirs.width(), d.theirs.height(), d.misplacedPercent,
                    d.psnr, qPrintable(note));
    }
    std::printf("side-by-side pictures in %s\n", qPrintable(out.absolutePath()));
    return 0;
}
