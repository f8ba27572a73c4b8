// Store and fetch of large files through the program's own path (Store and
// Fetch over the run-time loaded driver on the stand-in database), side by
// side with SQLite's C API doing the same work with its default settings, and
// with the floor: a plain read of the same bytes and a durable write of them
// to a new file beside the stand-in's data (store) or beside the output (fetch),
// with one fdatasync, timed in the same run, alternating with ours.
//
// Also times fetch-and-show of a photo-sized JPEG through the image
// workflow's fetch (decode into the viewer and paint).
//
// With --concurrent-mib N, also times a second session's store of 1 MiB made
// while another session stores N MiB.
//
// --profile adds, under each row, the page faults and bytes written of the last
// repetition.
//
// With --round-trip-ms N (and --bandwidth-mbit M), runs instead every action over
// a link that slow (LinkTable.h): round trips and wall time beside the minimum.
//
//   bench_storefetch [--sizes 1,64,512] [--roundtrip-mib 1536 | --roundtrip-bytes N]
//                    [--concurrent-mib 1024] [--dir DIR] [--profile]
//   bench_storefetch --round-trip-ms 50 [--bandwidth-mbit 100] [--sizes 1,4,5] [--dir DIR]
#include "ChildRun.h"
#include "Floor.h"
#include "LinkTable.h"
#include "RawSqlite.h"

#include "dataaccess/TFDConnection.h"
#include "dataaccess/TFDQuery.h"
#include "dataaccess/TField.h"
#include "db/Connect.h"
#include "db/StoreFetch.h"
#include "db/TestTable.h"
#include "oradriver/TFDPhysOracleDriverLink.h"
#include "standin/accounts/Admin.h"
#include "viewer/TImage.h"
#include "widgets/MessageBoxes.h"
#include "workflows/ImageWorkflow.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char* password = "bench-pw";

// The program's controls and components, in a child process.
struct Program {
    int argc = 1;
    char arg0[8] = "bench";
    char* argv[2] = {arg0, nullptr};
    QApplication application{argc, argv};
    QLineEdit server{"localhost"}, database{"xe"}, user{"system"}, pw{password}, charset{"utf8"},
        vendorLib{SELVANE_STANDIN_LIBRARY}, port{"1521"}, key, path;
    QLabel status;
    fd::TFDConnection connection;
    ora::TFDPhysOracleDriverLink link;
    fd::TFDQuery query{connection};

    explicit Program(bool connected = true) {
        widgets::setBoxPresenter([](const widgets::ShownBox&) {});
        if (connected)
            connect();
    }
    void connect() {
        db::connect({server, database, user, pw, charset, vendorLib, port}, connection, link,
                    status);
    }
};

// The stand-in's count of round trips in this process; 0 before it is loaded.
unsigned long standinRoundTrips() {
    void* library = ::dlopen(SELVANE_STANDIN_LIBRARY, RTLD_NOW | RTLD_NOLOAD);
    if (!library)
        return 0;
    auto* count = reinterpret_cast<unsigned long (*)(const void*)>(
        ::dlsym(library, "SelvaneStandin_RoundTrips"));
    const unsigned long trips = count ? count(nullptr) : 0;
    ::dlclose(library);
    return trips;
}

std::unique_ptr<Program> program;

void writeInput(const std::string& path, std::size_t size) {
    std::ofstream out(path, std::ios::binary);
    std::vector<std::uint64_t> chunk(1 << 17);
    std::uint64_t state = 0x9E3779B97F4A7C15ull ^ size;
    for (std::size_t done = 0; done < size;) {
        for (auto& word : chunk) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            word = state;
        }
        const std::size_t n = std::min(size - done, chunk.size() * sizeof(std::uint64_t));
        out.write(reinterpret_cast<const char*>(chunk.data()), std::streamsize(n));
        done += n;
    }
}

bool sameFiles(const std::string& a, const std::string& b) {
    if (fs::file_size(a) != fs::file_size(b))
        return false;
    std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
    std::vector<char> ba(64 << 20), bb(64 << 20);
    while (fa && fb) {
        fa.read(ba.data(), std::streamsize(ba.size()));
        fb.read(bb.data(), std::streamsize(bb.size()));
        if (fa.gcount() != fb.gcount() ||
            std::memcmp(ba.data(), bb.data(), std::size_t(fa.gcount())) != 0)
            return false;
    }
    return true;
}

bench::ChildRun startOursStore(int key, const std::string& file) {
    return bench::startInChild([] { program = std::make_unique<Program>(); },
                               [=] {
                                   program->key.setText(QString::number(key));
                                   program->path.setText(QString::fromStdString(file));
                                   db::store(program->query, program->key, program->path);
                               });
}

bench::Measurement oursStore(int key, const std::string& file) {
    return startOursStore(key, file).wait();
}

bench::Measurement oursFetch(int key, const std::string& output) {
    return bench::runInChild([] { program = std::make_unique<Program>(); },
                             [&] {
                                 program->key.setText(QString::number(key));
                                 bool hit = false;
                                 db::fetch(
                                     program->query, program->key,
                                     [&](const fd::TField& field) {
                                         field.saveToFile(output);
                                         hit = true;
                                     },
                                     db::BlobRead::OnDemand);
                                 if (!hit)
                                     throw std::runtime_error("no row");
                             });
}

// A photo-like picture: gradients with fine detail, so JPEG has work to do.
void writePhotoJpeg(const std::string& path, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = qRgb((x * 255 / size.width()) ^ (y & 31), (y * 255 / size.height()),
                           ((x * y) >> 7) & 0xFF);
    }
    image.save(QString::fromStdString(path), "JPEG", 90);
}

bench::Measurement fetchMiss(int key) {
    return bench::runInChild([] { program = std::make_unique<Program>(); },
                             [&] {
                                 program->key.setText(QString::number(key));
                                 bool hit = false;
                                 db::fetch(program->query, program->key,
                                           [&](const fd::TField&) { hit = true; });
                                 if (hit)
                                     throw std::runtime_error("a row where none was stored");
                             });
}

bench::Measurement fetchAndShow(int key) {
    return bench::runInChild(
        [] { program = std::make_unique<Program>(); },
        [&] {
            viewer::TImage image1;
            image1.resize(105, 105);
            program->key.setText(QString::number(key));
            db::fetch(program->query, program->key,
                      [&](const fd::TField& field) { workflows::showPicture(field, image1); });
            if (image1.picture().isEmpty())
                throw std::runtime_error("nothing shown");
            (void)image1.grab();
        });
}

bench::LinkActions linkActions() {
    bench::LinkActions a;
    const auto connected = [] { program = std::make_unique<Program>(); };
    a.connect = [] {
        return bench::runInChild([] { program = std::make_unique<Program>(false); },
                                 [] { program->connect(); });
    };
    a.create = [=] {
        return bench::runInChild(connected,
                                 [] { db::createTable(program->connection, program->query); });
    };
    a.drop = [=] {
        return bench::runInChild(connected,
                                 [] { db::dropTable(program->connection, program->query); });
    };
    a.store = oursStore;
    a.fetch = oursFetch;
    a.miss = fetchMiss;
    a.show = fetchAndShow;
    a.writeInput = writeInput;
    return a;
}

struct Row {
    std::vector<double> seconds;
    double peak = 0;
    bool ok = true;
    bench::Measurement last;
    void add(const bench::Measurement& m) {
        ok = ok && m.ok;
        seconds.push_back(m.seconds);
        peak = std::max(peak, m.peakMiB);
        last = m;
    }
    double median() const {
        std::vector<double> s = seconds;
        std::sort(s.begin(), s.end());
        return s.empty() ? 0 : s[s.size() / 2];
    }
};

void printRow(const char* op, double sizeMiB, const Row& ours, const Row& raw, const Row& floor) {
    const double limit = 1.2 * sizeMiB + 64;
    std::printf("%8.0f  %-5s  %8.3f %8.3f %6.2f  %8.3f %6.2f  %9.1f %9.1f  %8.1f %8.1f %6.2f  "
                "%8.1f  %s\n",
                sizeMiB, op, ours.median(), raw.median(), ours.median() / raw.median(),
                floor.median(), ours.median() / floor.median(), sizeMiB / ours.median(),
                sizeMiB / raw.median(), ours.peak, raw.peak, ours.peak / raw.peak, limit,
                !ours.ok || !raw.ok || !floor.ok ? "FAILED"
                : ours.peak <= limit             ? "ok"
                                                 : "over");
}

// The floor, in a child like ours: `from` copied to `to` and made durable.
bench::Measurement floorCopy(const std::string& from, const std::string& to) {
    const bench::Measurement m = bench::runInChild([] {}, [&] { bench::durableCopy(from, to); });
    fs::remove(to);
    return m;
}

// The largest value file of the stand-in's SYSTEM schema, in bytes (a store in progress).
std::uintmax_t largestValueFile(const fs::path& standinHome) {
    std::uintmax_t largest = 0;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(standinHome / "XE" / "SYSTEM.lobs", ec))
        if (entry.is_regular_file(ec))
            largest = std::max(largest, entry.file_size(ec));
    return largest;
}

// A 1 MiB store by a second session while the first stores `bigMiB` MiB.
void concurrentStore(const fs::path& work, int bigMiB, int& key) {
    const std::string big = (work / "concurrent-big.bin").string();
    const std::string small = (work / "concurrent-small.bin").string();
    writeInput(big, std::size_t(bigMiB) << 20);
    writeInput(small, std::size_t(1) << 20);
    const int bigKey = key++, smallKey = key++;
    bench::ChildRun first = startOursStore(bigKey, big);
    auto firstRunning = [&] {
        siginfo_t info{};
        return ::waitid(P_PID, id_t(first.pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
               info.si_pid == 0;
    };
    // Start once the first store is writing its bytes.
    while (firstRunning() && largestValueFile(work / "standin") < (std::uintmax_t(16) << 20))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const bool startedDuring = firstRunning();
    const bench::Measurement smallStore = oursStore(smallKey, small);
    const bool endedDuring = firstRunning();
    const bench::Measurement bigStore = first.wait();
    std::printf("Second session's store of 1 MiB while another stores %d MiB: %.3f s (limit 2 s;"
                " the large store took %.2f s)%s%s\n",
                bigMiB, smallStore.seconds, bigStore.seconds,
                startedDuring && endedDuring ? "" : " (not overlapped)",
                bigStore.ok && smallStore.ok ? "" : " FAILED");
    fs::remove(big);
    fs::remove(small);
}

// Where the time went in the last repetition: page faults (fresh pages), bytes
// sent to storage, and bytes handed to write calls.
void printProfile(const char* op, const Row& ours, const Row& raw) {
    std::printf("          %-5s  faults %8.0f %8.0f  to storage MiB %8.1f %8.1f"
                "  written MiB %8.1f %8.1f\n",
                op, ours.last.minorFaults, raw.last.minorFaults, ours.last.storageMiB,
                raw.last.storageMiB, ours.last.writtenMiB, raw.last.writtenMiB);
}

} // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes = {1, 64, 512};
    bool sizesGiven = false;
    std::uint64_t roundTripBytes = 0;
    int concurrentMiB = 0;
    double roundTripMs = 0, bandwidthMbit = 0;
    bool profile = false;
    fs::path dir = fs::temp_directory_path();
    for (int i = 1; i < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--profile") {
            profile = true;
            --i;
            continue;
        }
        if (i + 1 >= argc)
            break;
        if (flag == "--sizes") {
            sizes.clear();
            sizesGiven = true;
            for (char* p = std::strtok(argv[i + 1], ","); p; p = std::strtok(nullptr, ","))
                sizes.push_back(std::atoi(p));
        } else if (flag == "--roundtrip-mib") {
            roundTripBytes = std::strtoull(argv[i + 1], nullptr, 10) << 20;
        } else if (flag == "--roundtrip-bytes") {
            roundTripBytes = std::strtoull(argv[i + 1], nullptr, 10);
        } else if (flag == "--concurrent-mib") {
            concurrentMiB = std::atoi(argv[i + 1]);
        } else if (flag == "--dir") {
            dir = argv[i + 1];
        } else if (flag == "--round-trip-ms") {
            roundTripMs = std::atof(argv[i + 1]);
        } else if (flag == "--bandwidth-mbit") {
            bandwidthMbit = std::atof(argv[i + 1]);
        }
    }
    // Read by the stand-in in each child that loads it.
    if (roundTripMs > 0)
        qputenv("SELVANE_STANDIN_ROUND_TRIP_MS", QByteArray::number(roundTripMs));
    if (bandwidthMbit > 0)
        qputenv("SELVANE_STANDIN_BANDWIDTH_MBIT", QByteArray::number(bandwidthMbit));
    bench::countRoundTripsWith(standinRoundTrips);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const fs::path work = dir / ("selvane-bench-" + std::to_string(::getpid()));
    fs::create_directories(work / "runtime");
    fs::permissions(work / "runtime", fs::perms::owner_all);
    qputenv("XDG_RUNTIME_DIR", (work / "runtime").string().c_str());
    qputenv("SELVANE_STANDIN_HOME", (work / "standin").string().c_str());
    standin::accounts::createService((work / "standin").string(), "xe");
    standin::accounts::addAccount((work / "standin").string(), "xe", "SYSTEM", password);
    const std::string rawDb = (work / "raw.sqlite").string();
    bench::raw::createTable(rawDb);
    const auto created =
        bench::runInChild([] { program = std::make_unique<Program>(); },
                          [] { db::createTable(program->connection, program->query); });
    if (!created.ok) {
        std::fprintf(stderr, "could not prepare the stand-in database\n");
        return 1;
    }
    int key = 1;
    if (roundTripMs > 0 || bandwidthMbit > 0) {
        std::vector<std::uint64_t> linkSizes;
        if (sizesGiven)
            for (int mib : sizes)
                linkSizes.push_back(std::uint64_t(mib) << 20);
        bench::printLinkTable(linkActions(), work, roundTripMs, bandwidthMbit, linkSizes, key);
        fs::remove_all(work);
        return 0;
    }

    std::printf("Store and fetch: ours (Store/Fetch, driver, stand-in) vs raw SQLite C API, and "
                "vs the floor (read, write, fdatasync)\n");
    std::printf("%8s  %-5s  %8s %8s %6s  %8s %6s  %9s %9s  %8s %8s %6s  %8s\n", "MiB", "op",
                "ours s", "raw s", "ratio", "floor s", "/floor", "ours MB/s", "raw MB/s", "ours pk",
                "raw pk", "ratio", "limit");
    // Floor copies land beside the stand-in's value files and beside the fetch output.
    const std::string storeFloorOut = (work / "standin" / "XE" / "floor.bin").string();
    const std::string fetchFloorOut = (work / "out-floor.bin").string();
    for (int sizeMiB : sizes) {
        const std::string input = (work / "input.bin").string();
        writeInput(input, std::size_t(sizeMiB) << 20);
        const int reps = sizeMiB <= 1 ? 7 : sizeMiB <= 64 ? 5 : 2;
        Row oursStoreRow, rawStoreRow, oursFetchRow, rawFetchRow, storeFloorRow, fetchFloorRow;
        for (int rep = 0; rep < reps; ++rep, ++key) {
            const std::string out = (work / "out.bin").string();
            oursStoreRow.add(oursStore(key, input));
            storeFloorRow.add(floorCopy(input, storeFloorOut));
            rawStoreRow.add(
                bench::runInChild([] {}, [&] { bench::raw::store(rawDb, key, input); }));
            oursFetchRow.add(oursFetch(key, out));
            oursFetchRow.ok = oursFetchRow.ok && sameFiles(input, out);
            fetchFloorRow.add(floorCopy(input, fetchFloorOut));
            rawFetchRow.add(bench::runInChild([] {}, [&] { bench::raw::fetch(rawDb, key, out); }));
            rawFetchRow.ok = rawFetchRow.ok && sameFiles(input, out);
        }
        printRow("store", sizeMiB, oursStoreRow, rawStoreRow, storeFloorRow);
        if (profile)
            printProfile("store", oursStoreRow, rawStoreRow);
        printRow("fetch", sizeMiB, oursFetchRow, rawFetchRow, fetchFloorRow);
        if (profile)
            printProfile("fetch", oursFetchRow, rawFetchRow);
        std::fflush(stdout);
    }

    {
        const std::string photo = (work / "photo.jpg").string();
        {
            int argc1 = 1;
            char arg0[] = "bench";
            char* argv1[] = {arg0, nullptr};
            QGuiApplication painting(argc1, argv1);
            writePhotoJpeg(photo, {6000, 4000});
        }
        const double sizeMiB = double(fs::file_size(photo)) / (1 << 20);
        oursStore(key, photo);
        Row show;
        for (int rep = 0; rep < 3; ++rep)
            show.add(fetchAndShow(key));
        ++key;
        std::printf("Fetch and show of a 6000x4000 JPEG (%.1f MiB) into Image1: %.3f s, peak "
                    "%.0f MiB%s\n",
                    sizeMiB, show.median(), show.peak, show.ok ? "" : " FAILED");
    }

    if (concurrentMiB > 0)
        concurrentStore(work, concurrentMiB, key);

    if (roundTripBytes > 0) {
        const std::string input = (work / "big.bin").string();
        const std::string out = (work / "big.out").string();
        writeInput(input, std::size_t(roundTripBytes));
        const auto stored = oursStore(key, input);
        const auto storeFloor = floorCopy(input, storeFloorOut);
        const auto fetched = oursFetch(key, out);
        const bool same = stored.ok && fetched.ok && sameFiles(input, out);
        const auto fetchFloor = floorCopy(input, fetchFloorOut);
        std::printf("Round trip of %llu bytes (%.2f MiB): store %.2f s (peak %.0f MiB; floor "
                    "%.2f s, %.2f x), fetch %.2f s (peak %.0f MiB; floor %.2f s, %.2f x): %s\n",
                    static_cast<unsigned long long>(roundTripBytes),
                    double(roundTripBytes) / (1 << 20), stored.seconds, stored.peakMiB,
                    storeFloor.seconds, stored.seconds / storeFloor.seconds, fetched.seconds,
                    fetched.peakMiB, fetchFloor.seconds, fetched.seconds / fetchFloor.seconds,
                    same && storeFloor.ok && fetchFloor.ok ? "byte for byte" : "FAILED");
    }
    fs::remove_all(work);
    return 0;
}
