// Plain decodes that the loader is measured against: each library's simplest
// way into one RGBA buffer, and a minimal 24-bit bitmap reader.
#pragma once

#include "Samples.h"

#include <memory>

namespace bench {

struct Rgba {
    std::unique_ptr<unsigned char[]> pixels;
    int width = 0;
    int height = 0;
};

Rgba plainJpeg(const Bytes& file);
Rgba plainPng(const Bytes& file);
Rgba plainGif(const Bytes& file);
Rgba plainBmp(const Bytes& file);

} // namespace bench
