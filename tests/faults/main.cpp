// Every journey of the window swept with one fault at each point in turn, the
// way SQLite tests itself: the stand-in's fault switch strikes at client call
// (or chunk, or LOB read) 1, 2, 3 ... until a run passes with no fault struck.
// For every run the click either succeeds or shows the fault's own error, the
// query is closed, rows and files are whole or untouched, and the next Connect
// and Fetch work. Leaks are the sanitizer's to find when the process ends.
#include "app/TForm1.h"
#include "picture/TPicture.h"
#include "tests/support/StandinFixture.h"
#include "tests/support/TestFiles.h"
#include "viewer/TImage.h"
#include "widgets/MessageBoxes.h"
#include "widgets/TApplication.h"
#include "widgets/TSpeedButton.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

using standin::hooks::Fault;
using testsupport::readFile;
using testsupport::StandinFixture;
using testsupport::writeFile;
using Box = widgets::ShownBox;

namespace {

enum class Journey { Connect, Create, Store, FetchPicture, FetchPdf, Drop };

// What a click left: its boxes, and whether it reported success.
struct Outcome {
    std::vector<Box> boxes;
    bool succeeded = false;
    // The first box's text, or "(no box)" when the click showed none.
    QString firstText() const { return boxes.empty() ? QStringLiteral("(no box)") : boxes[0].text; }
};

const QString prefix = "[FireDAC][Phys][Ora] ";
const QString composedMiddle = "EOCINativeException error raised, with message : ";
const QByteArray previousPdf = "previous tmp_1.pdf";

// The client texts a fault may surface as; the first is the one it raises.
QStringList faultTexts(Fault fault) {
    switch (fault) {
    case Fault::LostSession:
        return {"ORA-03113: end-of-file on communication channel",
                "ORA-03114: not connected to ORACLE"};
    case Fault::DiskFull:
        return {"ORA-01691: unable to extend lob segment SYSTEM.SYS_LOB0000073412C00004$$ by "
                "1024 in tablespace SYSTEM"};
    default:
        return {}; // answered in pieces, short or with a warning: the click must succeed
    }
}

// An 8.2 MiB picture whose every row differs, as an uncompressed bitmap so that
// each run decodes it quickly; from 8 MiB a file is stored in pieces.
QByteArray bigBitmap() {
    QImage image(1800, 1600, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = qRgb((x * 7 + y) & 0xFF, (y * 13) & 0xFF, (x ^ y) & 0xFF);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

} // namespace

Q_DECLARE_METATYPE(Journey)
Q_DECLARE_METATYPE(standin::hooks::Fault)

class FaultSweepTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void every_journey_survives_a_fault_at_every_point_data();
    void every_journey_survives_a_fault_at_every_point();

private:
    Outcome click(widgets::TSpeedButton* button, const QString& success);
    void connectCleanly();
    void prepare(Journey journey, bool afterRun);
    void checkOutcome(Journey journey, Fault fault, bool struck, const Outcome& outcome);
    void checkAfterwards(Journey journey, const Outcome& outcome);
    Outcome checkFetchIntoPdf(bool rowMayBeMissing, bool tableMayBeMissing);
    void expect(bool condition, const QString& problem);

    std::unique_ptr<StandinFixture> standin_;
    std::unique_ptr<QTemporaryDir> folder_;
    std::unique_ptr<TForm1> form_;
    QString startFolder_;
    QByteArray big_;
    QImage bigPixels_;
    std::vector<Box> shown_;
    QStringList problems_; // of the current run
};

void FaultSweepTest::initTestCase() {
    standin_ = std::make_unique<StandinFixture>();
    folder_ = std::make_unique<QTemporaryDir>();
    startFolder_ = QDir::currentPath();
    QVERIFY(QDir::setCurrent(folder_->path()));
    big_ = bigBitmap();
    QVERIFY(big_.size() >= 8 << 20); // large enough to be stored in pieces
    bigPixels_ = QImage::fromData(big_, "BMP").convertToFormat(QImage::Format_RGB32);
    writeFile(folder_->filePath("big.bmp"), big_);

    app::Settings settings;
    settings.password = StandinFixture::password;
    settings.vendorLib = QString::fromStdString(StandinFixture::libraryPath());
    form_ = std::make_unique<TForm1>(settings);
    widgets::setMainWindow(form_.get());
    widgets::setBoxPresenter([this](const Box& box) { shown_.push_back(box); });
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    form_->Edit_Files->setText(folder_->filePath("big.bmp"));
    form_->Edit_TS_NO->setText("1");
    form_->Edit_TS_NO_2->setText("1");
}

void FaultSweepTest::cleanupTestCase() {
    StandinFixture::armFault(Fault::None, 0);
    widgets::setBoxPresenter(nullptr);
    form_.reset();
    QDir::setCurrent(startFolder_);
    folder_.reset();
    standin_.reset();
}

// Clicks `button` as the user does and collects what was shown. Success is the
// message `success`, or no box at all when `success` is empty.
Outcome FaultSweepTest::click(widgets::TSpeedButton* button, const QString& success) {
    shown_.clear();
    QTest::mouseClick(button, Qt::LeftButton);
    Outcome outcome{std::move(shown_), false};
    shown_.clear();
    outcome.succeeded = success.isEmpty() ? outcome.boxes.empty()
                                          : outcome.boxes.size() == 1 &&
                                                outcome.boxes[0].kind == Box::Kind::Message &&
                                                outcome.boxes[0].text == success;
    return outcome;
}

void FaultSweepTest::connectCleanly() {
    const Outcome connected = click(form_->SpeedButton1, {});
    QVERIFY2(connected.succeeded, qPrintable(connected.firstText()));
    QCOMPARE(form_->Label1->text(), QString("Connect Success"));
}

// The state a journey starts from, reached without faults: connected, the
// table there (but for Create) and the 8.2 MiB row stored under key 1 (but for
// Create and Store), a small picture in Image1 and an older tmp_1.pdf. After
// a run, the checks have left the window connected and, for the journeys that
// change no rows, proved the row whole: logging in and storing again would
// only slow the sweep down.
void FaultSweepTest::prepare(Journey journey, bool afterRun) {
    if (!afterRun)
        connectCleanly();
    if (QTest::currentTestFailed())
        return;
    const bool rowsKept = journey == Journey::Connect || journey == Journey::FetchPicture ||
                          journey == Journey::FetchPdf;
    if (!afterRun || !rowsKept) {
        click(form_->SpeedButton3, "DROP TABLE"); // whether or not it was there
        if (journey != Journey::Create) {
            QVERIFY(click(form_->SpeedButton2, "CREATE TABLE").succeeded);
            if (journey != Journey::Store)
                QVERIFY(click(form_->SpeedButton6, "登録しました").succeeded);
        }
    }
    QImage small(3, 2, QImage::Format_RGB32);
    small.fill(Qt::green);
    form_->Image1->setPicture(picture::TPicture(picture::Kind::Bitmap, small));
    writeFile(folder_->filePath("tmp_1.pdf"), previousPdf);
}

void FaultSweepTest::every_journey_survives_a_fault_at_every_point_data() {
    QTest::addColumn<Journey>("journey");
    QTest::addColumn<Fault>("fault");
    const std::pair<const char*, Journey> journeys[] = {
        {"connect", Journey::Connect},
        {"create", Journey::Create},
        {"store 8.2 MiB", Journey::Store},
        {"fetch into Image1", Journey::FetchPicture},
        {"fetch into tmp_1.pdf", Journey::FetchPdf},
        {"drop", Journey::Drop},
    };
    const std::pair<const char*, Fault> faults[] = {
        {"lost session", Fault::LostSession},
        {"disk full", Fault::DiskFull},
        {"read in pieces", Fault::ReadInPieces},
        {"short read", Fault::ReadShort},
        {"warning", Fault::Warning},
    };
    for (const auto& [journeyName, journey] : journeys)
        for (const auto& [faultName, fault] : faults)
            QTest::addRow("%s, %s", journeyName, faultName) << journey << fault;
}

void FaultSweepTest::every_journey_survives_a_fault_at_every_point() {
    QFETCH(Journey, journey);
    QFETCH(Fault, fault);
    widgets::TSpeedButton* const buttons[] = {form_->SpeedButton1,  form_->SpeedButton2,
                                              form_->SpeedButton6,  form_->SpeedButton7,
                                              form_->SpeedButton11, form_->SpeedButton3};
    const QString successes[] = {{}, "CREATE TABLE", "登録しました", {}, {}, "DROP TABLE"};
    const auto index = static_cast<std::size_t>(journey);

    // Far more points than any journey has: a sweep that never ends is a fault.
    constexpr unsigned long runaway = 5000;
    unsigned long n = 1;
    for (; n < runaway; ++n) {
        prepare(journey, n > 1);
        if (QTest::currentTestFailed())
            QFAIL(qPrintable(QString("preparing the run with the fault at point %1").arg(n)));
        QVERIFY(StandinFixture::armFault(fault, n));
        const Outcome outcome = click(buttons[index], successes[index]);
        const bool struck = StandinFixture::faultStruck();
        StandinFixture::armFault(Fault::None, 0);

        problems_.clear();
        checkOutcome(journey, fault, struck, outcome);
        checkAfterwards(journey, outcome);
        QVERIFY2(
            problems_.isEmpty(),
            qPrintable(QString("with the fault at point %1: %2").arg(n).arg(problems_.join("; "))));
        if (!struck)
            break;
    }
    QVERIFY2(n < runaway, "the fault kept striking");
    qInfo("%s: %lu runs", QTest::currentDataTag(), n);
}

void FaultSweepTest::expect(bool condition, const QString& problem) {
    if (!condition)
        problems_ << problem;
}

// The click's own result: success, or exactly the fault's error in the box the
// handler uses (a composed message for Create and Drop, which names the class;
// the error box otherwise, whose driver prefix only EOCINativeException carries).
void FaultSweepTest::checkOutcome(Journey journey, Fault fault, bool struck,
                                  const Outcome& outcome) {
    expect(!form_->FDQuery1.active(), "the query was left open");
    const bool composed = journey == Journey::Create || journey == Journey::Drop;
    if (!outcome.succeeded) {
        QStringList expected;
        for (const QString& text : struck ? faultTexts(fault) : QStringList())
            expected << (composed ? composedMiddle + prefix + text
                                  : widgets::errorBoxText(prefix + text));
        expect(outcome.boxes.size() == 1 && expected.contains(outcome.firstText()) &&
                   outcome.boxes[0].kind == (composed ? Box::Kind::Message : Box::Kind::Error),
               "the click showed \"" + outcome.firstText() + "\"");
    }
    if (struck && fault == Fault::DiskFull)
        expect(!outcome.succeeded, "a store whose chunk failed was reported as success");

    if (journey == Journey::Connect && outcome.succeeded)
        expect(form_->Label1->text() == "Connect Success", "Label1 reads " + form_->Label1->text());
    if (journey == Journey::FetchPicture) {
        const QImage shown = form_->Image1->picture().image().convertToFormat(QImage::Format_RGB32);
        if (outcome.succeeded)
            expect(shown == bigPixels_, "the fetched picture is not the stored one");
        else
            expect(shown.size() == QSize(3, 2), "a failed fetch replaced the picture");
    }
    if (journey == Journey::FetchPdf) {
        const QByteArray written = readFile(folder_->filePath("tmp_1.pdf"));
        if (outcome.succeeded)
            expect(written == big_, "tmp_1.pdf is not the whole stored file");
        else
            expect(written == big_ || written == previousPdf, "a failed fetch damaged tmp_1.pdf");
    }
}

// After the run, with no fault: Connect works, and a Fetch into tmp_1.pdf
// finds the whole row or none, as the journey's outcome allows.
void FaultSweepTest::checkAfterwards(Journey journey, const Outcome& outcome) {
    const Outcome connected = click(form_->SpeedButton1, {});
    expect(connected.succeeded && form_->Label1->text() == "Connect Success",
           "the next Connect failed");
    if (!connected.succeeded)
        return;
    switch (journey) {
    case Journey::Create: {
        // A failed Create may have got the table made or not; a second one tells.
        const Outcome again = click(form_->SpeedButton2, "CREATE TABLE");
        if (outcome.succeeded || !again.succeeded)
            expect(!again.succeeded && again.firstText().contains("ORA-00955"),
                   "the table was not created");
        checkFetchIntoPdf(true, false);
        break;
    }
    case Journey::Store:
        checkFetchIntoPdf(!outcome.succeeded, false);
        break;
    case Journey::Drop: {
        const Outcome fetched = checkFetchIntoPdf(false, true);
        if (outcome.succeeded)
            expect(!fetched.succeeded, "the dropped table still answers");
        break;
    }
    case Journey::FetchPicture: {
        expect(click(form_->SpeedButton7, {}).succeeded, "the next fetch into Image1 failed");
        const QImage shown = form_->Image1->picture().image().convertToFormat(QImage::Format_RGB32);
        expect(shown == bigPixels_, "the next fetch showed another picture");
        checkFetchIntoPdf(false, false);
        break;
    }
    default:
        checkFetchIntoPdf(false, false);
        break;
    }
}

// Fetches key 1 into tmp_1.pdf over an older file: the whole stored file, or
// (when allowed) no row and the older file kept, or no table at all.
Outcome FaultSweepTest::checkFetchIntoPdf(bool rowMayBeMissing, bool tableMayBeMissing) {
    writeFile(folder_->filePath("tmp_1.pdf"), previousPdf);
    Outcome fetched = click(form_->SpeedButton11, {});
    const QByteArray written = readFile(folder_->filePath("tmp_1.pdf"));
    expect(!form_->FDQuery1.active(), "the next fetch left the query open");
    if (!fetched.succeeded) {
        const QString text = fetched.firstText();
        expect(tableMayBeMissing && text == widgets::errorBoxText(
                                                prefix + "ORA-00942: table or view does not exist"),
               "the next fetch showed \"" + text + "\"");
        expect(written == previousPdf, "a failed fetch damaged tmp_1.pdf");
    } else if (written == previousPdf) {
        expect(rowMayBeMissing || tableMayBeMissing, "the stored row is gone");
    } else {
        expect(written == big_, "the stored row is not whole");
    }
    return fetched;
}

int main(int argc, char** argv) {
    widgets::TApplication application(argc, argv);
    FaultSweepTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "main.moc"
