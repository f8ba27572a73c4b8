// Parameter values; a new value always replaces the old one whole.
#include "dataaccess/TFDParam.h"

#include "rtl/InputFile.h"
#include "rtl/LargeValues.h"

namespace fd {

namespace {

class FileSource final : public IBlobSource {
public:
    explicit FileSource(std::unique_ptr<rtl::InputFile> file) : file_(std::move(file)) {}
    std::uint64_t sizeHint() const override { return file_->size(); }
    std::size_t readAt(std::uint64_t offset, std::span<std::byte> into) const override {
        return file_->readAt(offset, into);
    }

private:
    std::unique_ptr<rtl::InputFile> file_;
};

} // namespace

void TFDParam::setAsInteger(std::int32_t value) {
    blob_ = rtl::Bytes();
    source_.reset();
    type_ = DataType::Integer;
    integer_ = value;
    null_ = false;
}

void TFDParam::loadFromFile(const std::string& path) {
    auto file = std::make_unique<rtl::InputFile>(path);
    if (file->size() < rtl::StreamFrom) {
        setBlob(file->readAll());
        return;
    }
    // Held open: the bytes go to the client straight from the file, a piece at a time.
    setBlob(rtl::Bytes());
    source_ = std::make_unique<FileSource>(std::move(file));
    null_ = false;
}

void TFDParam::setBlob(rtl::Bytes bytes) {
    source_.reset();
    type_ = DataType::Blob;
    integer_ = 0;
    null_ = bytes.empty();
    blob_ = std::move(bytes);
}

void TFDParam::clear() noexcept {
    blob_ = rtl::Bytes();
    source_.reset();
    integer_ = 0;
    null_ = true;
}

} // namespace fd
