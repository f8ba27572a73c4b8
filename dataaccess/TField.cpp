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

#include <cerrno>
#include <cstring>

namespace fd {

namespace {
const rtl::Bytes noBytes;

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
    if (kind_ == FieldKind::Blob)
        return std::string(reinterpret_cast<const char*>(value_.bytes.data()), value_.bytes.size());
    return value_.text;
}

const rtl::Bytes& TField::asBytes() const {
    if (kind_ != FieldKind::Blob)
        throw compError(compFieldNotBlob, "フィールド [" + name_ + "] は BLOB ではありません。");
    return value_.isNull ? noBytes : value_.bytes;
}

void TField::saveToFile(const std::string& path) const {
    const rtl::Bytes& bytes = asBytes();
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
    errno = 0;
    const ssize_t direct = rtl::writeDirect(file.handle(), bytes.data(), bytes.size());
    std::size_t written = direct > 0 ? std::size_t(direct) : 0;
    // Qt's position follows the bytes written past it.
    if (direct < 0 || (written > 0 && !file.seek(qint64(written))))
        throw writeError();
    const auto* data = reinterpret_cast<const char*>(bytes.data());
    while (written < bytes.size()) {
        errno = 0;
        const qint64 n = file.write(data + written, qint64(bytes.size() - written));
        if (n <= 0)
            throw writeError();
        written += std::size_t(n);
    }
    // commit() flushes, syncs and renames; on failure the temporary file is
    // removed and the target stays untouched.
    errno = 0;
    if (!file.commit())
        throw writeError();
}

} // namespace fd
