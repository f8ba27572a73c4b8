// A BLOB parameter sent in pieces the client asks for while the statement
// executes (OCI_DATA_AT_EXEC with an IN callback, docs/oracle-client.md §17),
// read from its source into one buffer, so a large file is never held whole.
#pragma once

#include "dataaccess/PhysIntf.h"
#include "oradriver/OciLibrary.h"

#include <cstdint>
#include <exception>
#include <limits>
#include <string>

namespace ora {

class OraConnection;

// LONG RAW's limit, and so the largest value a bind can carry
// (docs/oracle-client.md §11).
inline constexpr std::uint64_t maxLongRaw = std::uint64_t(std::numeric_limits<sb4>::max());

// Driver error 318 for parameter `name` holding `size` bytes, over maxLongRaw.
[[noreturn]] void throwTooLarge(const std::string& name, std::uint64_t size, const char* call);

// The client holds its address from bind() until the statement is released,
// so it never moves.
class PieceBind {
public:
    PieceBind(const fd::IBlobSource& source, std::string name);
    PieceBind(const PieceBind&) = delete;
    PieceBind& operator=(const PieceBind&) = delete;

    // Binds `placeholder` (client text) of `stmt` to the source. Driver error
    // 318 when the source's size hint is already over maxLongRaw.
    void bind(OraConnection& connection, OCIStmt* stmt, const std::string& placeholder);
    // What stopped the reading during the execution, raised again; nothing
    // when the source was read to its end.
    void rethrowFailure() const;

private:
    static sb4 nextPiece(void* context, OCIBind*, ub4, ub4, void** buffer, ub4* length, ub1* piece,
                         void** indicator) noexcept;

    const fd::IBlobSource& source_;
    std::string name_;
    rtl::Bytes piece_;
    sb2 indicator_ = OCI_IND_NOTNULL;
    std::uint64_t sent_ = 0;
    bool started_ = false;
    std::exception_ptr failure_; // what stopped the reading, passed on after execute
};

} // namespace ora
