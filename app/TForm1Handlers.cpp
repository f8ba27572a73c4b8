// The eleven click handlers. Each passes its own controls to the subsystem
// that does the work; an error that escapes one ends it and reaches the
// standard error box through the wrapper the handler is connected with.
#include "app/TForm1.h"

#include "db/Connect.h"
#include "db/StoreFetch.h"
#include "db/TestTable.h"
#include "viewer/TImage.h"
#include "widgets/TLabeledEdit.h"
#include "widgets/TSpeedButton.h"
#include "workflows/ImageWorkflow.h"
#include "workflows/PdfWorkflow.h"

#include <QLabel>

void TForm1::SpeedButton1Click() {
    db::connect({*LabeledEdit1, *LabeledEdit2, *LabeledEdit3, *LabeledEdit4, *LabeledEdit5,
                 *LabeledEdit6, *LabeledEdit7},
                FDConnection1, FDPhysOracleDriverLink1, *Label1);
}

void TForm1::SpeedButton2Click() {
    db::createTable(FDConnection1, FDQuery1);
}

void TForm1::SpeedButton3Click() {
    db::dropTable(FDConnection1, FDQuery1);
}

void TForm1::SpeedButton4Click() {
    workflows::dockForScaling(*Image2);
}

void TForm1::SpeedButton5Click() {
    // Shared by both panels: the PDF panel's button fills the PDF path box.
    QLineEdit* target = sender() == SpeedButton9 ? Edit_Files_PDF : Edit_Files;
    workflows::chooseFile(OpenDialog1, this, *target);
}

void TForm1::SpeedButton6Click() {
    db::store(FDQuery1, *Edit_TS_NO, *Edit_Files);
}

void TForm1::SpeedButton7Click() {
    db::fetch(FDQuery1, *Edit_TS_NO,
              [this](const fd::TField& tsblob) { workflows::showPicture(tsblob, *Image1); });
}

void TForm1::SpeedButton8Click() {
    workflows::copyPicture(*Image1, *Image2);
}

void TForm1::SpeedButton10Click() {
    db::store(FDQuery1, *Edit_TS_NO_2, *Edit_Files_PDF);
}

void TForm1::SpeedButton11Click() {
    // The PDF only goes to a file: it streams there instead of being held whole.
    db::fetch(FDQuery1, *Edit_TS_NO_2, &workflows::saveToOutput, db::BlobRead::OnDemand);
}

void TForm1::SpeedButton12Click() {
    workflows::launchBrowser(browser_);
}
