// The boundary between the data-access components and a database driver:
// abstract driver, connection and command, and the plain values that cross
// it. No client-library type appears here; positions are 0-based.
#pragma once

#include "rtl/Bytes.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace fd {

class FDParamList;

// How a result column is handed over: decimal text, character text, or bytes.
enum class FieldKind { Number, Text, Blob };

struct PhysColumn {
    std::string name; // as the server reports it
    FieldKind kind;
};

// A BLOB of a fetched row left unread: read on demand, while that row is
// still the statement's current one.
class IBlobReader {
public:
    virtual ~IBlobReader() = default;
    // Copies exactly into.size() bytes from byte `offset` of the value, never
    // fewer. A value that ends early, or a row the statement has moved past,
    // raises EFDException.
    virtual void readExactly(std::uint64_t offset, std::span<std::byte> into) const = 0;
};

// One column's value of the current row. A BLOB's bytes are moved to the
// field that shows them, never copied; a BLOB fetched on demand comes as its
// length and a reader instead.
struct PhysValue {
    bool isNull = true;
    std::string text; // Number and Text columns
    rtl::Bytes bytes; // Blob columns read with the row
    std::uint64_t blobLength = 0;
    std::shared_ptr<const IBlobReader> blobReader; // Blob columns read on demand
};

enum class BindKind { Integer, Blob };

// A BLOB value read piece by piece while its statement executes, so that a
// large file is never held whole. Read from its start at each execution.
class IBlobSource {
public:
    virtual ~IBlobSource() = default;
    // The length expected when the value was set; the value itself ends where
    // readAt() first comes back short.
    virtual std::uint64_t sizeHint() const = 0;
    // Copies up to into.size() bytes from byte `offset`; fewer only at the end.
    // Failures raise the caller's exceptions, which the execution passes on.
    virtual std::size_t readAt(std::uint64_t offset, std::span<std::byte> into) const = 0;
};

// A parameter value bound by name. `bytes` points at the caller's buffer,
// which must stay unchanged until the execution returns; it is sent from
// there without a copy. A BLOB with a `source` instead is sent from it in
// pieces, and is NULL when it turns out to hold no bytes. isNull sends a NULL
// of the kind.
struct PhysBind {
    std::string name; // as written after ":" in the statement text
    BindKind kind;
    bool isNull;
    std::int32_t integer;
    const rtl::Bytes* bytes;
    const IBlobSource* source = nullptr;
};

// A prepared statement of one connection. It must be destroyed before its
// connection; destruction releases it and never throws.
class IPhysCommand {
public:
    virtual ~IPhysCommand() = default;
    virtual void prepare(const std::string& sql) = 0;
    // Binds `binds` and executes; statements that return rows become ready
    // to fetch and describe their columns. autoCommit commits on success;
    // the components ask for it for statements that return no rows.
    virtual void execute(std::span<const PhysBind> binds, bool autoCommit) = 0;
    virtual bool returnsRows() const = 0;
    virtual const std::vector<PhysColumn>& columns() const = 0;
    // Fetches the next row into `row` (one value per column, resized as
    // needed); false at the end of data, `row` then unchanged. BLOBs are read
    // with the row, or with blobsOnDemand left to their reader.
    virtual bool fetch(std::vector<PhysValue>& row, bool blobsOnDemand) = 0;
};

// One open database session. Destruction ends it and never throws.
class IPhysConnection {
public:
    virtual ~IPhysConnection() = default;
    virtual std::unique_ptr<IPhysCommand> createCommand() = 0;
};

class IPhysDriver {
public:
    virtual ~IPhysDriver() = default;
    // Opens a session with the settings in `params`; failures raise
    // EFDException or one of its descendants.
    virtual std::unique_ptr<IPhysConnection> connect(const FDParamList& params) = 0;
};

} // namespace fd
