// Builds the main window from its layout: places, sizes, docking, captions,
// initial texts, fonts, hints and the Tab order, then wires each speed
// button to its handler through the wrapper that shows its errors.
#include "app/TForm1.h"

#include "viewer/TImage.h"
#include "widgets/ConnectClick.h"
#include "widgets/Docking.h"
#include "widgets/Fonts.h"
#include "widgets/MessageBoxes.h"
#include "widgets/TLabeledEdit.h"
#include "widgets/TPanel.h"
#include "widgets/TSpeedButton.h"
#include "widgets/TooltipStyle.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#ifndef SELVANE_DESIGN_TIME_VENDOR_LIB
#define SELVANE_DESIGN_TIME_VENDOR_LIB ""
#endif

namespace {

// clBtnFace on the platform's default scheme.
const QColor buttonFace(0xF0, 0xF0, 0xF0);

const QString keyHint =
    QStringLiteral("データ登録用の番号を入力してください、読み込みの検索用として使用します");
const QString fileHint = QStringLiteral("取込みファイルを指定してください");

widgets::TLabeledEdit* labeledEdit(QWidget* parent, const QString& label, QRect geometry,
                                   const QString& text, bool tahomaLabel) {
    auto* edit = new widgets::TLabeledEdit(label, parent);
    edit->setFont(widgets::fonts::meiryo());
    edit->editLabel()->setFont(tahomaLabel ? widgets::fonts::tahoma() : widgets::fonts::meiryo());
    edit->setText(text);
    edit->setBounds(geometry);
    return edit;
}

widgets::TSpeedButton* speedButton(QWidget* parent, const QString& caption, QRect geometry,
                                   const QFont& font) {
    auto* button = new widgets::TSpeedButton(caption, parent);
    button->setFont(font);
    button->setGeometry(geometry);
    return button;
}

QLineEdit* edit(QWidget* parent, const QString& text, QRect geometry, const QFont& font) {
    auto* box = new QLineEdit(text, parent);
    box->setFont(font);
    box->setGeometry(geometry);
    return box;
}

} // namespace

TForm1::TForm1(const app::Settings& settings, QWidget* parent)
    : QWidget(parent), FDQuery1(FDConnection1), browser_(settings.browser) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Selvane"));
    setFont(widgets::fonts::tahoma());
    QPalette face = palette();
    face.setColor(QPalette::Window, buttonFace);
    face.setColor(QPalette::Button, buttonFace);
    setPalette(face);
    setAutoFillBackground(true);

    FDPhysOracleDriverLink1.setVendorLib(SELVANE_DESIGN_TIME_VENDOR_LIB);
    // The client size first: docking lays the containers out against it.
    resize(534, 572);
    createControls(settings);
    wireClicks();
}

TForm1::~TForm1() {
    FDQuery1.close();
}

void TForm1::createControls(const app::Settings& settings) {
    using widgets::Dock;
    auto* formDocking = new widgets::Docking(this);

    GroupBox1 = new QGroupBox(QStringLiteral("Connection　Params"), this);
    GroupBox1->setFont(widgets::fonts::tahoma(true));
    GroupBox1->resize(534, 136);
    LabeledEdit1 = labeledEdit(GroupBox1, QStringLiteral("[Server]"), {70, 16, 220, 25},
                               settings.server, false);
    LabeledEdit2 =
        labeledEdit(GroupBox1, QStringLiteral("[Database]"), {70, 39, 220, 25}, "xe", false);
    LabeledEdit3 =
        labeledEdit(GroupBox1, QStringLiteral("[user]"), {384, 16, 130, 25}, "system", false);
    LabeledEdit4 = labeledEdit(GroupBox1, QStringLiteral("[Password]"), {384, 39, 130, 25},
                               settings.password, false);
    LabeledEdit4->setEchoMode(QLineEdit::Password);
    LabeledEdit5 =
        labeledEdit(GroupBox1, QStringLiteral("[ServerCharSet]"), {384, 66, 130, 25}, "utf8", true);
    LabeledEdit6 = labeledEdit(GroupBox1, QStringLiteral("[VendorLib]"), {70, 66, 220, 25},
                               settings.vendorLib, true);

    Panel1 = new widgets::TPanel(this);
    Panel1->resize(534, 136);
    LabeledEdit7 =
        labeledEdit(GroupBox1, QStringLiteral("[Port]"), {70, 93, 220, 25}, "1521", true);
    const QFont meiryo = widgets::fonts::meiryo();
    SpeedButton4 =
        speedButton(Panel1, QStringLiteral("1.画像表示用セット"), {6, 12, 110, 22}, meiryo);
    SpeedButton5 =
        speedButton(Panel1, QStringLiteral("2.画像の読み込み　"), {6, 40, 110, 22}, meiryo);
    SpeedButton6 =
        speedButton(Panel1, QStringLiteral("3.画像をDBに保存　　"), {6, 68, 140, 22}, meiryo);
    SpeedButton7 =
        speedButton(Panel1, QStringLiteral("4.画像をDBから読込み"), {6, 96, 140, 22}, meiryo);
    Edit_Files =
        edit(Panel1, QStringLiteral("Edit_Files"), {118, 40, 407, 21}, widgets::fonts::msPGothic());
    widgets::setHint(Edit_Files, fileHint, true);
    Edit_TS_NO = edit(Panel1, QStringLiteral("1"), {149, 67, 56, 21}, font());
    widgets::setHint(Edit_TS_NO, keyHint, true);

    Panel4 = new widgets::TPanel(this);
    Panel4->resize(534, 41);
    SpeedButton1 =
        speedButton(Panel4, QStringLiteral("接続"), {6, 6, 36, 26}, widgets::fonts::tahoma(true));
    widgets::setHint(SpeedButton1, QStringLiteral("接続"), true);
    Label1 = new QLabel(QStringLiteral("Label1"), Panel4);
    Label1->move(45, 12);
    Label1->adjustSize();
    SpeedButton2 = speedButton(Panel4, QStringLiteral("Create Table"), {188, 6, 70, 26}, font());
    SpeedButton3 = speedButton(Panel4, QStringLiteral("Drop Table"), {261, 6, 70, 26}, font());
    SpeedButton8 =
        speedButton(Panel1, QStringLiteral("Image1 -> Image2"), {269, 112, 140, 22}, font());

    Panel5 = new widgets::TPanel(this);
    Panel5->resize(534, 160);
    Panel3 = new widgets::TPanel(Panel5, QStringLiteral("Panel3"));
    Panel3->resize(271, 158);
    Image2 = new viewer::TImage(Panel3);
    Image2->setGeometry(72, 40, 105, 105);
    Panel2 = new widgets::TPanel(Panel5, QStringLiteral("Panel2"));
    Panel2->resize(261, 158);
    Image1 = new viewer::TImage(Panel2);
    Image1->setGeometry(70, 40, 105, 105);

    Panel6 = new widgets::TPanel(this);
    Panel6->resize(534, 99);
    SpeedButton9 =
        speedButton(Panel6, QStringLiteral("5.PDFの読み込み　"), {6, 10, 110, 22}, meiryo);
    Edit_Files_PDF = edit(Panel6, QStringLiteral("Edit_Files_PDF"), {118, 10, 407, 21},
                          widgets::fonts::msPGothic());
    widgets::setHint(Edit_Files_PDF, fileHint, true);
    SpeedButton10 =
        speedButton(Panel6, QStringLiteral("6.PDFをDBに保存　　"), {6, 36, 123, 22}, meiryo);
    Edit_TS_NO_2 = edit(Panel6, QStringLiteral("101"), {136, 36, 57, 21}, font());
    widgets::setHint(Edit_TS_NO_2, keyHint, true);
    SpeedButton11 =
        speedButton(Panel6, QStringLiteral("7.PDFをDBから読込み"), {6, 62, 124, 22}, meiryo);
    // Has a hint that the window's hint switch keeps hidden.
    widgets::setHint(SpeedButton11, QStringLiteral("tmp_1.pdf　として、ファイルに保存します"),
                     false);
    SpeedButton12 =
        speedButton(Panel6, QStringLiteral("8.PDFをChromeで表示"), {134, 62, 124, 22}, meiryo);
    widgets::setHint(SpeedButton12, QStringLiteral("tmp_1.pdf　をクロームで、オープンします"),
                     true);

    // The vertical order of the top-docked containers.
    formDocking->dock(GroupBox1, Dock::Top);
    formDocking->dock(Panel4, Dock::Top);
    formDocking->dock(Panel1, Dock::Top);
    formDocking->dock(Panel6, Dock::Bottom);
    formDocking->dock(Panel5, Dock::Client);
    auto* panel5Docking = new widgets::Docking(Panel5);
    panel5Docking->dock(Panel2, Dock::Left);
    panel5Docking->dock(Panel3, Dock::Client);

    const std::pair<QObject*, const char*> names[] = {{GroupBox1, "GroupBox1"},
                                                      {LabeledEdit1, "LabeledEdit1"},
                                                      {LabeledEdit2, "LabeledEdit2"},
                                                      {LabeledEdit3, "LabeledEdit3"},
                                                      {LabeledEdit4, "LabeledEdit4"},
                                                      {LabeledEdit5, "LabeledEdit5"},
                                                      {LabeledEdit6, "LabeledEdit6"},
                                                      {Panel1, "Panel1"},
                                                      {LabeledEdit7, "LabeledEdit7"},
                                                      {SpeedButton4, "SpeedButton4"},
                                                      {SpeedButton5, "SpeedButton5"},
                                                      {SpeedButton6, "SpeedButton6"},
                                                      {SpeedButton7, "SpeedButton7"},
                                                      {Edit_Files, "Edit_Files"},
                                                      {Edit_TS_NO, "Edit_TS_NO"},
                                                      {Panel4, "Panel4"},
                                                      {SpeedButton1, "SpeedButton1"},
                                                      {Label1, "Label1"},
                                                      {SpeedButton2, "SpeedButton2"},
                                                      {SpeedButton3, "SpeedButton3"},
                                                      {SpeedButton8, "SpeedButton8"},
                                                      {Panel5, "Panel5"},
                                                      {Panel3, "Panel3"},
                                                      {Image2, "Image2"},
                                                      {Panel2, "Panel2"},
                                                      {Image1, "Image1"},
                                                      {Panel6, "Panel6"},
                                                      {SpeedButton9, "SpeedButton9"},
                                                      {Edit_Files_PDF, "Edit_Files_PDF"},
                                                      {Edit_TS_NO_2, "Edit_TS_NO_2"},
                                                      {SpeedButton10, "SpeedButton10"},
                                                      {SpeedButton11, "SpeedButton11"},
                                                      {SpeedButton12, "SpeedButton12"}};
    for (const auto& [object, name] : names)
        object->setObjectName(QString::fromLatin1(name));

    const QWidget* tabOrder[] = {LabeledEdit1, LabeledEdit2,   LabeledEdit3, LabeledEdit4,
                                 LabeledEdit5, LabeledEdit6,   LabeledEdit7, Edit_Files,
                                 Edit_TS_NO,   Edit_Files_PDF, Edit_TS_NO_2};
    for (std::size_t i = 0; i + 1 < std::size(tabOrder); ++i)
        setTabOrder(const_cast<QWidget*>(tabOrder[i]), const_cast<QWidget*>(tabOrder[i + 1]));
}

void TForm1::wireClicks() {
    widgets::connectClick(SpeedButton1, this, &TForm1::SpeedButton1Click);
    widgets::connectClick(SpeedButton2, this, &TForm1::SpeedButton2Click);
    widgets::connectClick(SpeedButton3, this, &TForm1::SpeedButton3Click);
    widgets::connectClick(SpeedButton4, this, &TForm1::SpeedButton4Click);
    widgets::connectClick(SpeedButton5, this, &TForm1::SpeedButton5Click);
    widgets::connectClick(SpeedButton6, this, &TForm1::SpeedButton6Click);
    widgets::connectClick(SpeedButton7, this, &TForm1::SpeedButton7Click);
    widgets::connectClick(SpeedButton8, this, &TForm1::SpeedButton8Click);
    widgets::connectClick(SpeedButton9, this, &TForm1::SpeedButton5Click);
    widgets::connectClick(SpeedButton10, this, &TForm1::SpeedButton10Click);
    widgets::connectClick(SpeedButton11, this, &TForm1::SpeedButton11Click);
    widgets::connectClick(SpeedButton12, this, &TForm1::SpeedButton12Click);
}
