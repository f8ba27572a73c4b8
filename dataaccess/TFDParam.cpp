// Parameter values; a new value always replaces the old one whole.
#include "dataaccess/TFDParam.h"

#include "rtl/Files.h"

namespace fd {

void TFDParam::setAsInteger(std::int32_t value) {
    blob_ = rtl::Bytes();
    type_ = DataType::Integer;
    integer_ = value;
    null_ = false;
}

void TFDParam::loadFromFile(const std::string& path) {
    setBlob(rtl::readWholeFile(path));
}

void TFDParam::setBlob(rtl::Bytes bytes) {
    type_ = DataType::Blob;
    integer_ = 0;
    null_ = bytes.empty();
    blob_ = std::move(bytes);
}

void TFDParam::clear() noexcept {
    blob_ = rtl::Bytes();
    integer_ = 0;
    null_ = true;
}

} // namespace fd
