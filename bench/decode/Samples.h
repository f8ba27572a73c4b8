// The benchmark's input pictures, generated in memory and deterministically:
// a photo-like picture encoded as JPEG (quality 90) and PNG, a small GIF and
// an uncompressed 24-bit bitmap.
#pragma once

#include <cstdint>
#include <vector>

namespace bench {

using Bytes = std::vector<unsigned char>;

// width x height RGB pixels, 3 bytes each: smooth gradients, soft shapes and
// a little grain, so the encoders see something like a photograph.
Bytes photoRgb(int width, int height);

Bytes encodeJpeg(const Bytes& rgb, int width, int height, int quality);
Bytes encodePng(const Bytes& rgb, int width, int height);
// A 256-colour GIF of the picture (colours quantised to 3-3-2 bits).
Bytes encodeGif(const Bytes& rgb, int width, int height);
Bytes encodeBmp(const Bytes& rgb, int width, int height);

} // namespace bench
