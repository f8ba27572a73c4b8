// The main window: every control, the non-visual data-access components and
// the file-open dialog, and the eleven click handlers. The handlers are short:
// each hands its controls to the subsystem that does the work (db/,
// workflows/), so the window stays a map of what is where.
#pragma once

#include "app/Settings.h"
#include "dataaccess/TFDConnection.h"
#include "dataaccess/TFDQuery.h"
#include "oradriver/TFDPhysOracleDriverLink.h"
#include "widgets/TFDGUIxWaitCursor.h"
#include "widgets/TOpenDialog.h"

#include <QWidget>

class QGroupBox;
class QLabel;
class QLineEdit;

namespace widgets {
class TLabeledEdit;
class TPanel;
class TSpeedButton;
class Docking;
} // namespace widgets
namespace viewer {
class TImage;
}

class TForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(const app::Settings& settings, QWidget* parent = nullptr);
    ~TForm1() override;

    // The parts, in declaration order. Controls are owned through Qt's
    // parent chain; the components are owned here.
    QGroupBox* GroupBox1;
    widgets::TLabeledEdit* LabeledEdit1;
    widgets::TLabeledEdit* LabeledEdit2;
    widgets::TLabeledEdit* LabeledEdit3;
    widgets::TLabeledEdit* LabeledEdit4;
    widgets::TLabeledEdit* LabeledEdit5;
    widgets::TLabeledEdit* LabeledEdit6;
    fd::TFDConnection FDConnection1;
    widgets::TFDGUIxWaitCursor FDGUIxWaitCursor1;
    fd::TFDQuery FDQuery1;
    widgets::TPanel* Panel1;
    widgets::TLabeledEdit* LabeledEdit7;
    widgets::TSpeedButton* SpeedButton4;
    widgets::TSpeedButton* SpeedButton5;
    widgets::TSpeedButton* SpeedButton6;
    widgets::TSpeedButton* SpeedButton7;
    QLineEdit* Edit_Files;
    widgets::TOpenDialog OpenDialog1;
    QLineEdit* Edit_TS_NO;
    widgets::TPanel* Panel4;
    widgets::TSpeedButton* SpeedButton1;
    QLabel* Label1;
    widgets::TSpeedButton* SpeedButton2;
    widgets::TSpeedButton* SpeedButton3;
    widgets::TSpeedButton* SpeedButton8;
    ora::TFDPhysOracleDriverLink FDPhysOracleDriverLink1;
    widgets::TPanel* Panel5;
    widgets::TPanel* Panel3;
    viewer::TImage* Image2;
    widgets::TPanel* Panel2;
    viewer::TImage* Image1;
    widgets::TPanel* Panel6;
    widgets::TSpeedButton* SpeedButton9;
    QLineEdit* Edit_Files_PDF;
    QLineEdit* Edit_TS_NO_2;
    widgets::TSpeedButton* SpeedButton10;
    widgets::TSpeedButton* SpeedButton11;
    widgets::TSpeedButton* SpeedButton12;

public slots:
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void SpeedButton4Click();
    void SpeedButton5Click();
    void SpeedButton6Click();
    void SpeedButton7Click();
    void SpeedButton8Click();
    void SpeedButton10Click();
    void SpeedButton11Click();
    void SpeedButton12Click();

private:
    // The controls, one function per container, then docking and the Tab order.
    void createControls(const app::Settings& settings);
    void createConnectionParams(const app::Settings& settings); // GroupBox1
    void createImagePanel();                                    // Panel1
    void createConnectPanel();                                  // Panel4
    void createViewers();                                       // Panel5, Panel2, Panel3
    void createPdfPanel();                                      // Panel6
    void dockContainers();
    void wireClicks();

    QString browser_;
};
