// GIF's LZW, numbered and widened exactly as giflib does (clear and end codes
// after the literals, width growing one code after the table reaches it, a
// full table kept until the next clear code), so that every well-formed frame
// decodes to the same indexes as DGifGetLine.
#include "picture/GifLzw.h"

#include <algorithm>
#include <cstring>

namespace picture::detail {

GifLzw::GifLzw(GifFileType* gif) : gif_(gif) {
    int codeSize = 0;
    GifByteType* block = nullptr;
    if (DGifGetCode(gif_, &codeSize, &block) == GIF_ERROR) {
        fail(gif_->Error);
        return;
    }
    if (codeSize < 0 || codeSize > 8) { // giflib refuses these at the descriptor
        fail(D_GIF_ERR_IMAGE_DEFECT);
        return;
    }
    if (block) {
        block_ = block + 1;
        blockLeft_ = block[0];
    } else {
        ended_ = true;
    }
    minimumBits_ = codeSize;
    clearCode_ = 1 << codeSize;
    eofCode_ = clearCode_ + 1;
    for (int c = 0; c < clearCode_; ++c) {
        first_[std::size_t(c)] = std::uint8_t(c);
        length_[std::size_t(c)] = 1;
    }
    clearTable();
}

bool GifLzw::fail(int error) {
    if (!error_)
        error_ = error;
    return false;
}

void GifLzw::clearTable() {
    runningCode_ = eofCode_ + 1;
    runningBits_ = minimumBits_ + 1;
    maxCode1_ = 1 << runningBits_;
    lastCode_ = -1;
    full_ = false;
}

bool GifLzw::nextBlock() {
    if (ended_) // the frame's data ended before its last pixel
        return fail(D_GIF_ERR_IMAGE_DEFECT);
    GifByteType* block = nullptr;
    if (DGifGetCodeNext(gif_, &block) == GIF_ERROR)
        return fail(gif_->Error);
    if (!block) {
        ended_ = true;
        return fail(D_GIF_ERR_IMAGE_DEFECT);
    }
    block_ = block + 1;
    blockLeft_ = block[0];
    return true;
}

bool GifLzw::readCode(int& code) {
    while (bitCount_ < runningBits_) {
        if (blockLeft_ == 0 && !nextBlock())
            return false;
        bits_ |= std::uint32_t(*block_++) << bitCount_;
        --blockLeft_;
        bitCount_ += 8;
    }
    code = int(bits_ & ((1u << runningBits_) - 1));
    bits_ >>= runningBits_;
    bitCount_ -= runningBits_;
    if (runningCode_ < tableSize + 1 && ++runningCode_ > maxCode1_ && runningBits_ < 12) {
        maxCode1_ <<= 1;
        ++runningBits_;
    }
    return true;
}

int GifLzw::getLine(GifPixelType* line, int length) {
    if (error_)
        return GIF_ERROR;
    int i = 0;
    if (pendingBegin_ < pendingEnd_) {
        const int n = std::min(length, pendingEnd_ - pendingBegin_);
        std::memcpy(line, pending_.data() + pendingBegin_, std::size_t(n));
        pendingBegin_ += n;
        i = n;
    }
    while (i < length) {
        int code = 0;
        if (!readCode(code))
            return GIF_ERROR;
        if (code == eofCode_) {
            fail(D_GIF_ERR_EOF_TOO_SOON);
            return GIF_ERROR;
        }
        if (code == clearCode_) {
            clearTable();
            continue;
        }
        // The entry this code defines: the last string and the first byte
        // of this one, which for the entry itself (the one code that may be
        // used as it is defined) is the last string's first byte.
        const int next = runningCode_ - 2;
        if (code > eofCode_ && (lastCode_ < 0 || (!full_ && code > next))) {
            fail(D_GIF_ERR_IMAGE_DEFECT);
            return GIF_ERROR;
        }
        if (lastCode_ >= 0 && !full_) {
            const auto last = std::size_t(lastCode_), entry = std::size_t(next);
            prefix_[entry] = std::uint16_t(lastCode_);
            suffix_[entry] = code == next ? first_[last] : first_[std::size_t(code)];
            first_[entry] = first_[last];
            length_[entry] = std::uint16_t(length_[last] + 1);
            full_ = next == tableSize - 1;
        }
        lastCode_ = code;

        const int n = length_[std::size_t(code)];
        const bool runsOn = n > length - i; // into the next line: kept for it
        GifPixelType* out = runsOn ? pending_.data() : line + i;
        GifPixelType* p = out + n - 1;
        int c = code;
        while (c > eofCode_) {
            *p-- = suffix_[std::size_t(c)];
            c = prefix_[std::size_t(c)];
        }
        *p = GifPixelType(c);
        if (runsOn) {
            std::memcpy(line + i, out, std::size_t(length - i));
            pendingBegin_ = length - i;
            pendingEnd_ = n;
            i = length;
        } else {
            i += n;
        }
    }
    return GIF_OK;
}

int GifLzw::finish() {
    if (error_)
        return GIF_ERROR;
    GifByteType* block = nullptr;
    while (!ended_) {
        if (DGifGetCodeNext(gif_, &block) == GIF_ERROR) {
            fail(gif_->Error);
            return GIF_ERROR;
        }
        ended_ = !block;
    }
    return GIF_OK;
}

} // namespace picture::detail
