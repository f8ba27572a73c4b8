// The image workflow: preparing the second viewer, choosing a file, showing
// a fetched picture in the first viewer and copying it to the second.
#pragma once

class QLineEdit;
class QWidget;

namespace fd {
class TField;
}
namespace viewer {
class TImage;
}
namespace widgets {
class TOpenDialog;
}

namespace workflows {

// Docks `image` to fill its parent and switches proportional scaling on;
// doing it again changes nothing.
void dockForScaling(viewer::TImage& image);

// The choose-file action: shows the dialog and, unless the user cancels,
// writes the chosen full path into `target`.
void chooseFile(widgets::TOpenDialog& dialog, QWidget* parent, QLineEdit& target);

// Decodes the BLOB field into a new picture and only then replaces the
// viewer's picture; on any failure the viewer keeps its picture.
void showPicture(const fd::TField& tsblob, viewer::TImage& image);

// Gives `to` an independent copy of `from`'s picture, of the same kind; an
// empty `from` empties `to`.
void copyPicture(const viewer::TImage& from, viewer::TImage& to);

} // namespace workflows
