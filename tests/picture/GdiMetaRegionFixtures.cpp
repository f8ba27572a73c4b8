// The meta region fixture (gdi-meta-region.emf).
#include "FixtureProbes.h"
#include "GdiFixtures.h"

namespace fixtures {

namespace {

QByteArray words(std::initializer_list<qint64> v) {
    return EmfBuilder::words(v);
}

QByteArray emfRegion(const QRect& r) {
    const QByteArray data = words({32, 1, 1, 16, r.left(), r.top(), r.right() + 1, r.bottom() + 1,
                                   r.left(), r.top(), r.right() + 1, r.bottom() + 1});
    return words({data.size(), 5}) + data; // RGN_COPY
}

} // namespace

// The meta region: the clip of the left part fixed by SetMetaRgn bounds
// every clip region set after it, a reset clip region leaves it, and
// RestoreDC takes it away.
bool metaRegionFixtures(const QDir& dir) {
    EmfBuilder b = emf400x300();
    Probes p;
    auto fill = [&b](quint32 ref, const QRect& r) {
        b.record(emr::CreateBrushIndirect, {1, 0, ref, 0})
            .record(emr::SelectObject, {1})
            .record(emr::Rectangle, {r.left(), r.top(), r.right() + 1, r.bottom() + 1})
            .record(emr::SelectObject, {emr::blackBrush})
            .record(emr::DeleteObject, {1});
    };
    b.record(emr::SelectObject, {emr::nullPen})
        .record(emr::SaveDc, {})
        .record(emr::IntersectClipRect, {20, 20, 220, 220})
        .record(emr::SetMetaRgn, {})
        .record(emr::ExtSelectClipRgn, emfRegion(QRect(120, 100, 260, 180)));
    fill(0xFF0000, QRect(0, 0, 400, 300));
    p.mean({130, 110, 80, 60}, QColor(0, 0, 255), "the clip region within the meta region");
    p.blank({240, 110, 120, 60}, "the clip region outside the meta region");
    p.blank({30, 110, 80, 60}, "the meta region outside the clip region");
    b.record(emr::ExtSelectClipRgn, {0, 5}); // the clip region reset
    fill(0x008000, QRect(0, 30, 400, 40));
    p.mean({30, 35, 180, 30}, QColor(0, 128, 0), "a reset clip region: the meta region clips");
    p.blank({240, 35, 140, 30}, "a reset clip region: nothing past the meta region");
    b.record(emr::RestoreDc, {-1});
    fill(0x0000FF, QRect(0, 240, 400, 40));
    p.mean({20, 245, 360, 30}, QColor(255, 0, 0), "restored: no meta region");
    return writeFixture(dir, QStringLiteral("gdi-meta-region"), b.bytes(), p);
}

} // namespace fixtures
