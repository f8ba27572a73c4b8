// Field conversions, and saving a BLOB with QSaveFile so that the target is
// replaced atomically (write to a temporary file, flush, rename); a large
// BLOB's whole blocks go past the page cache (rtl/DirectWrite.h).
#include "dataaccess/TField.h"

#include "dataaccess/DecimalText.h"
#include "dataaccess/FDErrors.h"
#include "rtl/DirectWrite.h"
#include "rtl/Exception.h"
#include "rtl/StrToInt.h"

#include <QSaveFile>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace fd {

namespace {
const rtl::Bytes noBytes;
// A BLOB streamed to a file moves through a buffer of at most this size.
constexpr std::uint64_t streamPiece = std::uint64_t(16) << 20;

// The system's reason when the failing call left one in errno (Qt reports
// some failures of the final rename only as "Unknown error"), else Qt's.
std::string reasonOf(const QSaveFile& file, int error) {
    return error != 0 ? std::string(std::strerror(error)) : file.errorString().toStdString();
}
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
        value_.blob->readAt(0, {bytes.data(), bytes.size()});
        value_.bytes = std::move(bytes);
    }
    return value_.bytes;
}

void TField::saveToFile(const std::string& path) const {
    // Read from the client into the file piece by piece, or written from the bytes held.
    const bool streamed = kind_ == FieldKind::Blob && !value_.isNull && unread();
    const rtl::Bytes& bytes = streamed ? noBytes : asBytes();
    QSaveFile file(QString::fromStdString(path));
    // Where no temporary file can be made beside it (a folder writable only
    // for the file itself) the file is written in place. A link is followed:
    // its target is replaced and the link kept.
    file.setDirectWriteFallback(true);
    errno = path.empty() ? ENOENT : 0;
    if (path.empty() || !file.open(QIODevice::WriteOnly))
        throw rtl::EFCreateError("ファイル \"" + path + "\" を作成できません。" +
                                 reasonOf(file, errno));
    const auto writeError = [&] {
        return rtl::EWriteError("ファイル \"" + path + "\" に書き込めません。" +
                                reasonOf(file, errno));
    };
    // `size` bytes at `data` to file offset `at`: whole blocks past the page cache
    // where they can go, the rest through Qt.
    const auto write = [&](const std::byte* data, std::size_t size, std::uint64_t at) {
        errno = 0;
        if (!file.flush())
            throw writeError();
        const ssize_t direct = rtl::writeDirect(file.handle(), data, size, off_t(at));
        std::size_t written = direct > 0 ? std::size_t(direct) : 0;
        // Qt's position follows the bytes written past it.
        if (direct < 0 || !file.seek(qint64(at + written)))
            throw writeError();
        while (written < size) {
            errno = 0;
            const qint64 n =
                file.write(reinterpret_cast<const char*>(data) + written, qint64(size - written));
            if (n <= 0)
                throw writeError();
            written += std::size_t(n);
        }
    };
    if (streamed) {
        rtl::Bytes piece =
            rtl::Bytes::allocate(std::size_t(std::min(streamPiece, value_.blobLength)));
        for (std::uint64_t at = 0; at < value_.blobLength;) {
            const std::size_t n =
                std::size_t(std::min<std::uint64_t>(piece.size(), value_.blobLength - at));
            value_.blob->readAt(at, {piece.data(), n});
            write(piece.data(), n, at);
            at += n;
        }
    } else if (!bytes.empty()) {
        write(bytes.data(), bytes.size(), 0);
    }
    // commit() flushes, syncs and renames; on failure the temporary file is
    // removed and the target stays untouched.
    errno = 0;
    if (!file.commit())
        throw writeError();
}

} // namespace fd
