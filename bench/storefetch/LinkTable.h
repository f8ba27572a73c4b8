// The actions over a slow link (the stand-in's SELVANE_STANDIN_ROUND_TRIP_MS and
// SELVANE_STANDIN_BANDWIDTH_MBIT): per action and size, the server round trips
// counted and the wall time, beside the fewest round trips the client allows
// and the time those alone take on that link.
#pragma once

#include "ChildRun.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace bench {

// The program's actions, each measured in a child of its own.
struct LinkActions {
    std::function<Measurement()> connect, create, drop;
    std::function<Measurement(int key, const std::string& file)> store;
    // Fetch with the BLOB streamed to `out`, as the PDF workflow saves tmp_1.pdf.
    std::function<Measurement(int key, const std::string& out)> fetch;
    // Fetch of a key with no row.
    std::function<Measurement(int key)> miss;
    // Fetch and show in Image1, as the image workflow does.
    std::function<Measurement(int key)> show;
    std::function<void(const std::string& path, std::size_t size)> writeInput;
};

// Prints the table for files of `sizes` bytes (none: 100 KiB, 1 MiB and 64 MiB); keys
// from `key` on are used and advanced.
void printLinkTable(const LinkActions& actions, const std::filesystem::path& work,
                    double roundTripMs, double bandwidthMbit, std::vector<std::uint64_t> sizes,
                    int& key);

} // namespace bench
