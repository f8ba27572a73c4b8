/*
 * Joins the dialog, field, decoder and viewers in small steps that keep no state of their own.
 */
#include "workflows/ImageWorkflow.h"

#include "dataaccess/TField.h"
#include "picture/LoadPicture.h"
#include "viewer/TImage.h"
#include "widgets/TOpenDialog.h"

#include <QLineEdit>

namespace workflows {

void dockForScaling(viewer::TImage& image) {
    image.setDocked(true);
    image.setProportional(true);
}

void chooseFile(widgets::TOpenDialog& dialog, QWidget* parent, QLineEdit& target) {
    // On a cancel the target keeps its text; the path offered is the dialog's own last one, not
    // what the target holds.
    if (dialog.execute(parent))
        target.setText(dialog.fileName());
}

void showPicture(const fd::TField& tsblob, viewer::TImage& image) {
    const rtl::Bytes& bytes = tsblob.asBytes();
    // Decoding runs before setPicture is entered, so an exception there never reaches the viewer.
    image.setPicture(picture::loadPicture(bytes.data(), bytes.size()));
}

void copyPicture(const viewer::TImage& from, viewer::TImage& to) {
    to.setPicture(picture::TPicture(from.picture()));
}

} // namespace workflows
