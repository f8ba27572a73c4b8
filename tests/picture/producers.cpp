// Metafiles written by real producers (Inkscape, LibreOffice Draw and
// Impress; remade by scripts/make-metafile-fixtures.sh) drawn by the picture
// layer and compared with the producer's own PNG of the same drawing.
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

namespace {

constexpr double maxMisplacedPercent = 1.5;

// What each fixture that does not match yet lacks. A fixture that starts to
// match fails as an unexpected pass until its line here goes.
const QHash<QString, QString>& knownGaps() {
    static const QHash<QString, QString> gaps = {
    };
    return gaps;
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
        QTest::newRow(qPrintable(name)) << name;
}

void ProducerTest::renders_as_its_producer_drew() {
    QFETCH(QString, name);
    const QString path = producers::fixtureDir() + QLatin1Char('/') + name;
    const QImage theirs = producers::producerPng(path);
    QVERIFY2(!theirs.isNull(), "the producer's PNG is missing");
    const QImage ours = producers::renderOurs(path);
    // The natural size comes from the file's frame, which producers round
    // up by a pixel or three.
    QVERIFY2(std::abs(ours.width() - theirs.width()) <= 3 &&
                 std::abs(ours.height() - theirs.height()) <= 3,
             qPrintable(QStringLiteral("ours %1x%2, producer's %3x%4")
                            .arg(ours.width())
                            .arg(ours.height())
                            .arg(theirs.width())
                            .arg(theirs.height())));
    const producers::Difference d = producers::compare(ours, theirs);
    const QString figures = QStringLiteral("%1% misplaced (PSNR %2 dB)")
                                .arg(d.misplacedPercent, 0, 'f', 2)
                                .arg(d.psnr, 0, 'f', 1);
    qInfo("%s: %s", qPrintable(name), qPrintable(figures));
    if (const QString gap = knownGaps().value(name); !gap.isEmpty())
        QEXPECT_FAIL("", qPrintable(QStringLiteral("not drawn yet: ") + gap), Abort);
    QVERIFY2(d.misplacedPercent <= maxMisplacedPercent, qPrintable(figures));
}

void ProducerTest::every_known_gap_names_a_fixture() {
    const QStringList names = producers::metafileNames();
    for (auto it = knownGaps().begin(); it != knownGaps().end(); ++it)
        QVERIFY2(names.contains(it.key()), qPrintable(it.key()));
}

QTEST_MAIN(ProducerTest)
#include "producers.moc"
