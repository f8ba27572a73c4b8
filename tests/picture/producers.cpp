// Metafiles written by real producers (Inkscape, LibreOffice Draw and
// Impress, gnuplot, pstoedit through libEMF, a program of ours over libEMF,
// and our EMF+ builder; remade by scripts/make-metafile-fixtures.sh) drawn by
// the picture layer and compared with three references: the producer's own
// PNG of the same drawing where it writes one, LibreOffice's rendering of
// the same file as a second opinion, and the pixels GDI defines where the
// fixture's program lists them (probes: see ProducerComparison.h).
//
// The measure: both pictures on white, each pixel replaced by the mean of its
// 3x3 neighbourhood; a pixel is misplaced when no pixel within one pixel of
// the same place in the other picture has every channel within 40 of it.
// A fixture matches when at most 1.5% of the pixels are misplaced (taken both
// ways). Anti-aliasing, hinting and one-pixel shifts stay under it; a missing
// label, picture or clip, or a wrong colour, goes well over it.
#include "ProducerComparison.h"

#include <QHash>
#include <QPainter>
#include <QTest>

#include <exception>

namespace {

constexpr double maxMisplacedPercent = 1.5;

// What each fixture that does not match its producer's PNG yet lacks. A
// fixture that starts to match fails as an unexpected pass until its line
// here goes.
const QHash<QString, QString>& knownGaps() {
    static const QHash<QString, QString> gaps = {
        {QStringLiteral("gnuplot-chart.emf"),
         QStringLiteral("not the same drawing: gnuplot's pngcairo lays the plot out with other "
                        "margins than its emf terminal (ours matches LibreOffice's rendering)")},
        {QStringLiteral("gnuplot-bars.emf"),
         QStringLiteral("not the same drawing: as for gnuplot-chart.emf, pngcairo's margins "
                        "differ from the emf terminal's; the bars' fills match")},
        {QStringLiteral("pstoedit-oo-shapes.emf"),
         QStringLiteral("not the same page: pstoedit's header puts the frame's top at -237 device "
                        "units where its own page fill reaches -239 (74.4 mm high for 75), so "
                        "the drawing sits 2 pixels higher than on Ghostscript's page "
                        "(LibreOffice places it as we do)")},
        {QStringLiteral("pstoedit-shapes.emf"),
         QStringLiteral("drawn empty, by LibreOffice and by GDI too: pstoedit maps twips to "
                        "pixels (window extent 1440, viewport 96) but libEMF writes the header's "
                        "bounds and frame from the unmapped coordinates, so every shape lands at "
                        "a fifteenth of its place, outside the frame (pstoedit-oo-shapes.emf is "
                        "the same page drawn without the mapping)")},
    };
    return gaps;
}

// Where our rendering and LibreOffice's differ, and whose fault it is.
const QHash<QString, QString>& libreofficeGaps() {
    static const QHash<QString, QString> gaps = {
        {QStringLiteral("gnuplot-bars.emf"),
         QStringLiteral("LibreOffice is wrong: it leaves the bars' monochrome pattern brushes "
                        "(CreateMonoBrush) unfilled, where GDI draws their clear bits in the text "
                        "colour and their set bits in the background colour, as gnuplot's own "
                        "PNG shows")},
        {QStringLiteral("libemf-hatches.emf"),
         QStringLiteral("LibreOffice is wrong: it fills libEMF's hatched brushes solid")},
        {QStringLiteral("libemf-paths.emf"),
         QStringLiteral("LibreOffice is wrong: it fills the star by the alternate rule where the "
                        "file sets the winding one (our probes check GDI's rule)")},
        {QStringLiteral("libemf-pens.emf"),
         QStringLiteral("LibreOffice is wrong: it outlines in black with a geometric pen whose "
                        "brush is null")},
        {QStringLiteral("libemf-turned-yup-advanced.emf"),
         QStringLiteral("LibreOffice ignores the text records' advanced graphics mode: under a "
                        "mapping that flips y it keeps the glyphs upright, where GDI's text "
                        "follows the whole mapping and mirrors (the runs go the same way)")},
        {QStringLiteral("emfplus-shapes.emf"),
         QStringLiteral("LibreOffice is wrong: it fills EMF+ hatch brushes with their ground "
                        "colour only and leaves out the rectangle under a rotated world "
                        "transform")},
        {QStringLiteral("emfplus-text.emf"),
         QStringLiteral("LibreOffice leaves out the string with a format object and the turned "
                        "one; it also pads strings by GDI+'s default margin, which we do not")},
    };
    return gaps;
}

// Probes a fixture does not show yet, by fixture and probe text.
const QHash<QString, QString>& probeGaps() {
    static const QHash<QString, QString> gaps;
    return gaps;
}

QString pathOf(const QString& name) {
    return producers::fixtureDir() + QLatin1Char('/') + name;
}

void compareWith(const QString& name, const QImage& theirs, const QString& gap) {
    QImage ours;
    try {
        ours = producers::renderOurs(pathOf(name));
    } catch (const std::exception& e) {
        // A real producer's file is never refused, known gap or not.
        QVERIFY2(false, qPrintable(name + QStringLiteral(" refused: ") + e.what()));
    }
    // The natural size comes from the file's frame, which producers round
    // up by a pixel or three.
    QVERIFY2(std::abs(ours.width() - theirs.width()) <= 3 &&
                 std::abs(ours.height() - theirs.height()) <= 3,
             qPrintable(QStringLiteral("ours %1x%2, theirs %3x%4")
                            .arg(ours.width())
                            .arg(ours.height())
                            .arg(theirs.width())
                            .arg(theirs.height())));
    const producers::Difference d = producers::compare(ours, theirs);
    const QString figures = QStringLiteral("%1% misplaced (PSNR %2 dB)")
                                .arg(d.misplacedPercent, 0, 'f', 2)
                                .arg(d.psnr, 0, 'f', 1);
    qInfo("%s: %s", qPrintable(name), qPrintable(figures));
    if (!gap.isEmpty())
        QEXPECT_FAIL("", qPrintable(QStringLiteral("known: ") + gap), Abort);
    QVERIFY2(d.misplacedPercent <= maxMisplacedPercent, qPrintable(figures));
}

QImage label(QPoint at) {
    QImage image(120, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 14));
    painter.drawText(at, QStringLiteral("Label 42"));
    painter.drawLine(at + QPoint(0, 6), at + QPoint(100, 9));
    return image;
}

} // namespace

class ProducerTest : public QObject {
    Q_OBJECT
private slots:
    void measure_ignores_a_pixel_shift_but_not_a_missing_label();
    void renders_as_its_producer_drew_data();
    void renders_as_its_producer_drew();
    void renders_as_libreoffice_drew_data();
    void renders_as_libreoffice_drew();
    void shows_the_pixels_its_program_lists_data();
    void shows_the_pixels_its_program_lists();
    void every_known_gap_names_a_fixture();
};

void ProducerTest::measure_ignores_a_pixel_shift_but_not_a_missing_label() {
    const QImage drawn = label(QPoint(8, 24));
    QCOMPARE(producers::compare(drawn, drawn).misplacedPercent, 0.0);
    QVERIFY(producers::compare(label(QPoint(9, 25)), drawn).misplacedPercent <=
            maxMisplacedPercent);
    QImage blank(drawn.size(), QImage::Format_RGB32);
    blank.fill(Qt::white);
    QVERIFY(producers::compare(blank, drawn).misplacedPercent > maxMisplacedPercent);
}

void ProducerTest::renders_as_its_producer_drew_data() {
    QTest::addColumn<QString>("name");
    const QStringList names = producers::metafileNames();
    QVERIFY2(!names.isEmpty(), qPrintable(producers::fixtureDir()));
    for (const QString& name : names)
        if (!producers::producerPng(pathOf(name)).isNull())
            QTest::newRow(qPrintable(name)) << name;
}

void ProducerTest::renders_as_its_producer_drew() {
    QFETCH(QString, name);
    compareWith(name, producers::producerPng(pathOf(name)), knownGaps().value(name));
}

void ProducerTest::renders_as_libreoffice_drew_data() {
    QTest::addColumn<QString>("name");
    for (const QString& name : producers::metafileNames())
        QTest::newRow(qPrintable(name)) << name;
}

void ProducerTest::renders_as_libreoffice_drew() {
    QFETCH(QString, name);
    const QImage theirs = producers::libreofficePng(pathOf(name));
    QVERIFY2(!theirs.isNull(), "LibreOffice's rendering is missing");
    // An empty rendering would match an empty one of ours: no opinion.
    QImage white(theirs.size(), theirs.format());
    white.fill(Qt::white);
    if (theirs == white)
        QSKIP("LibreOffice draws nothing of this file");
    compareWith(name, theirs, libreofficeGaps().value(name));
}

void ProducerTest::shows_the_pixels_its_program_lists_data() {
    QTest::addColumn<QString>("name");
    for (const QString& name : producers::metafileNames())
        if (!producers::probes(pathOf(name)).isEmpty())
            QTest::newRow(qPrintable(name)) << name;
}

void ProducerTest::shows_the_pixels_its_program_lists() {
    QFETCH(QString, name);
    QImage ours;
    try {
        ours = producers::renderOurs(pathOf(name));
    } catch (const std::exception& e) {
        QFAIL(e.what());
    }
    QStringList missed;
    for (const producers::Probe& probe : producers::probes(pathOf(name))) {
        QString seen;
        if (!producers::shows(ours, probe, seen) &&
            !probeGaps().contains(name + QLatin1Char(':') + probe.what))
            missed << QStringLiteral("%1 (%2)").arg(probe.what, seen);
    }
    QVERIFY2(missed.isEmpty(), qPrintable(missed.join(QStringLiteral("; "))));
}

void ProducerTest::every_known_gap_names_a_fixture() {
    const QStringList names = producers::metafileNames();
    for (const auto* gaps : {&knownGaps(), &libreofficeGaps()})
        for (auto it = gaps->begin(); it != gaps->end(); ++it)
            QVERIFY2(names.contains(it.key()), qPrintable(it.key()));
    for (auto it = probeGaps().begin(); it != probeGaps().end(); ++it)
        QVERIFY2(names.contains(it.key().section(QLatin1Char(':'), 0, 0)), qPrintable(it.key()));
}

QTEST_MAIN(ProducerTest)
#include "producers.moc"
