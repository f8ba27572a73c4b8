// A BLOB parameter sent in pieces the client asks for while the statement
// executes (OCI_DATA_AT_EXEC with an IN callback, docs/oracle-client.md §17):
// the one way every value above maxWholeBind bytes goes, from a file read a
// piece at a time into one buffer, or from bytes in memory handed over where
// they lie.
#pragma once

#include "dataaccess/PhysIntf.h"
#include "oradriver/OciLibrary.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <limits>
#include <span>
#include <string>

namespace ora {

class OraConnection;

// LONG RAW's limit, and so the largest value a bind can carry
// (docs/oracle-client.md §11).
inline constexpr std::uint64_t maxLongRaw = std::uint64_t(std::numeric_limits<sb4>::max());
// The largest value bound whole; a larger one goes in pieces, as real clients send
// them (docs/oracle-client.md §17).
inline constexpr std::uint64_t maxWholeBind = 32767;

// Driver error 318 for parameter `name` holding `size` bytes, over maxLongRaw.
[[noreturn]] void throwTooLarge(const std::string& name, std::uint64_t size, const char* call);

// The client holds its address from bind() until the statement is released,
// so it never moves. The last piece is the one that completes the value: a
// value never ends with an empty piece.
class PieceBind {
public:
    // Read from `source` while the statement executes, up to where it ends. A source
    // that ends right after a piece not marked last (it shrank meanwhile) fails the
    // execution with driver error 322 rather than end the value with an empty piece.
    PieceBind(const fd::IBlobSource& source, std::string name);
    // `bytes`, which must outlive the execution, handed over in place.
    PieceBind(std::span<const std::byte> bytes, std::string name);
    PieceBind(const PieceBind&) = delete;
    PieceBind& operator=(const PieceBind&) = delete;

    // Binds `placeholder` (client text) of `stmt` to the value. Driver error 318
    // when its size is already over maxLongRaw.
    void bind(OraConnection& connection, OCIStmt* stmt, const std::string& placeholder);
    // What stopped the reading during the execution, raised again; nothing
    // when the value was handed over to its end.
    void rethrowFailure() const;

private:
    struct Piece {
        const std::byte* data;
        std::size_t size;
        bool last;
    };
    // The piece that follows the `sent_` bytes already handed over.
    Piece nextFromSource();
    Piece nextFromMemory() const;
    static sb4 nextPiece(void* context, OCIBind*, ub4, ub4, void** buffer, ub4* length, ub1* piece,
                         void** indicator) noexcept;

    const fd::IBlobSource* source_ = nullptr;
    std::span<const std::byte> bytes_;
    std::string name_;
    rtl::Bytes piece_; // a source's pieces are read into it
    sb2 indicator_ = OCI_IND_NOTNULL;
    std::uint64_t sent_ = 0;
    bool started_ = false;
    std::exception_ptr failure_; // what stopped the reading, passed on after execute
};

} // namespace ora
