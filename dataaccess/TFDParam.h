// A named statement parameter: an integer or BLOB value, or NULL. A BLOB is
// held once and bound from its own buffer, or, from a large file, read from
// the file while the statement executes.
#pragma once

#include "dataaccess/PhysIntf.h"
#include "rtl/Bytes.h"

#include <cstdint>
#include <memory>
#include <string>

namespace fd {

class TFDParam {
public:
    // The type a value gives the parameter; Unknown until a value is set.
    enum class DataType { Unknown, Integer, Blob };

    explicit TFDParam(std::string name) : name_(std::move(name)) {}
    TFDParam(const TFDParam&) = delete;
    TFDParam& operator=(const TFDParam&) = delete;

    // As written after ":" in the statement text.
    const std::string& name() const noexcept { return name_; }
    DataType dataType() const noexcept { return type_; }

    void setAsInteger(std::int32_t value);
    // Opens the file (rtl::InputFile, so EFOpenError on failure, the parameter
    // then unchanged) and holds it as a BLOB: read whole now, or, from
    // rtl::StreamFrom bytes on, kept open and read while the statement executes
    // (asSource()), where a read failure or a change to the file raises
    // EFOpenError from the execution, before the last piece is handed over.
    // An empty file leaves the parameter NULL, of BLOB type.
    void loadFromFile(const std::string& path);
    // Holds `bytes` as a BLOB; no bytes = NULL.
    void setBlob(rtl::Bytes bytes);

    bool isNull() const noexcept { return null_; }
    // Makes the value NULL, keeping the type.
    void clear() noexcept;

    std::int32_t asInteger() const noexcept { return integer_; }
    // The bytes held; none while the value streams from a file.
    const rtl::Bytes& asBytes() const noexcept { return blob_; }
    // The file the value streams from, or null.
    const IBlobSource* asSource() const noexcept { return source_.get(); }

private:
    std::string name_;
    DataType type_ = DataType::Unknown;
    bool null_ = true;
    std::int32_t integer_ = 0;
    rtl::Bytes blob_;
    std::unique_ptr<const IBlobSource> source_;
};

} // namespace fd
