// Fuzz target for stored pictures, shown the way the program shows them: the
// bytes go through the one loading entry point into a 105x105 viewer at
// natural size, and the picture is copied into a docked, proportional viewer
// on a 400x300 panel that shrinks it; both are painted. A clear error (the
// library's typed exception) is a pass; anything else escaping, a sanitizer
// report or a time-out is a finding.
#include "picture/LoadPicture.h"
#include "rtl/Exception.h"
#include "viewer/TImage.h"

#include <QApplication>
#include <QFrame>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

struct Viewers {
    Viewers() {
        image1.resize(105, 105);
        panel3.resize(400, 300);
        image2.setDocked(true);
        image2.setProportional(true);
    }
    QFrame panel3;
    viewer::TImage image1;
    viewer::TImage image2{&panel3};
};

Viewers& viewers() {
    static int argc = 1;
    static char arg0[] = "fuzz_picture";
    static char* argv[] = {arg0, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Both live until the process ends and are never destroyed: a static
    // QApplication would be torn down after Qt's own global state, and
    // crash every exit.
    static QApplication* application = new QApplication(argc, argv);
    static Viewers* shown = new Viewers;
    (void)application;
    return *shown;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Viewers& v = viewers();
    try {
        v.image1.setPicture(picture::loadPicture(reinterpret_cast<const std::byte*>(data), size));
    } catch (const rtl::Exception&) {
        return 0;
    }
    (void)v.image1.grab();
    v.image2.setPicture(picture::TPicture(v.image1.picture()));
    (void)v.panel3.grab();
    v.image1.clearPicture();
    v.image2.clearPicture();
    return 0;
}
