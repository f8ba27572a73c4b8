// The boundary between the data-access components and a database driver:
// abstract driver, connection and command, and the plain values that cross
// it. No client-library type appears here; positions are 0-based.
#pragma once

#include "rtl/Bytes.h"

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

// One column's value of the current row. A BLOB's bytes are moved to the
// field that shows them, never copied.
struct PhysValue {
    bool isNull = true;
    std::string text; // Number and Text columns
    rtl::Bytes bytes; // Blob columns
};

enum class BindKind { Integer, Blob };

// A parameter value bound by name. `blob` points at the caller's buffer,
// which must stay unchanged until the execution returns; it is sent from
// there without a copy. isNull sends a NULL of the kind.
struct PhysBind {
    std::string name; // as written after ":" in the statement text
    BindKind kind;
    bool isNull;
    std::int32_t integer;
    const rtl::Bytes* blob;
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
    // needed); false at the end of data, `row` then unchanged.
    virtual bool fetch(std::vector<PhysValue>& row) = 0;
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
