// Resident memory growth over many clicks whose handler fails, side by side
// with as many clicks whose handler succeeds, each through the main window's
// mouse path on the stand-in database. A failing click must cost no more
// than a succeeding one: an error that unwound through Qt's code would leak
// there on every click.
//
//   bench_clicks [--clicks 50000]
#include "app/TForm1.h"
#include "standin/accounts/Admin.h"
#include "widgets/MessageBoxes.h"
#include "widgets/TApplication.h"
#include "widgets/TSpeedButton.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr const char* password = "bench-pw";

struct Scenario {
    const char* name;
    const char* outcome;
    // Prepares the window; returns the button to click.
    std::function<widgets::TSpeedButton*(TForm1&)> prepare;
    // The box each click shows (error box or message); none for a silent click.
    bool showsError;
};

// The resident set in KiB, from /proc/self/status.
long residentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

struct Figures {
    long beforeKiB = 0;
    long afterKiB = 0;
    long errorBoxes = 0;
    long messages = 0;
};

// Warms up with a tenth of the clicks, then measures the resident set before
// and after `clicks` more.
Figures run(const Scenario& scenario, long clicks) {
    int argc = 1;
    char arg0[] = "bench_clicks";
    char* argv[] = {arg0, nullptr};
    widgets::TApplication application(argc, argv);
    // A database and a current folder of this run's own.
    QTemporaryDir home, work;
    qputenv("SELVANE_STANDIN_HOME", QFile::encodeName(home.path()));
    if (!home.isValid() || !work.isValid() || ::chdir(QFile::encodeName(work.path())) != 0)
        std::_Exit(1);
    standin::accounts::createService(home.path().toStdString(), "xe");
    standin::accounts::addAccount(home.path().toStdString(), "xe", "system", password);
    Figures figures;
    widgets::setBoxPresenter([&](const widgets::ShownBox& box) {
        ++(box.kind == widgets::ShownBox::Kind::Error ? figures.errorBoxes : figures.messages);
    });
    app::Settings settings;
    settings.password = password;
    settings.vendorLib = SELVANE_STANDIN_LIBRARY;
    TForm1 form(settings);
    form.show();
    form.SpeedButton1Click();
    form.SpeedButton2Click();
    form.Edit_TS_NO_2->setText("101");
    std::ofstream("input.bin") << "stored once";
    form.Edit_Files_PDF->setText("input.bin");
    form.SpeedButton10Click(); // a row for the duplicate key
    widgets::TSpeedButton* button = scenario.prepare(form);

    const auto clickMany = [&](long count) {
        for (long i = 0; i < count; ++i) {
            QTest::mouseClick(button, Qt::LeftButton);
            if (i % 256 == 0)
                QCoreApplication::processEvents(); // the wait cursor's timer
        }
        QCoreApplication::processEvents();
    };
    clickMany(clicks / 10);
    figures.errorBoxes = figures.messages = 0;
    figures.beforeKiB = residentKiB();
    clickMany(clicks);
    figures.afterKiB = residentKiB();
    return figures;
}

// Runs the scenario in a child process of its own, so that no scenario's
// heap serves another's.
bool runInChild(const Scenario& scenario, long clicks, Figures& figures) {
    int fds[2];
    if (::pipe(fds) != 0)
        return false;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        Figures f = run(scenario, clicks);
        const bool written = ::write(fds[1], &f, sizeof f) == ssize_t(sizeof f);
        std::_Exit(written ? 0 : 1);
    }
    ::close(fds[1]);
    const bool read =
        pid > 0 && ::read(fds[0], &figures, sizeof figures) == ssize_t(sizeof figures);
    ::close(fds[0]);
    int status = 0;
    if (pid > 0)
        ::waitpid(pid, &status, 0);
    return read && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

int main(int argc, char** argv) {
    long clicks = 50000;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--clicks") == 0)
            clicks = std::strtol(argv[i + 1], nullptr, 10);
    if (clicks <= 0) {
        std::fprintf(stderr, "usage: bench_clicks [--clicks N]\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");

    const Scenario scenarios[] = {
        {"Store, missing file", "fails",
         [](TForm1& form) {
             form.Edit_TS_NO->setText("1");
             form.Edit_Files->setText("/nonexistent/picture.png");
             return form.SpeedButton6;
         },
         true},
        {"Image1 -> Image2", "succeeds", [](TForm1& form) { return form.SpeedButton8; }, false},
        {"Store, duplicate key", "fails",
         [](TForm1& form) {
             form.Edit_TS_NO_2->setText("101");
             return form.SpeedButton10;
         },
         true},
        {"Fetch, key with no row", "succeeds",
         [](TForm1& form) {
             form.Edit_TS_NO_2->setText("102");
             return form.SpeedButton11;
         },
         false},
    };

    std::printf("RSS growth over %ld clicks (after %ld warm-up clicks), one process per row\n\n",
                clicks, clicks / 10);
    std::printf("%-24s %-9s %12s %12s %12s %10s\n", "click", "handler", "RSS before", "RSS after",
                "growth KiB", "boxes");
    bool ok = true;
    long failingGrowth = 0, succeedingGrowth = 0;
    for (const Scenario& scenario : scenarios) {
        Figures f;
        const bool ran = runInChild(scenario, clicks, f);
        const long expectedBoxes = scenario.showsError ? clicks : 0;
        const bool right = ran && f.errorBoxes == expectedBoxes && f.messages == 0;
        ok = ok && right;
        const long growth = f.afterKiB - f.beforeKiB;
        std::printf("%-24s %-9s %12ld %12ld %12ld %10ld%s\n", scenario.name, scenario.outcome,
                    f.beforeKiB, f.afterKiB, growth, f.errorBoxes + f.messages,
                    right ? "" : "  FAILED (unexpected boxes or the run broke)");
        long& worst = scenario.showsError ? failingGrowth : succeedingGrowth;
        worst = std::max(worst, growth);
    }
    const long difference = failingGrowth - succeedingGrowth;
    std::printf("\nlargest growth: failing %ld KiB, succeeding %ld KiB; difference %ld KiB "
                "(limit 1024): %s\n",
                failingGrowth, succeedingGrowth, difference,
                ok && difference <= 1024 ? "ok" : "OVER");
    return ok && difference <= 1024 ? 0 : 1;
}
