// A column of the query's current row. A BLOB field holds the bytes read
// during the fetch, once; reading them hands out a reference. A BLOB fetched
// on demand is read when its bytes are first asked for, or streamed to a file.
#pragma once

#include "dataaccess/PhysIntf.h"

#include <cstdint>
#include <string>

namespace fd {

class TField {
public:
    TField(std::string name, FieldKind kind) : name_(std::move(name)), kind_(kind) {}
    // A field holding `value` (the query fills its fields this way per row).
    TField(std::string name, FieldKind kind, PhysValue value)
        : name_(std::move(name)), kind_(kind), value_(std::move(value)) {}
    TField(const TField&) = delete;
    TField& operator=(const TField&) = delete;

    // As the server reports it (upper case for unquoted names).
    const std::string& name() const noexcept { return name_; }
    FieldKind kind() const noexcept { return kind_; }
    bool isNull() const noexcept { return value_.isNull; }

    // NULL gives 0. A decimal-number field is rounded to the nearest whole
    // number and cut to its low 32 bits; a text field must hold an integer
    // (rtl::EConvertError otherwise); a BLOB field raises EFDException.
    std::int32_t asInteger() const;
    // NULL gives ""; a BLOB field gives its bytes as they are.
    std::string asString() const;
    // The BLOB's bytes (none for NULL). Raises EFDException on other fields, and
    // when a BLOB fetched on demand cannot be read (its row no longer current).
    const rtl::Bytes& asBytes() const;
    // Writes the bytes (NULL: none) to a temporary file beside `path` and
    // puts it in place of `path` only when all of it is written and flushed,
    // so a failure leaves an existing file as it was. When `path` is a link,
    // its target is replaced and the link stays. When the folder refuses a
    // temporary file but the file is writable, the file is written in place
    // (then a failure part-way leaves it partial, and is reported). Failure to create:
    // rtl::EFCreateError; failure while writing or replacing: rtl::EWriteError.
    // A BLOB fetched on demand and not yet read goes from the client to the
    // file a piece at a time; a failure to read it (EFDException) also leaves
    // an existing file as it was.
    void saveToFile(const std::string& path) const;

private:
    friend class TFDQuery;
    void setValue(PhysValue&& value) noexcept { value_ = std::move(value); }
    // Whether the bytes are still with the client.
    bool unread() const noexcept { return value_.blobReader && value_.bytes.empty(); }

    std::string name_;
    FieldKind kind_;
    mutable PhysValue value_; // a BLOB fetched on demand is read into it once
};

} // namespace fd
