// The objects behind the opaque OCI handle and descriptor pointers. Each is
// registered while alive, so a stale, foreign or wrong-kind pointer is
// recognised (OCI_INVALID_HANDLE) instead of dereferenced. Freeing a handle
// frees its children first.
#pragma once

#include "ociapi/OciDefs.h"
#include "standin/client/PrefetchState.h"
#include "standin/common/Errors.h"
#include "standin/common/Service.h"
#include "standin/storage/Link.h"
#include "standin/storage/LobFiles.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace standin::storage {
class Session;
} // namespace standin::storage

namespace standin::client {

class Statement;

enum class Kind : ub4 {
    Env = OCI_HTYPE_ENV,
    Error = OCI_HTYPE_ERROR,
    SvcCtx = OCI_HTYPE_SVCCTX,
    Stmt = OCI_HTYPE_STMT,
    Bind = OCI_HTYPE_BIND,
    Define = OCI_HTYPE_DEFINE,
    Describe = OCI_HTYPE_DESCRIBE,
    Server = OCI_HTYPE_SERVER,
    Session = OCI_HTYPE_SESSION,
    Lob = OCI_DTYPE_LOB,
    Param = OCI_DTYPE_PARAM,
    Rowid = OCI_DTYPE_ROWID,
};

struct Handle {
    Handle(Kind k, Handle* p) : kind(k), parent(p) {}
    virtual ~Handle() = default;
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    const Kind kind;
    Handle* parent;
    std::vector<Handle*> children;
    std::unique_ptr<std::byte[]> userMemory;
};

// Error records as OCIErrorGet hands them out (on error and environment handles).
struct ErrorRecords {
    std::vector<common::OraError> records;
    void set(const common::OraError& e) { records.assign(1, e); }
};

struct EnvHandle : Handle, ErrorRecords {
    static constexpr Kind kind_ = Kind::Env;
    EnvHandle() : Handle(Kind::Env, nullptr) {}
    ub2 charset = OCI_CHARSET_AL32UTF8;
    ub2 ncharset = OCI_CHARSET_AL32UTF8;
};

struct ErrorHandle : Handle, ErrorRecords {
    static constexpr Kind kind_ = Kind::Error;
    explicit ErrorHandle(Handle* p) : Handle(Kind::Error, p) {}
};

struct ServerHandle : Handle {
    static constexpr Kind kind_ = Kind::Server;
    explicit ServerHandle(Handle* p) : Handle(Kind::Server, p) {}
    std::optional<common::ServiceRef> service; // set while attached
    std::shared_ptr<storage::Link> link;
};

struct SessionHandle;

struct SvcCtxHandle : Handle {
    static constexpr Kind kind_ = Kind::SvcCtx;
    explicit SvcCtxHandle(Handle* p) : Handle(Kind::SvcCtx, p) {}
    ServerHandle* server = nullptr;   // as set; checked with lookup() before use
    SessionHandle* session = nullptr; // as set; checked with lookup() before use
    ub4 statementCacheSize = 20;
};

struct SessionHandle : Handle {
    static constexpr Kind kind_ = Kind::Session;
    explicit SessionHandle(Handle* p) : Handle(Kind::Session, p) {}
    ~SessionHandle() override;
    std::string user;
    std::string password;                      // wiped when replaced or freed
    std::string driverName;                    // OCI_ATTR_DRIVER_NAME, as the client names itself
    std::shared_ptr<storage::Session> session; // while begun
};

struct StmtHandle : Handle {
    static constexpr Kind kind_ = Kind::Stmt;
    StmtHandle(Handle* p, std::unique_ptr<Statement> s);
    ~StmtHandle() override;
    std::unique_ptr<Statement> statement;
    ub4 prefetchRows = 1; // as set; rows come straight from the schema file either way
    RowWindow rows;       // what the client holds of the executed query (RoundTrips.h)

    // `name` kept for as long as the statement lives: a column name handed out through a
    // parameter descriptor stays readable after the descriptor is freed, as with the real
    // client. One copy per distinct name, so re-describing does not grow it.
    const std::string& keepName(const std::string& name);

private:
    std::set<std::string> columnNames;
};

struct BindHandle : Handle {
    static constexpr Kind kind_ = Kind::Bind;
    BindHandle(Handle* p, std::string key) : Handle(Kind::Bind, p), placeholder(std::move(key)) {}
    const std::string placeholder; // the statement's bind this handle made
};

struct DefineHandle : Handle {
    static constexpr Kind kind_ = Kind::Define;
    DefineHandle(Handle* p, ub4 at) : Handle(Kind::Define, p), position(at) {}
    const ub4 position; // the statement's define this handle made
};

struct DescribeHandle : Handle {
    static constexpr Kind kind_ = Kind::Describe;
    explicit DescribeHandle(Handle* p) : Handle(Kind::Describe, p) {}
};

// A select-list column as described after execution.
struct Column {
    std::string name;
    ub2 dataType = SQLT_CHR;
    ub2 dataSize = 0;
    sb2 precision = 0;
    sb1 scale = 0;
    ub1 nullable = 1;
    bool lob() const { return dataType == SQLT_BLOB || dataType == SQLT_CLOB; }
};

struct ParamHandle : Handle {
    static constexpr Kind kind_ = Kind::Param;
    ParamHandle(Handle* p, Column c) : Handle(Kind::Param, p), column(std::move(c)) {}
    Column column;
};

struct LobHandle : Handle {
    static constexpr Kind kind_ = Kind::Lob;
    explicit LobHandle(Handle* p) : Handle(Kind::Lob, p) {}
    std::int64_t id = 0; // 0: not yet filled by a fetch
    std::shared_ptr<const storage::LobFile>
        file; // the value as it was fetched; null when already gone
    // A temporary LOB's bytes (OCILobCreateTemporary until OCILobFreeTemporary), held by
    // the client; none for a fetched locator.
    std::optional<std::string> temporary;
    LobPrefetched prefetched; // what came with the row (RoundTrips.h)
};

// A ROWID descriptor. The stand-in's rows have no ROWID to put in it (see
// OCI_ATTR_ROWID in Attributes.cpp), so it holds nothing.
struct RowidHandle : Handle {
    static constexpr Kind kind_ = Kind::Rowid;
    explicit RowidHandle(Handle* p) : Handle(Kind::Rowid, p) {}
};

// Registers `h` as a child of `parent` (none for an environment) and returns it.
Handle* adopt(std::unique_ptr<Handle> h);
// Frees `h` and, first, its children. No effect on an unregistered pointer.
void destroy(Handle* h) noexcept;
// The live handle at `p` when it is of kind `k`, else null.
Handle* find(const void* p, Kind k) noexcept;

template <class T> T* lookup(const void* p) noexcept {
    return static_cast<T*>(find(p, T::kind_));
}

// Allocates `size` bytes of user memory owned by `h` and stores its address in *out.
void giveUserMemory(Handle* h, std::size_t size, void** out);

} // namespace standin::client
