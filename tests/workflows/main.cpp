// The image and PDF workflows through the window's handlers, on the stand-in
// database: pictures into the viewers, files back to tmp_1.pdf, the browser.
#include "app/TForm1.h"
#include "picture/TPicture.h"
#include "rtl/Exception.h"
#include "rtl/InputFile.h"
#include "tests/support/FileChanges.h"
#include "tests/support/StandinFixture.h"
#include "tests/support/TestFiles.h"
#include "tests/support/WithoutCapabilities.h"
#include "viewer/TImage.h"
#include "widgets/MessageBoxes.h"
#include "widgets/TApplication.h"
#include "widgets/TOpenDialog.h"
#include "widgets/TPanel.h"
#include "widgets/TSpeedButton.h"
#include "workflows/PdfWorkflow.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using testsupport::StandinFixture;

namespace {

// A one-page PDF, small but complete.
const QByteArray onePagePdf = "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n"
                              "2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n"
                              "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 200 200]>>endobj\n"
                              "trailer<</Root 1 0 R>>\n%%EOF\n";

QByteArray pngOf(QSize size, QColor colour) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

using testsupport::bytePattern;
using testsupport::readFile;
using testsupport::writeFile;

// Runs `handler` and returns the class name of what it raised ("" for none).
template <typename Handler> QString raised(Handler&& handler, QString* message = nullptr) {
    try {
        handler();
    } catch (const rtl::Exception& error) {
        if (message)
            *message = QString::fromStdString(error.message());
        return error.className();
    }
    return {};
}

} // namespace

class WorkflowsTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void png_is_shown_at_natural_size();
    void copy_before_and_after_docking();
    void unsupported_content_keeps_the_picture_and_rewrites_the_key();
    void choose_file_fills_the_box_of_the_button_pressed();
    void pdf_round_trip_is_byte_for_byte_data();
    void pdf_round_trip_is_byte_for_byte();
    void pdf_miss_leaves_the_output_file_alone();
    void pdf_store_of_a_file_another_program_changes_shows_the_open_error_data();
    void pdf_store_of_a_file_another_program_changes_shows_the_open_error();
    void pdf_output_follows_the_current_folder();
    void pdf_output_that_cannot_be_created_fails_with_EFCreateError();
    void pdf_write_failing_half_way_keeps_the_previous_file();
    void pdf_output_in_a_folder_only_the_file_may_change_is_written_in_place();
    void pdf_output_that_is_a_link_replaces_the_target_and_keeps_the_link();
    void browser_gets_the_file_url_of_the_output();
    void browser_missing_does_nothing();
    void browser_address_in_the_root_folder_names_no_host();

private:
    void storeUnder(QLineEdit* keyBox, QLineEdit* pathBox, const QString& key,
                    const QByteArray& content);

    std::unique_ptr<StandinFixture> standin_;
    std::unique_ptr<QTemporaryDir> folder_;
    std::unique_ptr<TForm1> form_;
    QString startFolder_;
    QStringList messages_;
};

void WorkflowsTest::init() {
    standin_ = std::make_unique<StandinFixture>();
    folder_ = std::make_unique<QTemporaryDir>();
    startFolder_ = QDir::currentPath();
    QVERIFY(QDir::setCurrent(folder_->path()));
    app::Settings settings;
    settings.password = StandinFixture::password;
    settings.vendorLib = QString::fromStdString(StandinFixture::libraryPath());
    form_ = std::make_unique<TForm1>(settings);
    messages_.clear();
    widgets::setBoxPresenter([this](const widgets::ShownBox& box) { messages_ << box.text; });
    form_->SpeedButton1Click();
    form_->SpeedButton2Click();
    QCOMPARE(messages_, QStringList({"CREATE TABLE"}));
    messages_.clear();
}

void WorkflowsTest::cleanup() {
    widgets::setBoxPresenter(nullptr);
    widgets::TOpenDialog::setAnswerer(nullptr);
    form_.reset();
    QDir::setCurrent(startFolder_);
    folder_.reset();
    standin_.reset();
}

void WorkflowsTest::storeUnder(QLineEdit* keyBox, QLineEdit* pathBox, const QString& key,
                               const QByteArray& content) {
    keyBox->setText(key);
    pathBox->setText(writeFile(folder_->filePath("input-" + key), content));
    if (keyBox == form_->Edit_TS_NO)
        form_->SpeedButton6Click();
    else
        form_->SpeedButton10Click();
    QCOMPARE(messages_.last(), QString("登録しました"));
}

void WorkflowsTest::png_is_shown_at_natural_size() {
    storeUnder(form_->Edit_TS_NO, form_->Edit_Files, "1", pngOf({300, 200}, Qt::red));
    form_->SpeedButton7Click();
    const picture::TPicture& shown = form_->Image1->picture();
    QCOMPARE(shown.kind(), picture::Kind::Png);
    QCOMPARE(shown.size(), QSize(300, 200));
    QCOMPARE(form_->Image1->size(), QSize(105, 105));
    QCOMPARE(form_->FDQuery1.active(), false);
}

void WorkflowsTest::copy_before_and_after_docking() {
    storeUnder(form_->Edit_TS_NO, form_->Edit_Files, "1", pngOf({400, 100}, Qt::blue));
    form_->SpeedButton7Click();
    form_->SpeedButton8Click();
    QCOMPARE(form_->Image2->picture().size(), QSize(400, 100));
    QCOMPARE(form_->Image2->picture().kind(), picture::Kind::Png);
    QCOMPARE(form_->Image2->size(), QSize(105, 105));

    form_->SpeedButton4Click();
    QCOMPARE(form_->Image2->geometry(), form_->Panel3->contentsRect());
    form_->SpeedButton4Click(); // again: nothing changes
    QCOMPARE(form_->Image2->geometry(), form_->Panel3->contentsRect());

    // The copy is independent: a new fetch into Image1 leaves Image2 alone.
    storeUnder(form_->Edit_TS_NO, form_->Edit_Files, "2", pngOf({10, 10}, Qt::green));
    form_->SpeedButton7Click();
    QCOMPARE(form_->Image1->picture().size(), QSize(10, 10));
    QCOMPARE(form_->Image2->picture().size(), QSize(400, 100));

    // An empty Image1 empties Image2.
    form_->Image1->setPicture(picture::TPicture());
    form_->SpeedButton8Click();
    QVERIFY(form_->Image2->picture().isEmpty());
}

void WorkflowsTest::unsupported_content_keeps_the_picture_and_rewrites_the_key() {
    storeUnder(form_->Edit_TS_NO, form_->Edit_Files, "1", pngOf({20, 30}, Qt::red));
    storeUnder(form_->Edit_TS_NO, form_->Edit_Files, "2", onePagePdf);
    form_->Edit_TS_NO->setText("1");
    form_->SpeedButton7Click();

    form_->Edit_TS_NO->setText("002");
    QString message;
    QCOMPARE(raised([&] { form_->SpeedButton7Click(); }, &message), QString("EInvalidGraphic"));
    QCOMPARE(message, QString("サポートされていないストリーム形式です"));
    QCOMPARE(form_->Edit_TS_NO->text(), QString("2"));
    QCOMPARE(form_->Image1->picture().size(), QSize(20, 30));
    QVERIFY(!form_->FDQuery1.active());
}

void WorkflowsTest::choose_file_fills_the_box_of_the_button_pressed() {
    QStringList offered;
    std::optional<QString> answer = QString("/data/one.png");
    widgets::TOpenDialog::setAnswerer([&](const QString& previous) {
        offered << previous;
        return answer;
    });
    form_->SpeedButton5->click();
    QCOMPARE(form_->Edit_Files->text(), QString("/data/one.png"));
    answer = QString("/data/two.pdf");
    form_->SpeedButton9->click();
    QCOMPARE(form_->Edit_Files_PDF->text(), QString("/data/two.pdf"));
    QCOMPARE(form_->Edit_Files->text(), QString("/data/one.png"));
    answer.reset(); // cancel
    form_->SpeedButton9->click();
    QCOMPARE(form_->Edit_Files_PDF->text(), QString("/data/two.pdf"));
    QCOMPARE(offered, QStringList({"", "/data/one.png", "/data/two.pdf"}));
}

void WorkflowsTest::pdf_round_trip_is_byte_for_byte_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("a PDF") << onePagePdf;
    QTest::newRow("arbitrary binary") << bytePattern(200000);
    QTest::newRow("empty file") << QByteArray();
}

void WorkflowsTest::pdf_round_trip_is_byte_for_byte() {
    QFETCH(QByteArray, content);
    writeFile(folder_->filePath("tmp_1.pdf"), "previous");
    storeUnder(form_->Edit_TS_NO_2, form_->Edit_Files_PDF, "101", content);
    form_->SpeedButton11Click();
    const QByteArray written = readFile(folder_->filePath("tmp_1.pdf"));
    QCOMPARE(written.size(), content.size());
    QVERIFY(written == content);
    QCOMPARE(messages_.size(), 1); // only the store's confirmation
}

void WorkflowsTest::pdf_miss_leaves_the_output_file_alone() {
    writeFile(folder_->filePath("tmp_1.pdf"), "previous");
    form_->Edit_TS_NO_2->setText("55");
    form_->SpeedButton11Click();
    QCOMPARE(readFile(folder_->filePath("tmp_1.pdf")), QByteArray("previous"));
    QCOMPARE(form_->Edit_TS_NO_2->text(), QString("55"));
    QVERIFY(messages_.isEmpty());
}

void WorkflowsTest::pdf_store_of_a_file_another_program_changes_shows_the_open_error_data() {
    using testsupport::FileChange;
    QTest::addColumn<int>("size");
    QTest::addColumn<FileChange>("change");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a log another program keeps appending to")
        << (1 << 20) << FileChange::OpenForWriting
        << "別のプログラムがこのファイルを書き込み用に開いています。";
    // Large enough to go in pieces; the change comes after the first.
    QTest::newRow("truncated while stored")
        << (17 << 20) << FileChange::Truncate
        << QString("読み込みの間にファイルの大きさが %1 バイトから %2 バイトに変わりました。")
               .arg(17 << 20)
               .arg(17 << 19);
    QTest::newRow("rewritten in place while stored")
        << (17 << 20) << FileChange::RewriteInPlace << "読み込みの間にファイルが変更されました。";
}

// Through the window: the click ends in the standard error box, "7." then
// finds no row, and the row stored before is whole.
void WorkflowsTest::pdf_store_of_a_file_another_program_changes_shows_the_open_error() {
    QFETCH(int, size);
    QFETCH(testsupport::FileChange, change);
    QFETCH(QString, reason);
    storeUnder(form_->Edit_TS_NO_2, form_->Edit_Files_PDF, "101", onePagePdf);
    const QString path = writeFile(folder_->filePath("changing.log"), bytePattern(size));
    QFile writer(path);
    const bool held = change == testsupport::FileChange::OpenForWriting;
    if (held) {
        QVERIFY(writer.open(QIODevice::WriteOnly | QIODevice::Append));
        QVERIFY(writer.write("one more line\n") > 0 && writer.flush());
    }
    bool changed = held;
    rtl::InputFile::setReadObserver([&](const std::string&, std::uint64_t) {
        if (!std::exchange(changed, true))
            QVERIFY(testsupport::changeFile(path, change));
    });
    form_->Edit_TS_NO_2->setText("102");
    form_->Edit_Files_PDF->setText(path);
    form_->SpeedButton10->click();
    rtl::InputFile::setReadObserver(nullptr);
    writer.close();
    QVERIFY(changed);
    QCOMPARE(messages_.last(), "ファイル " + path + " は開けません。 " + reason + " ");

    form_->SpeedButton11->click();
    QVERIFY(!QFile::exists(folder_->filePath("tmp_1.pdf")));
    form_->Edit_TS_NO_2->setText("101");
    form_->SpeedButton11->click();
    QCOMPARE(readFile(folder_->filePath("tmp_1.pdf")), onePagePdf);
}

void WorkflowsTest::pdf_output_follows_the_current_folder() {
    storeUnder(form_->Edit_TS_NO_2, form_->Edit_Files_PDF, "101", onePagePdf);
    QVERIFY(QDir(folder_->path()).mkdir("moved"));
    QVERIFY(QDir::setCurrent(folder_->filePath("moved")));
    form_->SpeedButton11Click();
    QCOMPARE(readFile(folder_->filePath("moved/tmp_1.pdf")), onePagePdf);
    QVERIFY(!QFile::exists(folder_->filePath("tmp_1.pdf")));
}

void WorkflowsTest::pdf_output_that_cannot_be_created_fails_with_EFCreateError() {
    storeUnder(form_->Edit_TS_NO_2, form_->Edit_Files_PDF, "101", onePagePdf);
    // No one, root included, may create files in /proc.
    QVERIFY(QDir::setCurrent("/proc"));
    QString message;
    QCOMPARE(raised([&] { form_->SpeedButton11Click(); }, &message), QString("EFCreateError"));
    QVERIFY2(message.startsWith("ファイル \"/proc/tmp_1.pdf\" を作成できません。"),
             qPrintable(message));
    QVERIFY(!form_->FDQuery1.active());
}

void WorkflowsTest::pdf_write_failing_half_way_keeps_the_previous_file() {
    storeUnder(form_->Edit_TS_NO_2, form_->Edit_Files_PDF, "101", bytePattern(300000));
    writeFile(folder_->filePath("tmp_1.pdf"), onePagePdf);

    // A file-size limit makes the disk "fill" part-way through the write.
    rlimit previous{};
    getrlimit(RLIMIT_FSIZE, &previous);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = previous;
    limited.rlim_cur = 100000;
    setrlimit(RLIMIT_FSIZE, &limited);
    const QString errorClass = raised([&] { form_->SpeedButton11Click(); });
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, oldHandler);

    QVERIFY2(!errorClass.isEmpty(), "a failed write was reported as success");
    QCOMPARE(readFile(folder_->filePath("tmp_1.pdf")), onePagePdf);
    QCOMPARE(QDir(folder_->path()).entryList({"tmp_1.pdf*"}, QDir::Files).size(), 1);
}

void WorkflowsTest::pdf_output_in_a_folder_only_the_file_may_change_is_written_in_place() {
    storeUnder(form_->Edit_TS_NO_2, form_->Edit_Files_PDF, "101", onePagePdf);
    const QString folder = folder_->filePath("locked");
    QVERIFY(QDir().mkpath(folder));
    writeFile(folder + "/tmp_1.pdf",
              "previous, and longer than the new file: " + bytePattern(4096));
    QVERIFY(QDir::setCurrent(folder));
    QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0555) == 0);
    QString errorClass;
    {
        const testsupport::WithoutCapabilities asFileOwner{CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH};
        errorClass = raised([&] { form_->SpeedButton11Click(); });
    }
    QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0755) == 0);
    QCOMPARE(errorClass, QString());
    QCOMPARE(readFile(folder + "/tmp_1.pdf"), onePagePdf);
}

void WorkflowsTest::pdf_output_that_is_a_link_replaces_the_target_and_keeps_the_link() {
    storeUnder(form_->Edit_TS_NO_2, form_->Edit_Files_PDF, "101", onePagePdf);
    QVERIFY(QDir(folder_->path()).mkdir("elsewhere"));
    const QString target = folder_->filePath("elsewhere/kept.pdf");
    writeFile(target, "previous");
    QVERIFY(QFile::link(target, folder_->filePath("tmp_1.pdf")));
    form_->SpeedButton11Click();
    QVERIFY(QFileInfo(folder_->filePath("tmp_1.pdf")).isSymLink());
    QCOMPARE(QFileInfo(folder_->filePath("tmp_1.pdf")).symLinkTarget(), target);
    QCOMPARE(readFile(target), onePagePdf);
}

void WorkflowsTest::browser_gets_the_file_url_of_the_output() {
    QTemporaryDir bin;
    const QString record = bin.filePath("arguments.txt");
    writeFile(bin.filePath("google-chrome"),
              "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"" + record.toUtf8() + ".part\"\nmv \"" +
                  record.toUtf8() + ".part\" \"" + record.toUtf8() + "\"\n");
    QFile::setPermissions(bin.filePath("google-chrome"), QFile::ReadOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.path().toUtf8() + ":" + path);

    const QString odd = folder_->filePath("with space/日本語");
    QVERIFY(QDir().mkpath(odd));
    QVERIFY(QDir::setCurrent(odd));
    form_->SpeedButton12Click();
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record), 10000);
    qputenv("PATH", path);

    const QStringList arguments =
        QString::fromUtf8(readFile(record)).split('\n', Qt::SkipEmptyParts);
    const QString canonical = QDir(odd).canonicalPath();
    QCOMPARE(arguments.value(0), QString("1"));
    QCOMPARE(arguments.value(1),
             QUrl::fromLocalFile(canonical + "/tmp_1.pdf").toString(QUrl::FullyEncoded));
    QVERIFY(arguments.value(1).startsWith("file:///"));
    QVERIFY(arguments.value(1).contains("with%20space/%E6%97%A5"));
    QVERIFY(messages_.isEmpty());
}

void WorkflowsTest::browser_missing_does_nothing() {
    QTemporaryDir empty;
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", empty.path().toUtf8());
    QCOMPARE(raised([&] { form_->SpeedButton12Click(); }), QString());
    qputenv("PATH", path);
    QVERIFY(messages_.isEmpty());
}

void WorkflowsTest::browser_address_in_the_root_folder_names_no_host() {
    QVERIFY(QDir::setCurrent("/"));
    QCOMPARE(QString::fromStdString(workflows::outputPath()), QString("//tmp_1.pdf"));
    QCOMPARE(workflows::outputUrl().toString(QUrl::FullyEncoded), QString("file:///tmp_1.pdf"));
}

int main(int argc, char** argv) {
    widgets::TApplication application(argc, argv);
    WorkflowsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "main.moc"
