// The GIF decoder's own LZW expansion against giflib's; see GifLzwTest.cpp.
#pragma once

#include <QObject>

class GifLzwTest : public QObject {
    Q_OBJECT
private slots:
    void lines_match_giflib_data();
    void lines_match_giflib();
    void code_not_yet_in_the_table_is_a_defect();
};
