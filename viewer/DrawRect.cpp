// The painting rule of the picture viewer.
#include "viewer/DrawRect.h"

namespace viewer {

QRect drawRect(QSize picture, QSize viewer, bool proportional) {
    int w = picture.width(), h = picture.height();
    const int cw = viewer.width(), ch = viewer.height();
    if (proportional && (w > cw || h > ch)) {
        if (w > 0 && h > 0) {
            const double a = double(w) / h;
            if (w > h) {
                w = cw;
                h = int(cw / a);
                if (h > ch) {
                    h = ch;
                    w = int(ch * a);
                }
            } else {
                h = ch;
                w = int(ch * a);
                if (w > cw) {
                    w = cw;
                    h = int(cw / a);
                }
            }
        } else {
            w = cw;
            h = ch;
        }
    }
    return QRect(0, 0, w, h);
}

} // namespace viewer
