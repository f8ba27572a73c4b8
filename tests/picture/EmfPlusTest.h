// EMF+ playback tests; see EmfPlusTest.cpp.
#pragma once

#include <QObject>

class EmfPlusTest : public QObject {
    Q_OBJECT
private slots:
    void arcs_go_clockwise_by_true_angles_data();
    void arcs_go_clockwise_by_true_angles();
    void page_units_and_lengths_data();
    void page_units_and_lengths();
    void clips_combine_by_mode_data();
    void clips_combine_by_mode();
    void gdi_paths_and_parallelograms();
    void custom_caps_turn_with_the_line_and_cut_it_data();
    void custom_caps_turn_with_the_line_and_cut_it();
    void plus_only_records_draw_data();
    void plus_only_records_draw();
    void pixel_offset_mode_places_thin_lines_data();
    void pixel_offset_mode_places_thin_lines();
    void metafile_images_spend_the_outer_budget();
    void text_draws_where_its_layout_says();
    void dual_file_draws_from_its_emf_records();
    void emf_records_draw_only_after_get_dc();
    void undrawable_plus_only_file_fails_with_the_metafile_message_data();
    void undrawable_plus_only_file_fails_with_the_metafile_message();
};
