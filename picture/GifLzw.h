// The LZW expansion of one GIF frame. giflib still reads the container and
// hands over the frame's data blocks (DGifGetCode, DGifGetCodeNext); the
// expansion writes each code's string straight into the line, last byte
// first, with each code's first byte and length kept, where DGifGetLine
// walks every string twice through a stack.
#pragma once

#include <gif_lib.h>

#include <array>
#include <cstdint>

namespace picture::detail {

class GifLzw {
public:
    // Starts on the frame whose descriptor DGifGetImageDesc has just read.
    explicit GifLzw(GifFileType* gif);
    GifLzw(const GifLzw&) = delete;
    GifLzw& operator=(const GifLzw&) = delete;

    // Fills line[0, length) with the frame's next indexes, as DGifGetLine
    // does: GIF_OK, or GIF_ERROR with error() giflib's code for what was
    // wrong (data cut short, an early end code, an empty block among the
    // data). A code not yet in the table is refused as a defect, where
    // giflib would make up a string. After an error every call fails.
    int getLine(GifPixelType* line, int length);
    // Reads the frame's remaining blocks up to its terminator, as
    // DGifGetLine does after the last line: GIF_OK or GIF_ERROR.
    int finish();
    int error() const noexcept { return error_; }

private:
    static constexpr int tableSize = 4096; // 12-bit codes

    bool fail(int error);
    bool nextBlock();
    bool readCode(int& code);
    void clearTable();

    GifFileType* gif_;
    int error_ = 0;
    // The data block being read (past its length byte), and what is left.
    const GifByteType* block_ = nullptr;
    int blockLeft_ = 0;
    bool ended_ = false; // the terminator block was read
    std::uint32_t bits_ = 0;
    int bitCount_ = 0;

    // Code widths and numbering as giflib keeps them: runningCode_ - 2 is the
    // entry the current code defines.
    int clearCode_ = 0, eofCode_ = 0, runningCode_ = 0, runningBits_ = 0, maxCode1_ = 0;
    int minimumBits_ = 0;
    int lastCode_ = -1; // none after a clear
    bool full_ = false;
    std::array<std::uint16_t, tableSize> prefix_{};
    std::array<std::uint8_t, tableSize> suffix_{}, first_{};
    std::array<std::uint16_t, tableSize> length_{};

    // The tail of a string that did not fit in the last line.
    std::array<GifPixelType, tableSize> pending_{};
    int pendingBegin_ = 0, pendingEnd_ = 0;
};

} // namespace picture::detail
