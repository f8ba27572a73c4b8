// Metafile playback tests; see MetafileTest.cpp.
#pragma once

#include <QObject>

class MetafileTest : public QObject {
    Q_OBJECT
    void addStateClippingAndBitmapRows();
private slots:
    void logical_to_device_follows_the_map_mode_data();
    void logical_to_device_follows_the_map_mode();
    void object_slots_are_taken_lowest_first_within_the_handle_count();
    void restore_returns_to_a_saved_state();
    void emf_is_kept_as_records_and_copies_share_them();
    void huge_frame_renders_only_the_visible_part();
    void emf_records_draw_data();
    void emf_records_draw();
    void text_follows_alignment_colour_and_escapement();
    void text_width_and_turned_runs_from_the_current_position();
    void right_to_left_text_keeps_its_glyphs_at_the_mirrored_place();
    void small_text_out_draws_as_ext_text_out();
    void symbol_font_codes_stand_for_unicode_characters_data();
    void symbol_font_codes_stand_for_unicode_characters();
    void symbol_font_text_draws_its_glyphs_data();
    void symbol_font_text_draws_its_glyphs();
    void damaged_emf_fails_with_the_metafile_message_data();
    void damaged_emf_fails_with_the_metafile_message();
    void hostile_emf_loads_and_draws_data();
    void hostile_emf_loads_and_draws();
    void polyline_keeps_its_runs_within_a_rectangle_data();
    void polyline_keeps_its_runs_within_a_rectangle();
    void polygon_clipped_to_a_rectangle_keeps_what_lies_inside();
};
