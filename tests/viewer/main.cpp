// The painting rule and the picture viewer widget: docking, proportional
// re-layout, painting only inside the drawn rectangle, and pictures that stay
// put when a load fails.
#include "EmfBuilder.h"
#include "picture/LoadPicture.h"
#include "rtl/Exception.h"
#include "viewer/DrawRect.h"
#include "viewer/TImage.h"

#include <QFrame>
#include <QTest>

using viewer::TImage;

namespace {

picture::TPicture solid(int w, int h, QRgb colour, picture::Kind kind = picture::Kind::Bitmap) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return picture::TPicture(kind, image);
}

// A panel painted one plain colour, as the viewer's parent.
std::unique_ptr<QFrame> panel(QSize size, QColor colour) {
    auto frame = std::make_unique<QFrame>();
    frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
    frame->setLineWidth(1);
    QPalette palette = frame->palette();
    palette.setColor(QPalette::Window, colour);
    frame->setPalette(palette);
    frame->setAutoFillBackground(true);
    frame->resize(size);
    return frame;
}

const QRgb panelColour = qRgb(200, 200, 200);

} // namespace

class ViewerTest : public QObject {
    Q_OBJECT
private slots:
    void drawRect_follows_the_painting_rule_data();
    void drawRect_follows_the_painting_rule();
    void docked_viewer_follows_parent_resize();
    void proportional_switch_relays_out_at_once();
    void painting_leaves_area_outside_picture_untouched();
    void png_alpha_shows_the_panel_through();
    void frame_on_larger_canvas_paints_background_around_it();
    void failed_load_keeps_previous_picture();
    void copied_picture_is_independent_of_the_source_viewer();
    void metafile_is_played_at_the_drawn_size();
};

void ViewerTest::drawRect_follows_the_painting_rule_data() {
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("viewer");
    QTest::addColumn<bool>("proportional");
    QTest::addColumn<QSize>("drawn");
    const QSize box(105, 105);
    QTest::newRow("smaller keeps size") << QSize(50, 20) << box << true << QSize(50, 20);
    QTest::newRow("equal keeps size") << QSize(105, 105) << box << true << QSize(105, 105);
    QTest::newRow("larger without switch keeps size")
        << QSize(800, 600) << box << false << QSize(800, 600);
    QTest::newRow("wide shrinks to width") << QSize(800, 600) << box << true << QSize(105, 78);
    QTest::newRow("tall shrinks to height") << QSize(600, 800) << box << true << QSize(78, 105);
    QTest::newRow("square larger fills") << QSize(300, 300) << box << true << QSize(105, 105);
    QTest::newRow("only width larger") << QSize(210, 50) << box << true << QSize(105, 25);
    QTest::newRow("only height larger") << QSize(30, 315) << box << true << QSize(10, 105);
    // Wide picture in a flat viewer: width first, then height limits.
    QTest::newRow("wide in flat viewer")
        << QSize(400, 300) << QSize(271, 100) << true << QSize(133, 100);
    // Tall picture in a narrow viewer: height first, then width limits.
    QTest::newRow("tall in narrow viewer")
        << QSize(300, 400) << QSize(60, 200) << true << QSize(60, 80);
    QTest::newRow("truncates, never rounds")
        << QSize(1000, 3) << QSize(100, 100) << true << QSize(100, 0);
    QTest::newRow("zero height stretches") << QSize(200, 0) << box << true << QSize(105, 105);
    QTest::newRow("negative width stretches") << QSize(-1, 300) << box << true << QSize(105, 105);
    QTest::newRow("zero size fits, kept") << QSize(0, 0) << box << true << QSize(0, 0);
}

void ViewerTest::drawRect_follows_the_painting_rule() {
    QFETCH(QSize, picture);
    QFETCH(QSize, viewer);
    QFETCH(bool, proportional);
    QFETCH(QSize, drawn);
    QCOMPARE(viewer::drawRect(picture, viewer, proportional), QRect(QPoint(0, 0), drawn));
}

void ViewerTest::docked_viewer_follows_parent_resize() {
    auto parent = panel({271, 158}, panelColour);
    auto* image = new TImage(parent.get());
    image->setGeometry(72, 40, 105, 105);
    parent->show();
    image->setDocked(true);
    QCOMPARE(image->geometry(), parent->contentsRect());
    parent->resize(400, 300);
    QTRY_COMPARE(image->geometry(), parent->contentsRect());
    QCOMPARE(image->size(), QSize(398, 298));
    image->setDocked(false);
    parent->resize(200, 100);
    QTRY_COMPARE(parent->size(), QSize(200, 100));
    QCOMPARE(image->size(), QSize(398, 298));
}

void ViewerTest::proportional_switch_relays_out_at_once() {
    auto parent = panel({271, 158}, panelColour);
    auto* image = new TImage(parent.get());
    image->setGeometry(72, 40, 105, 105);
    image->setPicture(solid(800, 400, qRgb(0, 0, 255)));
    parent->show();
    QCOMPARE(image->pictureRect(), QRect(0, 0, 800, 400));
    image->setDocked(true);
    image->setProportional(true);
    QCOMPARE(image->pictureRect(), QRect(0, 0, 269, 134));
    const QImage shot = parent->grab().toImage();
    QCOMPARE(shot.pixel(1 + 268, 1 + 133), qRgb(0, 0, 255)); // last drawn pixel
    QCOMPARE(shot.pixel(1 + 100, 1 + 135), panelColour);     // just below the picture
}

void ViewerTest::painting_leaves_area_outside_picture_untouched() {
    auto parent = panel({261, 158}, panelColour);
    auto* image = new TImage(parent.get());
    image->setGeometry(70, 40, 105, 105);
    image->setPicture(solid(20, 10, qRgb(255, 0, 0)));
    parent->show();
    const QImage shot = parent->grab().toImage();
    QCOMPARE(shot.pixel(70, 40), qRgb(255, 0, 0));
    QCOMPARE(shot.pixel(89, 49), qRgb(255, 0, 0));
    QCOMPARE(shot.pixel(90, 40), panelColour);   // right of the picture, inside the viewer
    QCOMPARE(shot.pixel(70, 50), panelColour);   // below it
    QCOMPARE(shot.pixel(174, 144), panelColour); // the viewer's far corner
    // A picture larger than the viewer is clipped to it.
    image->setPicture(solid(300, 300, qRgb(0, 255, 0)));
    const QImage clipped = parent->grab().toImage();
    QCOMPARE(clipped.pixel(174, 144), qRgb(0, 255, 0));
    QCOMPARE(clipped.pixel(175, 144), panelColour);
    QCOMPARE(clipped.pixel(174, 145), panelColour);
}

void ViewerTest::png_alpha_shows_the_panel_through() {
    auto parent = panel({100, 100}, panelColour);
    auto* image = new TImage(parent.get());
    image->setGeometry(10, 10, 50, 50);
    QImage pixels(4, 4, QImage::Format_ARGB32);
    pixels.fill(Qt::transparent);
    pixels.setPixel(1, 1, qRgb(0, 0, 0));
    image->setPicture(picture::TPicture(picture::Kind::Png, pixels));
    parent->show();
    const QImage shot = parent->grab().toImage();
    QCOMPARE(shot.pixel(10, 10), panelColour);
    QCOMPARE(shot.pixel(11, 11), qRgb(0, 0, 0));
}

// A 10x10 frame at (20, 10) of a 200x100 canvas (a GIF frame on its screen):
// natural size in a 105x105 viewer, then shrunk by half when docked.
void ViewerTest::frame_on_larger_canvas_paints_background_around_it() {
    auto parent = panel({102, 102}, panelColour);
    auto* image = new TImage(parent.get());
    image->setGeometry(1, 1, 100, 100);
    QImage frame(10, 10, QImage::Format_RGB32);
    frame.fill(qRgb(255, 0, 0));
    const QRgb background = qRgb(0, 0, 255);
    image->setPicture(
        picture::TPicture(picture::Kind::Gif, QSize(200, 100), background, frame, QPoint(20, 10)));
    parent->show();
    QImage shot = parent->grab().toImage();
    QCOMPARE(shot.pixel(1 + 19, 1 + 10), background);
    QCOMPARE(shot.pixel(1 + 20, 1 + 10), qRgb(255, 0, 0));
    QCOMPARE(shot.pixel(1 + 29, 1 + 19), qRgb(255, 0, 0));
    QCOMPARE(shot.pixel(1 + 30, 1 + 19), background);
    QCOMPARE(shot.pixel(1 + 99, 1 + 99), background); // clipped to the viewer

    image->setDocked(true);
    image->setProportional(true);
    QCOMPARE(image->pictureRect(), QRect(0, 0, 100, 50));
    shot = parent->grab().toImage();
    QCOMPARE(shot.pixel(1 + 12, 1 + 7), qRgb(255, 0, 0)); // the frame, now 5x5 at (10, 5)
    QCOMPARE(shot.pixel(1 + 8, 1 + 7), background);
    QCOMPARE(shot.pixel(1 + 99, 1 + 49), background);
    QCOMPARE(shot.pixel(1 + 50, 1 + 50), panelColour); // below the shrunk picture
}

void ViewerTest::failed_load_keeps_previous_picture() {
    TImage image;
    image.setPicture(solid(8, 8, qRgb(1, 2, 3)));
    const QByteArray pdf("%PDF-1.4\n");
    try {
        image.setPicture(picture::loadPicture(reinterpret_cast<const std::byte*>(pdf.data()),
                                              std::size_t(pdf.size())));
        QFAIL("no error");
    } catch (const rtl::EInvalidGraphic&) {
    }
    QCOMPARE(image.picture().size(), QSize(8, 8));
    QCOMPARE(image.picture().image().pixel(0, 0), qRgb(1, 2, 3));
}

void ViewerTest::copied_picture_is_independent_of_the_source_viewer() {
    TImage first, second;
    first.setPicture(solid(8, 8, qRgb(9, 9, 9), picture::Kind::Gif));
    second.setPicture(first.picture());
    first.setPicture(solid(3, 3, qRgb(7, 7, 7)));
    QCOMPARE(second.picture().kind(), picture::Kind::Gif);
    QCOMPARE(second.picture().size(), QSize(8, 8));
    first.clearPicture();
    QCOMPARE(first.picture().kind(), picture::Kind::None);
    QCOMPARE(second.picture().image().pixel(7, 7), qRgb(9, 9, 9));
}

// Natural size clipped to the viewer, then shrunk into the docked viewer: the
// picture is played at each size, so a 3 m frame shows its corner at once.
void ViewerTest::metafile_is_played_at_the_drawn_size() {
    using namespace fixtures;
    EmfBuilder b(QRect(0, 0, 300000, 150000), {1000, 1000}, {100, 100});
    b.record(emr::CreateBrushIndirect, {1, 0, 0x0000FF, 0})
        .record(emr::SelectObject, {1})
        .record(emr::SelectObject, {emr::nullPen})
        .record(emr::Rectangle, {0, 0, 15000, 15000}); // the left half
    const QByteArray bytes = b.bytes();
    const auto picture = picture::loadPicture(reinterpret_cast<const std::byte*>(bytes.data()),
                                              std::size_t(bytes.size()));
    auto parent = panel({271, 158}, panelColour);
    auto* image = new TImage(parent.get());
    image->setGeometry(72, 40, 105, 105);
    image->setPicture(picture);
    parent->show();
    QCOMPARE(image->pictureRect().size(), QSize(11339, 5669));
    QCOMPARE(parent->grab().toImage().pixel(72 + 104, 40 + 104), qRgb(255, 0, 0));
    image->setDocked(true);
    image->setProportional(true);
    QCOMPARE(image->pictureRect(), QRect(0, 0, 269, 134));
    const QImage shot = parent->grab().toImage();
    QCOMPARE(shot.pixel(1 + 100, 1 + 100), qRgb(255, 0, 0));
    QCOMPARE(shot.pixel(1 + 200, 1 + 100), panelColour); // the transparent right half
}

QTEST_MAIN(ViewerTest)
#include "main.moc"
