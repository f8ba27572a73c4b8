// Reading a fetched BLOB through its locator (docs/oracle-client.md §11, §18):
// its length, a range of it, the whole of it, and a reader that reads it on
// demand while its row is current.
#pragma once

#include "dataaccess/PhysIntf.h"
#include "oradriver/OciLibrary.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace ora {

class OraConnection;

oraub8 blobLength(OraConnection& connection, OCILobLocator* locator);

// The BLOB's whole value, in one buffer of its length (none for 0 bytes).
rtl::Bytes readBlob(OraConnection& connection, OCILobLocator* locator, oraub8 length);

// Bytes [offset, offset + into.size()) of a BLOB of `length` bytes. A client
// that stops before them raises driver error 322.
void readBlobRange(OraConnection& connection, OCILobLocator* locator, oraub8 length, oraub8 offset,
                   std::span<std::byte> into);

// A BLOB of a fetched row, read through the locator at `*locator` (the define's,
// which each fetch overwrites) for as long as `row` lives; after that, driver
// error 323 without a call.
class BlobReader final : public fd::IBlobReader {
public:
    BlobReader(OraConnection& connection, OCILobLocator* const* locator, oraub8 length,
               std::weak_ptr<const int> row)
        : connection_(connection), locator_(locator), length_(length), row_(std::move(row)) {}
    void readExactly(std::uint64_t offset, std::span<std::byte> into) const override;

private:
    OraConnection& connection_;
    OCILobLocator* const* locator_;
    oraub8 length_;
    std::weak_ptr<const int> row_;
};

} // namespace ora
