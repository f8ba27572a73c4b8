// Placeable-metafile playback tests; see WmfTest.cpp.
#pragma once

#include <QObject>

class WmfTest : public QObject {
    Q_OBJECT
private slots:
    void wmf_is_kept_as_records_and_drawn_at_any_size();
    void flood_fill_reaches_into_a_part();
    void wmf_records_draw_data();
    void wmf_records_draw();
    void text_follows_font_alignment_and_colour_data();
    void text_follows_font_alignment_and_colour();
    void damaged_wmf_fails_with_the_metafile_message_data();
    void damaged_wmf_fails_with_the_metafile_message();
    void hostile_wmf_loads_and_draws_data();
    void hostile_wmf_loads_and_draws();
};
