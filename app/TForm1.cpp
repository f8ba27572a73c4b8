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

// Each helper makes one control under `parent`, named `name`, and returns it.
template <class T> T* named(T* object, const char* name) {
    object->setObjectName(QString::fromLatin1(name));
    return object;
}

widgets::TLabeledEdit* labeledEdit(QWidget* parent, const char* name, const QString& label,
                                   QRect geometry, const QString& text, const QFont& labelFont) {
    auto* edit = named(new widgets::TLabeledEdit(label, parent), name);
    edit->setFont(widgets::fonts::meiryo());
    edit->editLabel()->setFont(labelFont);
    edit->setText(text);
    edit->setBounds(geometry);
    return edit;
}

widgets::TSpeedButton* speedButton(QWidget* parent, const char* name, const QString& caption,
                                   QRect geometry, const QFont& font) {
    auto* button = named(new widgets::TSpeedButton(caption, parent), name);
    button->setFont(font);
    button->setGeometry(geometry);
    return button;
}

// Every edit box of its own has a hint, always shown.
QLineEdit* lineEdit(QWidget* parent, const char* name, const QString& text, QRect geometry,
                    const QFont& font, const QString& hint) {
    auto* box = named(new QLineEdit(text, parent), name);
    box->setFont(font);
    box->setGeometry(geometry);
    widgets::setHint(box, hint, true);
    return box;
}

widgets::TPanel* panel(QWidget* parent, const char* name, QSize size,
                       const QString& caption = QString()) {
    auto* made = named(new widgets::TPanel(parent, caption), name);
    made->resize(size);
    return made;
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
    createConnectionParams(settings);
    createImagePanel();
    createConnectPanel();
    createViewers();
    createPdfPanel();
    dockContainers();
    const QWidget* tabOrder[] = {LabeledEdit1, LabeledEdit2,   LabeledEdit3, LabeledEdit4,
                                 LabeledEdit5, LabeledEdit6,   LabeledEdit7, Edit_Files,
                                 Edit_TS_NO,   Edit_Files_PDF, Edit_TS_NO_2};
    for (std::size_t i = 0; i + 1 < std::size(tabOrder); ++i)
        setTabOrder(const_cast<QWidget*>(tabOrder[i]), const_cast<QWidget*>(tabOrder[i + 1]));
}

void TForm1::createConnectionParams(const app::Settings& settings) {
    GroupBox1 = named(new QGroupBox(QStringLiteral("Connection　Params"), this), "GroupBox1");
    GroupBox1->setFont(widgets::fonts::tahoma(true));
    GroupBox1->resize(534, 136);
    const QFont meiryo = widgets::fonts::meiryo();
    const QFont tahoma = widgets::fonts::tahoma();
    QGroupBox* box = GroupBox1;
    LabeledEdit1 =
        labeledEdit(box, "LabeledEdit1", "[Server]", {70, 16, 220, 25}, settings.server, meiryo);
    LabeledEdit2 = labeledEdit(box, "LabeledEdit2", "[Database]", {70, 39, 220, 25}, "xe", meiryo);
    LabeledEdit3 = labeledEdit(box, "LabeledEdit3", "[user]", {384, 16, 130, 25}, "system", meiryo);
    LabeledEdit4 = labeledEdit(box, "LabeledEdit4", "[Password]", {384, 39, 130, 25},
                               settings.password, meiryo);
    LabeledEdit4->setEchoMode(QLineEdit::Password);
    LabeledEdit5 =
        labeledEdit(box, "LabeledEdit5", "[ServerCharSet]", {384, 66, 130, 25}, "utf8", tahoma);
    LabeledEdit6 = labeledEdit(box, "LabeledEdit6", "[VendorLib]", {70, 66, 220, 25},
                               settings.vendorLib, tahoma);
    LabeledEdit7 = labeledEdit(box, "LabeledEdit7", "[Port]", {70, 93, 220, 25}, "1521", tahoma);
}

void TForm1::createImagePanel() {
    Panel1 = panel(this, "Panel1", {534, 136});
    const QFont meiryo = widgets::fonts::meiryo();
    SpeedButton4 =
        speedButton(Panel1, "SpeedButton4", "1.画像表示用セット", {6, 12, 110, 22}, meiryo);
    SpeedButton5 =
        speedButton(Panel1, "SpeedButton5", "2.画像の読み込み　", {6, 40, 110, 22}, meiryo);
    SpeedButton6 =
        speedButton(Panel1, "SpeedButton6", "3.画像をDBに保存　　", {6, 68, 140, 22}, meiryo);
    SpeedButton7 =
        speedButton(Panel1, "SpeedButton7", "4.画像をDBから読込み", {6, 96, 140, 22}, meiryo);
    Edit_Files = lineEdit(Panel1, "Edit_Files", "Edit_Files", {118, 40, 407, 21},
                          widgets::fonts::msPGothic(), fileHint);
    Edit_TS_NO = lineEdit(Panel1, "Edit_TS_NO", "1", {149, 67, 56, 21}, font(), keyHint);
    SpeedButton8 =
        speedButton(Panel1, "SpeedButton8", "Image1 -> Image2", {269, 112, 140, 22}, font());
}

void TForm1::createConnectPanel() {
    Panel4 = panel(this, "Panel4", {534, 41});
    SpeedButton1 =
        speedButton(Panel4, "SpeedButton1", "接続", {6, 6, 36, 26}, widgets::fonts::tahoma(true));
    widgets::setHint(SpeedButton1, QStringLiteral("接続"), true);
    Label1 = named(new QLabel(QStringLiteral("Label1"), Panel4), "Label1");
    Label1->move(45, 12);
    Label1->adjustSize();
    SpeedButton2 = speedButton(Panel4, "SpeedButton2", "Create Table", {188, 6, 70, 26}, font());
    SpeedButton3 = speedButton(Panel4, "SpeedButton3", "Drop Table", {261, 6, 70, 26}, font());
}

void TForm1::createViewers() {
    Panel5 = panel(this, "Panel5", {534, 160});
    Panel3 = panel(Panel5, "Panel3", {271, 158}, QStringLiteral("Panel3"));
    Image2 = named(new viewer::TImage(Panel3), "Image2");
    Image2->setGeometry(72, 40, 105, 105);
    Panel2 = panel(Panel5, "Panel2", {261, 158}, QStringLiteral("Panel2"));
    Image1 = named(new viewer::TImage(Panel2), "Image1");
    Image1->setGeometry(70, 40, 105, 105);
}

void TForm1::createPdfPanel() {
    Panel6 = panel(this, "Panel6", {534, 99});
    const QFont meiryo = widgets::fonts::meiryo();
    SpeedButton9 =
        speedButton(Panel6, "SpeedButton9", "5.PDFの読み込み　", {6, 10, 110, 22}, meiryo);
    Edit_Files_PDF = lineEdit(Panel6, "Edit_Files_PDF", "Edit_Files_PDF", {118, 10, 407, 21},
                              widgets::fonts::msPGothic(), fileHint);
    SpeedButton10 =
        speedButton(Panel6, "SpeedButton10", "6.PDFをDBに保存　　", {6, 36, 123, 22}, meiryo);
    Edit_TS_NO_2 = lineEdit(Panel6, "Edit_TS_NO_2", "101", {136, 36, 57, 21}, font(), keyHint);
    SpeedButton11 =
        speedButton(Panel6, "SpeedButton11", "7.PDFをDBから読込み", {6, 62, 124, 22}, meiryo);
    // Has a hint that the window's hint switch keeps hidden.
    widgets::setHint(SpeedButton11, QStringLiteral("tmp_1.pdf　として、ファイルに保存します"),
                     false);
    SpeedButton12 =
        speedButton(Panel6, "SpeedButton12", "8.PDFをChromeで表示", {134, 62, 124, 22}, meiryo);
    widgets::setHint(SpeedButton12, QStringLiteral("tmp_1.pdf　をクロームで、オープンします"),
                     true);
}

// The vertical order of the top-docked containers, then the two viewers' panels.
void TForm1::dockContainers() {
    using widgets::Dock;
    auto* formDocking = new widgets::Docking(this);
    formDocking->dock(GroupBox1, Dock::Top);
    formDocking->dock(Panel4, Dock::Top);
    formDocking->dock(Panel1, Dock::Top);
    formDocking->dock(Panel6, Dock::Bottom);
    formDocking->dock(Panel5, Dock::Client);
    auto* panel5Docking = new widgets::Docking(Panel5);
    panel5Docking->dock(Panel2, Dock::Left);
    panel5Docking->dock(Panel3, Dock::Client);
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
