// The picture kinds the program recognises, in the order their content tests
// run. None marks "no picture at all" (an empty viewer), which differs from an
// empty bitmap (a picture with no pixels, what empty content decodes to).
#pragma once

namespace picture {

enum class Kind { None, Png, Gif, Jpeg, Bitmap, Icon, Emf, Wmf };

// A short English name for messages and test output ("PNG", "bitmap", ...).
const char* kindName(Kind kind) noexcept;

} // namespace picture
