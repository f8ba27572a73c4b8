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
#include "EmfBuilder.h"
#include "ProducerComparison.h"
#include "WmfBuilder.h"

#include "picture/LoadPicture.h"

#include <QHash>
#include <QPainter>
#include <QTest>

#include <exception>
#include <vector>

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
        {QStringLiteral("gdi-meta-region.emf"),
         QStringLiteral("LibreOffice is wrong: it fills the whole picture, where the meta region "
                        "SetMetaRgn fixed bounds every later clip region")},
        {QStringLiteral("gdi-right-to-left.emf"),
         QStringLiteral("LibreOffice ignores the right-to-left layout: it draws the picture as "
                        "recorded, left to right, and blends the stretched 2 x 2 bitmap where "
                        "the black-on-white stretch mode picks pixels")},
        {QStringLiteral("gdi-right-to-left.wmf"),
         QStringLiteral("LibreOffice ignores the right-to-left layout, as for "
                        "gdi-right-to-left.emf (and shifts the whole drawing 40 pixels to "
                        "the right)")},
        {QStringLiteral("gdi-floodfill.emf"),
         QStringLiteral("LibreOffice is wrong: it skips flood fills, so both areas stay as drawn "
                        "(our probes check GDI's fills)")},
        {QStringLiteral("gdi-floodfill.wmf"),
         QStringLiteral("LibreOffice is wrong: it skips flood fills, so both areas stay as drawn "
                        "(our probes check GDI's fills); it also draws this file 9 pixels right "
                        "of its box")},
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
        {QStringLiteral("inkscape-symbols.emf"),
         QStringLiteral("LibreOffice is wrong: it draws the Wingdings text as the Latin letters "
                        "of its codes, as Inkscape gives the font the default character set, "
                        "which lets GDI take the face's own; its Symbol text it draws in "
                        "OpenSymbol")},
        {QStringLiteral("inkscape-symbols.wmf"),
         QStringLiteral("LibreOffice is wrong: as for inkscape-symbols.emf, Wingdings in the "
                        "default character set comes out as Latin letters")},
        {QStringLiteral("libemf-symbols.emf"),
         QStringLiteral("LibreOffice draws the symbol fonts in its OpenSymbol, whose glyphs are "
                        "smaller and of other shapes than the Unicode ones we draw, and has no "
                        "Wingdings 3: a missing glyph's box for its triangle (our probes check "
                        "the glyphs GDI draws)")},
        {QStringLiteral("emfplus-shapes.emf"),
         QStringLiteral("LibreOffice is wrong: it fills EMF+ hatch brushes with their ground "
                        "colour only and leaves out the rectangle under a rotated world "
                        "transform")},
        {QStringLiteral("emfplus-metafile-images.emf"),
         QStringLiteral("LibreOffice is wrong: it draws the whole enhanced metafile where the "
                        "image record's source rectangle names only its right half")},
        {QStringLiteral("emfplus-metafile-texture.emf"),
         QStringLiteral("LibreOffice is wrong: it leaves out both rectangles filled by texture "
                        "brushes whose image is a metafile, where GDI+ tiles the metafile")},
        {QStringLiteral("emfplus-symbols.emf"),
         QStringLiteral("LibreOffice is wrong: it reads no EMF+ symbol font's codes, drawing "
                        "missing glyphs' boxes for Wingdings' and a Latin g for Webdings', and "
                        "leaves out the Symbol string")},
        {QStringLiteral("emfplus-text.emf"),
         QStringLiteral("LibreOffice leaves out the string with a format object and the turned "
                        "one; it also pads strings by GDI+'s default margin, which we do not")},
    };
    return gaps;
}

// The records the players still skip, as real files hold them, and what a
// viewer sees for it. A skipped record never fails the picture (checked
// below); everything else a file draws comes out as the fixtures show.
struct SkippedRecord {
    bool wmf;
    int type;
    const char* name;
    const char* effect;
};
const std::vector<SkippedRecord>& skippedRecords() {
    static const std::vector<SkippedRecord> records = {
        {false, 16, "EMR_SETMAPPERFLAGS", "none: the font is chosen by face and height alone"},
        {false, 23, "EMR_SETCOLORADJUSTMENT",
         "halftone stretching ignores the file's gamma, contrast and brightness"},
        {false, 48, "EMR_SELECTPALETTE", "none on a true-colour picture"},
        {false, 50, "EMR_SETPALETTEENTRIES", "none on a true-colour picture"},
        {false, 51, "EMR_RESIZEPALETTE", "none on a true-colour picture"},
        {false, 52, "EMR_REALIZEPALETTE", "none on a true-colour picture"},
        {false, 65, "EMR_FLATTENPATH", "none: curves are flattened as they are drawn"},
        {false, 66, "EMR_WIDENPATH",
         "a widened path is filled or clipped to as the path itself, not as the outline the pen "
         "would draw round it"},
        {false, 98, "EMR_SETICMMODE", "colours are drawn as stored, without colour management"},
        {false, 99, "EMR_CREATECOLORSPACE", "colours are drawn as stored"},
        {false, 100, "EMR_SETCOLORSPACE", "colours are drawn as stored"},
        {false, 101, "EMR_DELETECOLORSPACE", "none"},
        {false, 102, "EMR_GLSRECORD", "OpenGL drawing is not shown"},
        {false, 103, "EMR_GLSBOUNDEDRECORD", "OpenGL drawing is not shown"},
        {false, 104, "EMR_PIXELFORMAT", "none"},
        {false, 105, "EMR_DRAWESCAPE", "a printer escape: nothing on screen"},
        {false, 106, "EMR_EXTESCAPE", "a printer escape: nothing on screen"},
        {false, 109, "EMR_FORCEUFIMAPPING", "a linked font may differ"},
        {false, 110, "EMR_NAMEDESCAPE", "a printer escape: nothing on screen"},
        {false, 111, "EMR_COLORCORRECTPALETTE", "none on a true-colour picture"},
        {false, 112, "EMR_SETICMPROFILEA", "colours are drawn as stored"},
        {false, 113, "EMR_SETICMPROFILEW", "colours are drawn as stored"},
        {false, 119, "EMR_SETLINKEDUFIS", "a linked font may differ"},
        {false, 120, "EMR_SETTEXTJUSTIFICATION",
         "justified runs without advances lack their extra space and end short"},
        {false, 121, "EMR_COLORMATCHTOTARGETW", "colours are drawn as stored"},
        {false, 122, "EMR_CREATECOLORSPACEW", "colours are drawn as stored"},
        {true, 0x0035, "META_REALIZEPALETTE", "none on a true-colour picture"},
        {true, 0x0037, "META_SETPALENTRIES", "none on a true-colour picture"},
        {true, 0x0105, "META_SETRELABS", "none: obsolete"},
        {true, 0x0139, "META_RESIZEPALETTE", "none on a true-colour picture"},
        {true, 0x020A, "META_SETTEXTJUSTIFICATION",
         "justified runs lack their extra space and end short"},
        {true, 0x020D, "META_SETVIEWPORTORG",
         "none in a placeable file: its box sets the viewport, as picture players do"},
        {true, 0x020E, "META_SETVIEWPORTEXT",
         "none in a placeable file: its box sets the viewport"},
        {true, 0x0211, "META_OFFSETVIEWPORTORG",
         "none in a placeable file: its box sets the viewport"},
        {true, 0x0231, "META_SETMAPPERFLAGS", "none: the font is chosen by face and height alone"},
        {true, 0x0234, "META_SELECTPALETTE", "none on a true-colour picture"},
        {true, 0x0412, "META_SCALEVIEWPORTEXT",
         "none in a placeable file: its box sets the viewport"},
        {true, 0x0436, "META_ANIMATEPALETTE", "none on a true-colour picture"},
        {true, 0x0626, "META_ESCAPE", "a printer escape: nothing on screen"},
    };
    return records;
}

// What EMF+ and text still lack, beyond single records.
// - EMF+ pens' anchor caps are drawn at sizes of our choosing (twice the
//   pen's width; the documentation gives none that GDI+ keeps to). Dashes
//   inside a line whose ends differ, or have anchor, triangle or custom
//   caps, end flat; elsewhere they take the line's cap. The pen's dash cap
//   is not read.
// - EMF+ texture brushes tile their image in every wrap mode: the flipped
//   and clamped modes draw as plain tiles. A metafile texture is played
//   once into a tile at the picture's natural size, so the picture painted
//   larger shows it enlarged, not sharp; a WMF without a placeable header
//   has no size to tile and fills black, as a damaged texture does.
// - Text in a symbol font is drawn as the Unicode characters its codes
//   stand for (Symbola and DejaVu Serif hold them all), not in the font's
//   own glyphs: shapes and widths differ a little from Windows', and
//   Wingdings' 0xFF (a Windows logo, not in Unicode) and Symbol's unused
//   codes draw a missing glyph's box. Only Symbol, Wingdings, Wingdings 2,
//   Wingdings 3 and Webdings are known: text in another symbol font (Marlett,
//   MT Extra, ...) that the machine lacks draws missing glyphs' boxes (in
//   EMF+, which names no character set, the Latin letters of its codes),
//   and EMF+ DrawDriverString given glyph numbers of any font the machine
//   lacks draws the fallback face's glyphs of those numbers.

// Probes a fixture does not show yet, by fixture and probe text.
const QHash<QString, QString>& probeGaps() {
    static const QHash<QString, QString> gaps;
    return gaps;
}

QString pathOf(const QString& name) {
    return producers::fixtureDir() + QLatin1Char('/') + name;
}

// Our rendering of the fixture `name` as `ours`; a refusal fails the test
// (the caller checks QTest::currentTestFailed()), as a real producer's file
// is never refused, known gap or not.
void renderFixture(const QString& name, QImage& ours) {
    try {
        ours = producers::renderOurs(pathOf(name));
    } catch (const std::exception& e) {
        QFAIL(qPrintable(name + QStringLiteral(" refused: ") + e.what()));
    }
}

// One row of `name` per fixture that `keep` takes, by its path.
template <class Keep> void addFixtureRows(Keep keep) {
    QTest::addColumn<QString>("name");
    const QStringList names = producers::metafileNames();
    QVERIFY2(!names.isEmpty(), qPrintable(producers::fixtureDir()));
    for (const QString& name : names)
        if (keep(pathOf(name)))
            QTest::newRow(qPrintable(name)) << name;
}

void compareWith(const QString& name, const QImage& theirs, const QString& gap) {
    QImage ours;
    renderFixture(name, ours);
    if (QTest::currentTestFailed())
        return;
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
    void skipped_records_leave_the_picture_whole();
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
    addFixtureRows([](const QString& path) { return !producers::producerPng(path).isNull(); });
}

void ProducerTest::renders_as_its_producer_drew() {
    QFETCH(QString, name);
    compareWith(name, producers::producerPng(pathOf(name)), knownGaps().value(name));
}

void ProducerTest::renders_as_libreoffice_drew_data() {
    addFixtureRows([](const QString&) { return true; });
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
    addFixtureRows([](const QString& path) { return !producers::probes(path).isEmpty(); });
}

void ProducerTest::shows_the_pixels_its_program_lists() {
    QFETCH(QString, name);
    QImage ours;
    renderFixture(name, ours);
    if (QTest::currentTestFailed())
        return;
    QStringList missed;
    for (const producers::Probe& probe : producers::probes(pathOf(name))) {
        QString seen;
        if (!producers::shows(ours, probe, seen) &&
            !probeGaps().contains(name + QLatin1Char(':') + probe.what))
            missed << QStringLiteral("%1 (%2)").arg(probe.what, seen);
    }
    QVERIFY2(missed.isEmpty(), qPrintable(missed.join(QStringLiteral("; "))));
}

// Each skipped record, with room for any fields it has, between two fills:
// the picture loads and both fills show.
void ProducerTest::skipped_records_leave_the_picture_whole() {
    for (const SkippedRecord& skipped : skippedRecords()) {
        QByteArray bytes;
        if (skipped.wmf) {
            using namespace fixtures::meta;
            using fixtures::WmfBuilder;
            WmfBuilder b; // 1000 x 500 units; rectangles are bottom, right, top, left
            b.record(CreateBrushIndirect,
                     WmfBuilder::words({0}) + WmfBuilder::dword(0x0000FF) + WmfBuilder::words({0}))
                .record(SelectObject, {0})
                .record(Rectangle, {250, 1000, 0, 0})
                .record(quint16(skipped.type), {0, 0, 0, 0, 0, 0, 0, 0})
                .record(Rectangle, {500, 1000, 250, 0});
            bytes = b.bytes();
        } else {
            using namespace fixtures::emr;
            fixtures::EmfBuilder b; // 200 x 100 device units
            b.record(CreateBrushIndirect, {1, 0, 0x0000FF, 0})
                .record(SelectObject, {1})
                .record(Rectangle, {0, 0, 200, 50})
                .record(quint32(skipped.type), QByteArray(64, '\0'))
                .record(Rectangle, {0, 50, 200, 100});
            bytes = b.bytes();
        }
        QImage image;
        try {
            image = picture::loadPicture(reinterpret_cast<const std::byte*>(bytes.constData()),
                                         std::size_t(bytes.size()))
                        .rendered();
        } catch (const std::exception& e) {
            QFAIL(qPrintable(QString::fromLatin1(skipped.name) + QStringLiteral(": ") + e.what()));
        }
        const QRgb top = image.pixel(image.width() / 2, image.height() / 4),
                   bottom = image.pixel(image.width() / 2, image.height() * 3 / 4);
        QVERIFY2(qRed(top) > 200 && qGreen(top) < 60 && qRed(bottom) > 200 && qGreen(bottom) < 60,
                 skipped.name);
    }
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
