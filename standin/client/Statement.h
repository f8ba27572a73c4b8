// One prepared statement: its text, binds and defines (by address, read and
// written at execute and fetch time as OCI does), and for a query its cursor
// and column descriptions. Preparing is local; the server sees the text only
// when the statement executes.
#pragma once

#include "standin/client/Handles.h"
#include "standin/common/Sqlite.h"
#include "standin/sql/SqlGrammar.h"
#include "standin/storage/LobFiles.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace standin::storage {
class LobStore;
class Session;
} // namespace standin::storage

namespace standin::client {

// The caller's array of actual lengths: ub2 elements for OCIBindByName and
// OCIDefineByPos, ub4 for their "2" forms; none when both are null.
struct Lengths {
    ub2* narrow = nullptr;
    ub4* wide = nullptr;
    explicit operator bool() const noexcept { return narrow || wide; }
    std::uint64_t at(ub4 row) const noexcept { return wide ? wide[row] : narrow[row]; }
    // Stores `n` into element `row`, capped at the element's largest value.
    void set(ub4 row, std::uint64_t n) const noexcept {
        if (wide)
            wide[row] = static_cast<ub4>(std::min<std::uint64_t>(n, 0xFFFFFFFFu));
        else if (narrow)
            narrow[row] = static_cast<ub2>(std::min<std::uint64_t>(n, 0xFFFFu));
    }
};

struct Binding {
    void* value = nullptr;
    orasb8 size = 0;
    ub2 type = 0;
    sb2* indicator = nullptr;
    Lengths length;
    ub2 charset = OCI_CHARSET_AL32UTF8; // of text values
    // OCI_DATA_AT_EXEC: no value in place; `pieces` (set by OCIBindDynamic) hands it
    // over piece by piece while the statement executes.
    bool atExec = false;
    OCICallbackInBind pieces = nullptr;
    void* piecesContext = nullptr;
    OCIBind* handle = nullptr; // passed back to `pieces`
};

struct Definition {
    void* value = nullptr;
    orasb8 size = 0;
    ub2 type = 0;
    sb2* indicator = nullptr;
    Lengths length;
    ub2* returnCode = nullptr;
    ub2 charset = OCI_CHARSET_AL32UTF8; // of text values
    // OCI_DYNAMIC_FETCH: no buffer in place; `pieces` (set by OCIDefineDynamic) gives a
    // buffer for each piece of the value while the row is fetched.
    bool dynamic = false;
    OCICallbackDefine pieces = nullptr;
    void* piecesContext = nullptr;
    OCIDefine* handle = nullptr; // passed back to `pieces`
    LobPrefetch lobPrefetch{};   // set on the define handle after the define
};

// What an execution or fetch ended with; warnings go with SuccessWithInfo.
struct Outcome {
    enum Status { Success, SuccessWithInfo, NoData } status = Success;
    std::optional<common::OraError> warning;
};

class Statement {
public:
    explicit Statement(std::string text);
    ~Statement();

    ub2 type() const noexcept { return type_; }
    bool isQuery() const noexcept { return type_ == OCI_STMT_SELECT; }

    // ORA-01036 when the text has no such placeholder; ORA-03115 for an unsupported type.
    // Returns the placeholder's key, by which bindPieces() finds the bind again.
    std::string bind(std::string_view name, const Binding& binding);
    // Gives the OCI_DATA_AT_EXEC bind `key` its callback; ORA-24300 for a bind made
    // without that mode.
    void bindPieces(const std::string& key, OCIBind* handle, OCICallbackInBind pieces,
                    void* context);
    // Position from 1; ORA-24334 for 0.
    void define(ub4 position, const Definition& definition);
    // Gives the OCI_DYNAMIC_FETCH define at `position` its callback; ORA-24300 for a
    // define made without that mode.
    void defineDynamic(ub4 position, OCIDefine* handle, OCICallbackDefine pieces, void* context);
    // The define at `position`, null when there is none.
    Definition* definitionAt(ub4 position) noexcept;

    // Runs the statement on `session` (iters: 0 for a query, else the row count).
    Outcome execute(const std::shared_ptr<storage::Session>& session, ub4 iters, ub4 mode);
    // The next `rows` rows of an executed query into the defines.
    Outcome fetch(ub4 rows, ub2 orientation);

    const std::vector<Column>& columns() const noexcept { return columns_; }
    ub4 rowCount() const noexcept { return rowCount_; }
    // OCI_ATTR_SQL_ID: the server's identifier of the text (see sql::sqlId).
    const std::string& sqlId() const noexcept { return sqlId_; }
    ub4 rowsFetched() const noexcept { return rowsFetched_; }
    // OCI_ATTR_PARSE_ERROR_OFFSET: the byte offset of the fault when the last execution's
    // text was refused (65535 at most), else 0.
    ub2 parseErrorOffset() const noexcept { return parseErrorOffset_; }

private:
    Outcome executeOn(storage::Session& session, ub4 iters, ub4 mode);
    Outcome fetchFrom(storage::Session& session, ub4 rows);
    Outcome runQuery(storage::Session& session, ub4 iters);
    // The placeholders whose binds feed a BLOB column of the DML's table, and how many
    // EMPTY_BLOB() values each row stores.
    struct LobTargets {
        std::string table;
        std::vector<std::string> placeholders;
        int emptyLobs = 0;
    };
    // The LOB values of every row, written before any row changes.
    struct StagedValues {
        std::vector<storage::StagedLob> lobs;
        // Row by row, placeholder by placeholder, then the EMPTY_BLOB() values: the index
        // in `lobs`, or -1 for SQL NULL.
        std::vector<std::ptrdiff_t> slots;
    };
    // Text bound to a LOB placeholder spells its bytes in hexadecimal; a number is
    // ORA-00932. An OCI_DATA_AT_EXEC bind is read from its callback piece by piece.
    StagedValues stageLobs(storage::Session& session, ub4 iters, const LobTargets& lobs);
    // One OCI_DATA_AT_EXEC value of row `row`; none for NULL or no bytes.
    std::optional<storage::StagedLob> stagePieces(storage::LobStore& store, const Binding& binding,
                                                  ub4 row);
    void runDml(storage::Session& session, ub4 iters, const std::string& text,
                const LobTargets& lobs, const StagedValues& staged);
    // The statement checked against the session's schema and written for SQLite.
    // A refusal of the text records its offset for parseErrorOffset().
    sql::Translation translate(storage::Session& session);
    common::Stmt prepareOn(storage::Session& session, const std::string& text);
    // Binds element `row` of every bind to `s`; binds for LOB placeholders bind the id of
    // `staged[k]` (k: index in lobs.placeholders; null binds SQL NULL), EMPTY_BLOB() n
    // that of staged[placeholders + n - 1].
    void bindRow(sqlite3_stmt* s, ub4 row, bool copy, const LobTargets& lobs,
                 const storage::StagedLob* const* staged);
    void describe(storage::Session& session);
    void closeCursor() noexcept;

    std::string text_;
    ub2 type_;
    std::vector<std::string> placeholders_;
    std::string sqlId_;
    std::map<std::string, Binding> binds_;
    std::map<ub4, Definition> defines_;

    std::weak_ptr<storage::Session> session_; // of the last execution
    common::Stmt cursor_;
    enum class CursorState { None, Row, Done, Ended } state_ = CursorState::None;
    std::vector<Column> columns_;
    ub4 rowCount_ = 0;
    ub4 rowsFetched_ = 0;
    ub2 parseErrorOffset_ = 0;
};

} // namespace standin::client
