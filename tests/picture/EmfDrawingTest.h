// Enhanced-metafile drawing tests: pens, hatches, bitmaps, blends and
// gradients; see EmfDrawingTest.cpp.
#pragma once

#include <QObject>

// Gives Qt Test its cases as private slots; a slot ending in _data supplies the rows over which
// the slot of the same name without that suffix is run.
class EmfDrawingTest : public QObject {
    Q_OBJECT
private slots:
    void records_draw_data();
    void records_draw();
    void thin_grey_pen_stays_one_grey_pixel();
    void hatch_diagonals_fall_and_rise_as_documented_data();
    void hatch_diagonals_fall_and_rise_as_documented();
    void brush_origin_moves_the_hatch();
    void flood_fill_hatches_as_a_fill_does();
    void only_halftone_stretching_blends_pixels_data();
    void only_halftone_stretching_blends_pixels();
};
