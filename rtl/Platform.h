// The choices that adapt the program to Linux, kept in one place: the path
// separator, the client library's file names, and the browsers tried.
#pragma once

#include <array>
#include <string_view>

namespace rtl::platform {

// Joins the current folder and a file name.
inline constexpr char pathSeparator = '/';

// The vendor's Oracle client library on Linux (the real client's name).
inline constexpr std::string_view oracleClientLibrary = "libclntsh.so";

// Chrome-family browsers looked up on PATH, in this order.
inline constexpr std::array<std::string_view, 4> chromeFamilyBrowsers = {
    "google-chrome", "google-chrome-stable", "chromium", "chromium-browser"};

// Process bitness as the driver's load-failure hint names it.
inline constexpr std::string_view processBitness = sizeof(void*) == 8 ? "x64" : "x86";

} // namespace rtl::platform
