// Field conversions, and saving a BLOB through rtl::OutputFile, so that the
// target is replaced only by the whole value.
#include "dataaccess/TField.h"

#include "dataaccess/DecimalText.h"
#include "dataaccess/FDErrors.h"
#include "rtl/Exception.h"
#include "rtl/LargeValues.h"
#include "rtl/OutputFile.h"
#include "rtl/StrToInt.h"

#include <algorithm>

namespace fd {

namespace {
const rtl::Bytes noBytes;
} // namespace

std::int32_t TField::asInteger() const {
    if (value_.isNull)
        return 0;
    switch (kind_) {
    case FieldKind::Number:
        return decimalTextToInt32(value_.text);
    case FieldKind::Text:
        return rtl::strToInt(value_.text);
    case FieldKind::Blob:
        break;
    }
    throw compError(compFieldNotBlob, "フィールド [" + name_ + "] は整数として読めません。");
}

std::string TField::asString() const {
    if (value_.isNull)
        return {};
    if (kind_ == FieldKind::Blob) {
        const rtl::Bytes& bytes = asBytes();
        return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    return value_.text;
}

const rtl::Bytes& TField::asBytes() const {
    if (kind_ != FieldKind::Blob)
        throw compError(compFieldNotBlob, "フィールド [" + name_ + "] は BLOB ではありません。");
    if (value_.isNull)
        return noBytes;
    if (unread() && value_.blobLength > 0) {
        rtl::Bytes bytes = rtl::Bytes::allocate(std::size_t(value_.blobLength));
        value_.blobReader->readExactly(0, {bytes.data(), bytes.size()});
        value_.bytes = std::move(bytes);
    }
    return value_.bytes;
}

void TField::saveToFile(const std::string& path) const {
    // Read from the client into the file piece by piece, or written from the bytes held.
    const bool streamed = kind_ == FieldKind::Blob && !value_.isNull && unread();
    const rtl::Bytes& bytes = streamed ? noBytes : asBytes();
    rtl::OutputFile file(path);
    if (!streamed) {
        file.write({bytes.data(), bytes.size()});
    } else {
        rtl::Bytes piece =
            rtl::Bytes::allocate(std::size_t(std::min(rtl::StreamPiece, value_.blobLength)));
        for (std::uint64_t at = 0; at < value_.blobLength;) {
            const std::size_t n =
                std::size_t(std::min<std::uint64_t>(piece.size(), value_.blobLength - at));
            value_.blobReader->readExactly(at, {piece.data(), n});
            file.write({piece.data(), n});
            at += n;
        }
    }
    file.commit();
}

} // namespace fd
