// The main window against its layout table, the Tab order, the title and
// error-text rules, the application-wide catch, and the settings file.
#include "app/Settings.h"
#include "app/TForm1.h"
#include "viewer/TImage.h"
#include "widgets/ApplicationTitle.h"
#include "widgets/MessageBoxes.h"
#include "widgets/TApplication.h"
#include "widgets/TLabeledEdit.h"
#include "widgets/TPanel.h"
#include "widgets/TSpeedButton.h"
#include "widgets/TooltipStyle.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <sys/stat.h>
#include <vector>

namespace {

QString textOf(const QWidget* widget) {
    if (auto* edit = qobject_cast<const QLineEdit*>(widget))
        return edit->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text();
    if (auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    if (auto* group = qobject_cast<const QGroupBox*>(widget))
        return group->title();
    return widget->property("caption").toString();
}

bool hasJapaneseGlyphs(const QFont& font) {
    return QFontDatabase::writingSystems(QFontInfo(font).family())
        .contains(QFontDatabase::Japanese);
}

} // namespace

class AppTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void layout_data();
    void layout();
    void layout_after_resize();
    void labels_sit_left_of_their_boxes();
    void window_and_panels();
    void tab_visits_the_edit_boxes_in_order();
    void applicationTitle_data();
    void applicationTitle();
    void errorBoxText_data();
    void errorBoxText();
    void error_in_a_handler_reaches_the_error_box_and_the_window_carries_on();
    void handler_errors_stop_at_the_click_data();
    void handler_errors_stop_at_the_click();
    void errors_outside_handlers_reach_the_application_wide_catch();
    void settings_missing_file_gives_empty_boxes();
    void settings_password_needs_an_owner_only_file_data();
    void settings_password_needs_an_owner_only_file();

private:
    std::unique_ptr<TForm1> form_;
    std::vector<widgets::ShownBox> shown_;
};

void AppTest::init() {
    app::Settings settings;
    settings.server = "db.example";
    settings.password = "abc123";
    settings.vendorLib = "libselvane-standin-oci.so";
    form_ = std::make_unique<TForm1>(settings);
    widgets::setMainWindow(form_.get());
    shown_.clear();
    widgets::setBoxPresenter([this](const widgets::ShownBox& box) { shown_.push_back(box); });
}

void AppTest::cleanup() {
    widgets::setBoxPresenter(nullptr);
    form_.reset();
}

void AppTest::layout_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("font"); // "tahoma", "tahoma bold", "jp11", "jp13"
    QTest::addColumn<QString>("hint");
    QTest::addColumn<bool>("hintShown");

    const QString keyHint =
        "データ登録用の番号を入力してください、読み込みの検索用として使用します";
    const QString fileHint = "取込みファイルを指定してください";
    auto row = [](const char* name, const char* parent, QRect geometry, const QString& text,
                  const char* font, const QString& hint = {}, bool shown = false) {
        QTest::newRow(name) << QString(name) << QString(parent) << geometry << text << QString(font)
                            << hint << shown;
    };
    row("GroupBox1", "Form1", {0, 0, 534, 136}, "Connection　Params", "tahoma bold");
    row("LabeledEdit1", "GroupBox1", {70, 16, 220, 25}, "db.example", "jp11");
    row("LabeledEdit2", "GroupBox1", {70, 39, 220, 25}, "xe", "jp11");
    row("LabeledEdit3", "GroupBox1", {384, 16, 130, 25}, "system", "jp11");
    row("LabeledEdit4", "GroupBox1", {384, 39, 130, 25}, "abc123", "jp11");
    row("LabeledEdit5", "GroupBox1", {384, 66, 130, 25}, "utf8", "jp11");
    row("LabeledEdit6", "GroupBox1", {70, 66, 220, 25}, "libselvane-standin-oci.so", "jp11");
    row("LabeledEdit7", "GroupBox1", {70, 93, 220, 25}, "1521", "jp11");
    row("Panel4", "Form1", {0, 136, 534, 41}, "", "tahoma");
    row("SpeedButton1", "Panel4", {6, 6, 36, 26}, "接続", "tahoma bold", "接続", true);
    row("SpeedButton2", "Panel4", {188, 6, 70, 26}, "Create Table", "tahoma");
    row("SpeedButton3", "Panel4", {261, 6, 70, 26}, "Drop Table", "tahoma");
    row("Panel1", "Form1", {0, 177, 534, 136}, "", "tahoma");
    row("SpeedButton4", "Panel1", {6, 12, 110, 22}, "1.画像表示用セット", "jp11");
    row("SpeedButton5", "Panel1", {6, 40, 110, 22}, "2.画像の読み込み　", "jp11");
    row("Edit_Files", "Panel1", {118, 40, 407, 21}, "Edit_Files", "jp13", fileHint, true);
    row("SpeedButton6", "Panel1", {6, 68, 140, 22}, "3.画像をDBに保存　　", "jp11");
    row("Edit_TS_NO", "Panel1", {149, 67, 56, 21}, "1", "tahoma", keyHint, true);
    row("SpeedButton7", "Panel1", {6, 96, 140, 22}, "4.画像をDBから読込み", "jp11");
    row("SpeedButton8", "Panel1", {269, 112, 140, 22}, "Image1 -> Image2", "tahoma");
    row("Panel5", "Form1", {0, 313, 534, 160}, "", "tahoma");
    row("Panel2", "Panel5", {1, 1, 261, 158}, "Panel2", "tahoma");
    row("Image1", "Panel2", {70, 40, 105, 105}, "", "tahoma");
    row("Panel3", "Panel5", {262, 1, 271, 158}, "Panel3", "tahoma");
    row("Image2", "Panel3", {72, 40, 105, 105}, "", "tahoma");
    row("Panel6", "Form1", {0, 473, 534, 99}, "", "tahoma");
    row("SpeedButton9", "Panel6", {6, 10, 110, 22}, "5.PDFの読み込み　", "jp11");
    row("Edit_Files_PDF", "Panel6", {118, 10, 407, 21}, "Edit_Files_PDF", "jp13", fileHint, true);
    row("SpeedButton10", "Panel6", {6, 36, 123, 22}, "6.PDFをDBに保存　　", "jp11");
    row("Edit_TS_NO_2", "Panel6", {136, 36, 57, 21}, "101", "tahoma", keyHint, true);
    row("SpeedButton11", "Panel6", {6, 62, 124, 22}, "7.PDFをDBから読込み", "jp11",
        "tmp_1.pdf　として、ファイルに保存します", false);
    row("SpeedButton12", "Panel6", {134, 62, 124, 22}, "8.PDFをChromeで表示", "jp11",
        "tmp_1.pdf　をクロームで、オープンします", true);
    row("Label1", "Panel4", {45, 12, -1, -1}, "Label1", "tahoma");
}

void AppTest::layout() {
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    QFETCH(QString, font);
    QFETCH(QString, hint);
    QFETCH(bool, hintShown);

    auto* widget = form_->findChild<QWidget*>(name);
    QVERIFY(widget != nullptr);
    QCOMPARE(widget->parentWidget()->objectName(), parent);
    if (geometry.width() < 0)
        QCOMPARE(widget->pos(), geometry.topLeft());
    else
        QCOMPARE(widget->geometry(), geometry);
    if (!text.isEmpty() || qobject_cast<QLineEdit*>(widget))
        QCOMPARE(textOf(widget), text);

    const QFont f = widget->font();
    if (font.startsWith("tahoma")) {
        QCOMPARE(f.families().value(0), QString("Tahoma"));
        QCOMPARE(f.pixelSize(), 11);
        QCOMPARE(f.bold(), font.endsWith("bold"));
    } else {
        QCOMPARE(f.pixelSize(), font == "jp13" ? 13 : 11);
        QVERIFY2(hasJapaneseGlyphs(f), qPrintable(QFontInfo(f).family()));
    }
    QCOMPARE(widgets::hint(widget), hint);
    QCOMPARE(widget->toolTip(), hintShown ? hint : QString());
}

void AppTest::layout_after_resize() {
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    form_->resize(800, 700);
    QTRY_COMPARE(form_->Panel5->geometry(), QRect(0, 313, 800, 288));
    const struct {
        QWidget* widget;
        QRect geometry;
    } expected[] = {
        {form_->GroupBox1, {0, 0, 800, 136}},      {form_->Panel4, {0, 136, 800, 41}},
        {form_->Panel1, {0, 177, 800, 136}},       {form_->Panel5, {0, 313, 800, 288}},
        {form_->Panel6, {0, 601, 800, 99}},        {form_->Panel2, {1, 1, 261, 286}},
        {form_->Panel3, {262, 1, 537, 286}},       {form_->Image1, {70, 40, 105, 105}},
        {form_->Image2, {72, 40, 105, 105}},       {form_->SpeedButton12, {134, 62, 124, 22}},
        {form_->LabeledEdit4, {384, 39, 130, 25}},
    };
    for (const auto& [widget, geometry] : expected)
        QCOMPARE(widget->geometry(), geometry);
}

void AppTest::labels_sit_left_of_their_boxes() {
    for (auto* edit : {form_->LabeledEdit1, form_->LabeledEdit5, form_->LabeledEdit7}) {
        const QLabel* label = edit->editLabel();
        QCOMPARE(label->parentWidget(), edit->parentWidget());
        QCOMPARE(label->geometry().right() + 1 + 3, edit->x());
        QVERIFY(qAbs(label->geometry().center().y() - edit->geometry().center().y()) <= 1);
    }
    QCOMPARE(form_->LabeledEdit1->editLabel()->text(), QString("[Server]"));
    QCOMPARE(form_->LabeledEdit5->editLabel()->font().families().value(0), QString("Tahoma"));
    QVERIFY(hasJapaneseGlyphs(form_->LabeledEdit1->editLabel()->font()));
    QCOMPARE(form_->LabeledEdit4->echoMode(), QLineEdit::Password);
}

void AppTest::window_and_panels() {
    QCOMPARE(form_->windowTitle(), QString("Selvane"));
    QCOMPARE(form_->size(), QSize(534, 572));
    QCOMPARE(form_->palette().color(QPalette::Window), QColor(0xF0, 0xF0, 0xF0));
    for (auto* button : form_->findChildren<widgets::TSpeedButton*>())
        QCOMPARE(button->focusPolicy(), Qt::NoFocus);
    // Empty viewers leave the panels' centred captions visible.
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    const QImage panel = form_->Panel2->grab().toImage();
    const QRect captionArea(panel.width() / 2 - 20, panel.height() / 2 - 8, 40, 16);
    bool inked = false;
    for (int y = captionArea.top(); y <= captionArea.bottom() && !inked; ++y)
        for (int x = captionArea.left(); x <= captionArea.right() && !inked; ++x)
            inked = qGray(panel.pixel(x, y)) < 128;
    QVERIFY2(inked, "Panel2's caption is not drawn in its centre");
}

void AppTest::tab_visits_the_edit_boxes_in_order() {
    const QStringList expected = {"LabeledEdit1", "LabeledEdit2",   "LabeledEdit3", "LabeledEdit4",
                                  "LabeledEdit5", "LabeledEdit6",   "LabeledEdit7", "Edit_Files",
                                  "Edit_TS_NO",   "Edit_Files_PDF", "Edit_TS_NO_2"};
    QStringList visited;
    QWidget* widget = form_->LabeledEdit1;
    do {
        if (widget->focusPolicy() & Qt::TabFocus && widget->isEnabled())
            visited << widget->objectName();
        widget = widget->nextInFocusChain();
    } while (widget != form_->LabeledEdit1);
    QCOMPARE(visited, expected);
}

void AppTest::applicationTitle_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");
    QTest::newRow("plain") << "/usr/bin/Selvane"
                           << "Selvane";
    QTest::newRow("upper case") << "/opt/SELVANE"
                                << "Selvane";
    QTest::newRow("cut at the first dot") << "/opt/Sel.vane.bin"
                                          << "Sel";
    QTest::newRow("one letter") << "/x/s"
                                << "s";
    QTest::newRow("dot first") << "/x/.hidden"
                               << "";
}

void AppTest::applicationTitle() {
    QFETCH(QString, path);
    QFETCH(QString, title);
    QCOMPARE(widgets::applicationTitleFor(path), title);
}

void AppTest::errorBoxText_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("letter") << "abc"
                            << "abc.";
    QTest::newRow("ends in dot") << "abc."
                                 << "abc.";
    QTest::newRow("ends in blank") << "abc "
                                   << "abc ";
    QTest::newRow("ends in comma") << "a,"
                                   << "a,";
    QTest::newRow("ends in slash") << "a/"
                                   << "a/.";
    QTest::newRow("Japanese full stop") << "開けません。"
                                        << "開けません。.";
}

void AppTest::errorBoxText() {
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(widgets::errorBoxText(message), shown);
}

void AppTest::error_in_a_handler_reaches_the_error_box_and_the_window_carries_on() {
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    form_->Edit_TS_NO->setText("abc");
    QTest::mouseClick(form_->SpeedButton6, Qt::LeftButton);
    QCOMPARE(shown_.size(), std::size_t(1));
    QCOMPARE(shown_[0].kind, widgets::ShownBox::Kind::Error);
    QCOMPARE(shown_[0].caption, widgets::applicationTitle());
    QCOMPARE(shown_[0].text, QString("'abc' は整数ではありません."));

    // The window still answers: "1." docks Image2 into Panel3.
    QTest::mouseClick(form_->SpeedButton4, Qt::LeftButton);
    QCOMPARE(form_->Image2->geometry(), form_->Panel3->contentsRect());
}

void AppTest::handler_errors_stop_at_the_click_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    const QString notInteger = "'x' は整数ではありません.";
    QTest::newRow("image store, bad key") << "SpeedButton6"
                                          << "Edit_TS_NO"
                                          << "x" << notInteger;
    QTest::newRow("image fetch, bad key") << "SpeedButton7"
                                          << "Edit_TS_NO"
                                          << "x" << notInteger;
    QTest::newRow("pdf store, bad key") << "SpeedButton10"
                                        << "Edit_TS_NO_2"
                                        << "x" << notInteger;
    QTest::newRow("pdf fetch, bad key") << "SpeedButton11"
                                        << "Edit_TS_NO_2"
                                        << "x" << notInteger;
    QTest::newRow("image store, missing file")
        << "SpeedButton6"
        << "Edit_Files"
        << "/nonexistent/a.png"
        << "ファイル /nonexistent/a.png は開けません。 No such file or directory ";
}

// click() calls the handler directly, with no event delivery around it: an
// error that got past the wrapper would reach this test as an exception.
void AppTest::handler_errors_stop_at_the_click() {
    QFETCH(QString, button);
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    form_->findChild<QLineEdit*>(box)->setText(text);
    form_->findChild<widgets::TSpeedButton*>(button)->click();
    QCOMPARE(shown_.size(), std::size_t(1));
    QCOMPARE(shown_[0].kind, widgets::ShownBox::Kind::Error);
    QCOMPARE(shown_[0].caption, widgets::applicationTitle());
    QCOMPARE(shown_[0].text, shown);
}

void AppTest::errors_outside_handlers_reach_the_application_wide_catch() {
    struct Throwing : QObject {
        bool standard = true;
        bool event(QEvent*) override {
            if (standard)
                throw std::runtime_error("broken");
            throw 42;
        }
    } object;
    QEvent event(QEvent::User);
    QVERIFY(QCoreApplication::sendEvent(&object, &event));
    object.standard = false;
    QVERIFY(QCoreApplication::sendEvent(&object, &event));
    QCOMPARE(shown_.size(), std::size_t(2));
    QCOMPARE(shown_[0].kind, widgets::ShownBox::Kind::Error);
    QCOMPARE(shown_[0].text, QString("broken."));
    QCOMPARE(shown_[1].text, QString("Unknown error."));
}

void AppTest::settings_missing_file_gives_empty_boxes() {
    QTemporaryDir dir;
    const app::Settings settings = app::Settings::read(dir.filePath("none.ini"));
    QVERIFY(settings.server.isEmpty());
    QVERIFY(settings.password.isEmpty());
    QCOMPARE(settings.vendorLib, QString("libselvane-standin-oci.so"));
}

void AppTest::settings_password_needs_an_owner_only_file_data() {
    QTest::addColumn<int>("permissions");
    QTest::addColumn<QString>("password");
    QTest::newRow("owner only") << 0600 << "s3cret";
    QTest::newRow("group readable") << 0640 << "";
    QTest::newRow("world readable") << 0644 << "";
}

void AppTest::settings_password_needs_an_owner_only_file() {
    QFETCH(int, permissions);
    QFETCH(QString, password);
    QTemporaryDir dir;
    const QString path = dir.filePath("selvane.ini");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(
        "[Connection]\nServer=db.example\nPassword=s3cret\nVendorLib=/opt/oci/libclntsh.so\n");
    file.close();
    QVERIFY(::chmod(QFile::encodeName(path).constData(), mode_t(permissions)) == 0);
    const app::Settings settings = app::Settings::read(path);
    QCOMPARE(settings.server, QString("db.example"));
    QCOMPARE(settings.vendorLib, QString("/opt/oci/libclntsh.so"));
    QCOMPARE(settings.password, password);
}

int runFirstStartTest(int argc, char** argv);

int main(int argc, char** argv) {
    widgets::TApplication application(argc, argv);
    AppTest test;
    return QTest::qExec(&test, argc, argv) + runFirstStartTest(argc, argv);
}

#include "main.moc"
