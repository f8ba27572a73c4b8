// The EMF+ fixtures of shapes: shapes, transforms, the save stack, clipping
// and brushes in EMF+ records only, and a dual picture whose EMF records
// draw the same as its EMF+ records.
#include "EmfPlusBuilder.h"
#include "EmfPlusFixtures.h"
#include "FixtureProbes.h"

namespace fixtures {

namespace {

QByteArray words(std::initializer_list<qint64> v) {
    return EmfBuilder::words(v);
}

void fill(EmfPlusBuilder& b, quint8 brush, QRectF r) {
    b.plus(emfplus::FillRects, 0, words({brush, 1}) + EmfPlusBuilder::rect(r));
}

// Shapes, transforms, the save stack, clipping and brushes in EMF+ records
// only.
bool shapes(const QDir& dir) {
    EmfPlusBuilder b(QSize(336, 240));
    Probes p;
    const QColor navy(0, 0, 128), orange(255, 140, 0), teal(0, 128, 128);
    b.plus(emfplus::SetPageTransform, 2, EmfBuilder::floats({1}));
    b.plus(emfplus::SetAntiAliasMode, 0x0100, {});
    b.object(0, emfplus::BrushObject, EmfPlusBuilder::solidBrush(orange));
    b.object(1, emfplus::PenObject, EmfPlusBuilder::pen(3, navy));
    b.object(2, emfplus::BrushObject, EmfPlusBuilder::hatchBrush(5, navy, QColor(255, 255, 200)));
    b.object(3, emfplus::BrushObject,
             EmfPlusBuilder::linearBrush({120, 0, 100, 10}, QColor(255, 0, 0), QColor(0, 0, 255)));
    // A filled and outlined rectangle.
    fill(b, 0, {20, 20, 90, 60});
    b.plus(emfplus::DrawRects, 1, words({1}) + EmfPlusBuilder::rect({20, 20, 90, 60}));
    p.mean({50, 40, 20, 20}, orange, "filled rectangle");
    // An ellipse and a pie under a translated world.
    b.plus(emfplus::Save, 0, words({1}));
    b.plus(emfplus::TranslateWorldTransform, 0, EmfBuilder::floats({130, 20}));
    b.plus(emfplus::FillEllipse, emfplus::colourBrush,
           EmfPlusBuilder::argb(teal) + EmfPlusBuilder::rect({0, 0, 80, 60}));
    b.plus(emfplus::FillPie, emfplus::colourBrush,
           EmfPlusBuilder::argb(QColor(200, 0, 120)) + EmfBuilder::floats({0, 90}) +
               EmfPlusBuilder::rect({100, 0, 60, 60}));
    b.plus(emfplus::Restore, 0, words({1}));
    p.mean({160, 40, 20, 20}, teal, "translated ellipse");
    p.mean({262, 58, 10, 10}, QColor(200, 0, 120), "pie's lower right quarter");
    p.blank({238, 24, 16, 12}, "pie's upper half left empty");
    // A hatched square, a gradient band, a rotated rectangle and a path.
    fill(b, 2, {20, 100, 80, 80});
    p.ink({30, 110, 60, 60}, "diagonal cross hatch");
    fill(b, 3, {120, 100, 100, 30});
    p.mean({122, 110, 6, 10}, QColor(250, 0, 5), "gradient starts red");
    p.mean({212, 110, 6, 10}, QColor(10, 0, 245), "gradient ends blue");
    b.plus(emfplus::Save, 0, words({2}));
    b.plus(emfplus::TranslateWorldTransform, 0, EmfBuilder::floats({280, 110}));
    b.plus(emfplus::RotateWorldTransform, 0, EmfBuilder::floats({45}));
    b.plus(emfplus::FillRects, emfplus::colourBrush,
           EmfPlusBuilder::argb(navy) + words({1}) + EmfPlusBuilder::rect({-20, -20, 40, 40}));
    b.plus(emfplus::Restore, 0, words({2}));
    p.mean({276, 106, 8, 8}, navy, "turned square's middle");
    p.mean({278, 88, 4, 4}, navy, "near the turned square's top corner");
    p.blank({254, 84, 6, 6}, "outside the turned square");
    b.object(4, emfplus::PathObject,
             EmfPlusBuilder::path({{130, 150}, {170, 150}, {210, 230}, {150, 230}, {130, 190}},
                                  {0, 1, 3, 3, 0x83}));
    b.plus(emfplus::FillPath, emfplus::colourBrush | 4, EmfPlusBuilder::argb(QColor(0, 150, 0)));
    b.plus(emfplus::DrawPath, 4, words({1}));
    p.mean({140, 160, 10, 10}, QColor(0, 150, 0), "filled path");
    // Lines clipped to a rectangle.
    b.plus(emfplus::SetClipRect, 0, EmfPlusBuilder::rect({230, 150, 80, 80}));
    for (int i = 0; i < 6; ++i)
        b.plus(emfplus::DrawLines, 1,
               words({2}) + EmfPlusBuilder::points({{220, 150.0 + 15 * i}, {330, 150.0 + 15 * i}}));
    b.plus(emfplus::ResetClip, 0, {});
    // The rows the 3-pixel line at y 165 covers whole.
    p.mean({260, 164, 20, 2}, navy, "a line inside the clip");
    p.blank({312, 145, 20, 50}, "lines cut by the clip");
    return writeFixture(dir, QStringLiteral("emfplus-shapes"), b.bytes(), p);
}

// A dual picture: the EMF+ records and the EMF records draw the same
// shapes, and a player that reads either shows the same.
bool dual(const QDir& dir) {
    EmfPlusBuilder b(QSize(240, 144), true);
    Probes p;
    b.plus(emfplus::SetPageTransform, 2, EmfBuilder::floats({1}));
    b.plus(emfplus::FillRects, emfplus::colourBrush,
           EmfPlusBuilder::argb(QColor(0, 128, 0)) + words({1}) +
               EmfPlusBuilder::rect({20, 20, 100, 100}));
    b.plus(emfplus::GetDc, 0, {});
    // The same in EMF records: the device has 10 pixels to 2.54 mm, as the
    // picture's 96 dots per inch.
    b.emf(emr::CreateBrushIndirect, {1, 0, 0x008000, 0})
        .emf(emr::SelectObject, {1})
        .emf(emr::SelectObject, {emr::nullPen})
        .emf(emr::Rectangle, {20, 20, 121, 121})
        .emf(emr::SelectObject, {emr::blackBrush})
        .emf(emr::DeleteObject, {1});
    p.mean({40, 40, 60, 60}, QColor(0, 128, 0), "the square both kinds of record draw");
    p.blank({140, 20, 80, 100}, "nothing right of it");
    return writeFixture(dir, QStringLiteral("emfplus-dual"), b.bytes(), p);
}

} // namespace

bool shapeFixtures(const QDir& dir) {
    return shapes(dir) && dual(dir);
}

} // namespace fixtures
