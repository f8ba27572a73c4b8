// Execution of queries, DML and DDL on a session, and fetching into defines.
// Every non-query execution runs inside a savepoint, so a failed one (a lost
// session included) leaves nothing behind.
#include "standin/Statement.h"

#include "standin/Catalog.h"
#include "standin/Convert.h"
#include "standin/LobStore.h"
#include "standin/Session.h"
#include "standin/SqlText.h"

#include <algorithm>

namespace standin {

namespace {

// The statement type alone is not enough: statementType() gives 0 for TRUNCATE, RENAME and
// COMMENT, so those are recognised by their first token.
bool isDdl(ub2 type, std::string_view text) {
    if (type == OCI_STMT_CREATE || type == OCI_STMT_DROP || type == OCI_STMT_ALTER)
        return true;
    const auto t = sqltext::tokenize(text);
    return !t.empty() && (t[0].is("TRUNCATE") || t[0].is("RENAME") || t[0].is("COMMENT"));
}

// A savepoint around one execution: released on success, rolled back otherwise.
class StatementScope {
public:
    explicit StatementScope(Session& s) : session_(s) {
        // The order matters: in SQLite a SAVEPOINT issued outside a transaction opens one itself,
        // and its RELEASE would then commit.
        session_.beginWrite();
        sql::exec(session_.db(), "SAVEPOINT selvane_statement");
    }
    void release() {
        // The link is checked while the savepoint can still be undone. If this or the RELEASE
        // throws, released_ stays false and the destructor rolls back.
        session_.link().check();
        sql::exec(session_.db(), "RELEASE selvane_statement");
        released_ = true;
    }
    ~StatementScope() {
        // ROLLBACK TO undoes the changes but leaves the savepoint open, hence the RELEASE after
        // it. The result is ignored because a destructor that runs during unwinding must not
        // throw.
        if (!released_ && session_.db())
            sqlite3_exec(session_.db(), "ROLLBACK TO selvane_statement; RELEASE selvane_statement",
                         nullptr, nullptr, nullptr);
    }

private:
    Session& session_;
    bool released_ = false;
};

} // namespace

// The type and the placeholders are computed from text_, not from the moved-from parameter, so
// text_ must be declared before them in the class.
Statement::Statement(std::string text)
    : text_(std::move(text)), type_(sqltext::statementType(text_)),
      placeholders_(sqltext::placeholders(text_)) {}

Statement::~Statement() {
    closeCursor();
}

// Binds, defines and column descriptions are kept, so the statement can be executed again without
// repeating them. With the state at None, fetch() reports that nothing was executed.
void Statement::closeCursor() noexcept {
    cursor_.reset();
    state_ = CursorState::None;
}

void Statement::bind(std::string_view name, const Binding& binding) {
    // ":ts_no" and "ts_no" lead to the same key, TS_NO. Binding a name again replaces the earlier
    // binding, and values are read from it at execution.
    const std::string key = sqltext::placeholderName(name);
    if (std::find(placeholders_.begin(), placeholders_.end(), key) == placeholders_.end())
        throw OraError(ora::IllegalVariable);
    if (!convert::bindable(binding.type))
        throw OraError(ora::UnsupportedType);
    binds_[key] = binding;
}

void Statement::define(ub4 position, const Definition& definition) {
    // Positions count from 1. Too high a position is found at fetch time, because a define may
    // come before the columns are known.
    if (position == 0)
        throw OraError(ora::NoSuchPosition);
    defines_[position] = definition;
}

sql::Stmt Statement::prepareOn(Session& session) {
    const std::string_view text = sqltext::trimmedStatement(text_);
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    // The length is passed explicitly because the trimmed view need not end in a null character.
    // SQLite compiles the first statement and sets tail to what follows it.
    const int rc =
        sqlite3_prepare_v2(session.db(), text.data(), static_cast<int>(text.size()), &raw, &tail);
    // Takes ownership before the checks, so the throws below do not leak the handle.
    sql::Stmt s(raw);
    if (rc != SQLITE_OK)
        throw catalog::translate(session, sqlite3_extended_errcode(session.db()), type_);
    // The handle is null when the text holds nothing but blanks or comments. A tail with more than
    // blanks means a second statement: "SELECT 1; SELECT 2" leaves " SELECT 2" and is refused.
    if (!s ||
        std::string_view(tail, text.data() + text.size() - tail).find_first_not_of(" \t\r\n") !=
            std::string_view::npos)
        throw OraError(type_ == OCI_STMT_UNKNOWN ? ora::InvalidSql : ora::NotProperlyEnded);
    return s;
}

void Statement::bindRow(sqlite3_stmt* s, ub4 row, bool copy, const LobTargets& lobs,
                        const StagedLob* const* staged) {
    const int count = sqlite3_bind_parameter_count(s);
    // SQLite numbers parameters from 1 and gives a repeated name one index, so a placeholder used
    // twice is bound once.
    for (int i = 1; i <= count; ++i) {
        const char* name = sqlite3_bind_parameter_name(s, i);
        // A nameless parameter such as '?' has a null name. It becomes an empty string here and is
        // normally reported as not bound.
        const auto b = binds_.find(sqltext::placeholderName(name ? name : ""));
        if (b == binds_.end())
            throw OraError(ora::NotAllBound);
        const auto lob = std::find(lobs.placeholders.begin(), lobs.placeholders.end(), b->first);
        if (lob != lobs.placeholders.end() && convert::binary(b->second.type)) {
            // staged runs parallel to lobs.placeholders. It may be null when that list is empty,
            // as for queries, because this branch is then never reached. The column receives the
            // LOB's id, not its bytes.
            const StagedLob* value = staged[lob - lobs.placeholders.begin()];
            if (value)
                sqlite3_bind_int64(s, i, value->id());
            else
                sqlite3_bind_null(s, i);
            continue;
        }
        // copy is true for queries, whose cursor is stepped again in later fetch() calls, and
        // false for DML, which steps at once and then clears its bindings.
        convert::bindValue(s, i, b->second, row, copy);
    }
}

Statement::LobTargets Statement::lobTargets(Session& session) const {
    // Binary binds that feed a BLOB column become LOB values.
    LobTargets lobs;
    if (auto targets = sqltext::dmlTargets(text_)) {
        lobs.table = targets->table;
        const auto columns = catalog::columnsOf(session.db(), lobs.table);
        for (const auto& v : targets->values) {
            // Columns match by name, or by index when the INSERT lists none: position 1 matches
            // columns[1]. The pointer difference gives that index, which is why c must be a
            // reference into columns.
            const bool blob = std::any_of(columns.begin(), columns.end(), [&](const auto& c) {
                return c.blob && (c.name == v.column ||
                                  (v.position >= 0 && &c - columns.data() == v.position));
            });
            if (blob)
                lobs.placeholders.push_back(v.placeholder);
        }
    }
    return lobs;
}

std::vector<StagedLob> Statement::stageLobs(Session& session, ub4 iters, const LobTargets& lobs) {
    std::vector<StagedLob> staged;
    LobStore store(session.db(), session.link());
    // Values are staged row by row and, within a row, in placeholder order. A null value adds no
    // entry, so with two placeholders and two rows, one null leaves three entries. runDml() relies
    // on this order.
    for (ub4 row = 0; row < iters; ++row) {
        for (const std::string& placeholder : lobs.placeholders) {
            const auto b = binds_.find(placeholder);
            // An unbound placeholder is no error here; bindRow() reports it when the row is bound.
            if (b == binds_.end() || !convert::binary(b->second.type))
                continue;
            const convert::Bytes bytes = convert::bytesOf(b->second, row);
            if (bytes.data)
                staged.push_back(store.stage(bytes.data, bytes.size));
        }
    }
    return staged;
}

Outcome Statement::execute(const std::shared_ptr<Session>& session, ub4 iters, ub4 mode) {
    session->checkAlive();
    // A new execution discards the previous cursor before anything else can fail, so no rows of
    // the old result can be fetched afterwards.
    closeCursor();
    session_ = session;
    rowCount_ = rowsFetched_ = 0;
    try {
        return executeOn(*session, iters, mode);
    } catch (const OraError& e) {
        // Gives the session the chance to raise its own error for a lost connection. If it
        // returns, the original error is passed on.
        session->raiseLoss(e);
        throw;
    }
}

Outcome Statement::executeOn(Session& session, ub4 iters, ub4 mode) {
    if (mode & OCI_DESCRIBE_ONLY) {
        if (!isQuery())
            throw OraError(ora::ZeroIterations);
        // Nothing is bound or stepped in this mode. The cursor exists just long enough to fill
        // columns_, and the statement is left unexecuted.
        cursor_ = prepareOn(session);
        describe(session);
        closeCursor();
        return {};
    }
    if (isQuery())
        return runQuery(session, iters);
    if (iters == 0)
        throw OraError(ora::ZeroIterations);
    // Also rejects a trailing ';' before the DDL branch below can commit the caller's pending
    // work.
    const std::string_view text = sqltext::trimmedStatement(text_);
    if (type_ == OCI_STMT_COMMIT || type_ == OCI_STMT_ROLLBACK) {
        if (type_ == OCI_STMT_COMMIT)
            session.commit();
        else
            session.rollback();
        return {};
    }
    if (isDdl(type_, text)) {
        // DDL commits what came before it and itself, whether or not it succeeds.
        session.commit();
        {
            StatementScope scope(session);
            catalog::runDdl(session, text, type_);
            // The savepoint has to be released before the commit that follows, so the scope ends
            // in its own block. If runDdl() throws, its changes are undone, but the commit before
            // it stands.
            scope.release();
        }
        session.commit();
        return {};
    }
    // LOB bytes are written before the write lock is taken, so it is held for the row only.
    const LobTargets lobs = lobTargets(session);
    std::vector<StagedLob> staged = stageLobs(session, iters, lobs);
    {
        StatementScope scope(session);
        runDml(session, iters, lobs, staged);
        scope.release();
    }
    // The session takes over the LOBs only once the rows that refer to them have passed the
    // release. A failure in runDml() skips this step.
    session.adoptLobs(std::move(staged));
    if (mode & OCI_COMMIT_ON_SUCCESS)
        session.commit();
    return {};
}

void Statement::runDml(Session& session, ub4 iters, const LobTargets& lobs,
                       const std::vector<StagedLob>& staged) {
    // Compiled once and run again for each row of the array bind.
    sql::Stmt s = prepareOn(session);
    LobStore store(session.db(), session.link());
    auto next = staged.begin();
    for (ub4 row = 0; row < iters; ++row) {
        // This row's staged values, in the order stageLobs() made them (null: SQL NULL).
        std::vector<const StagedLob*> values(lobs.placeholders.size(), nullptr);
        for (std::size_t k = 0; k < lobs.placeholders.size(); ++k) {
            const auto b = binds_.find(lobs.placeholders[k]);
            // This test must agree with the one in stageLobs(), or next would drift and pair rows
            // with the wrong LOBs. With one placeholder and a null in row 0, row 0 takes nothing
            // and row 1 takes staged[0].
            if (b == binds_.end() || !convert::binary(b->second.type) ||
                !convert::bytesOf(b->second, row).data)
                continue;
            values[k] = &*next++;
            store.add(*values[k], lobs.table);
        }
        bindRow(s.get(), row, false, lobs, values.data());
        const int rc = sqlite3_step(s.get());
        if (rc != SQLITE_DONE && rc != SQLITE_ROW)
            throw catalog::translate(session, sqlite3_extended_errcode(session.db()), type_);
        // sqlite3_changes() covers just the latest execution, so the counts are summed: rows that
        // update 3 and 2 records give 5.
        rowCount_ += static_cast<ub4>(sqlite3_changes(session.db()));
        // SQLite refuses new bindings on a statement that has been stepped and not reset. Clearing
        // them also drops references to the caller's buffers.
        sqlite3_reset(s.get());
        sqlite3_clear_bindings(s.get());
    }
}

Outcome Statement::runQuery(Session& session, ub4 iters) {
    if (iters > 0 && defines_.empty())
        throw OraError(ora::DefineNotDone);
    cursor_ = prepareOn(session);
    // A query uses row 0 of its binds, whatever iters says, since iters is here the number of rows
    // to fetch.
    bindRow(cursor_.get(), 0, true, {}, nullptr);
    // The first step happens at execution, so errors surface now. The row it finds stays current
    // in the cursor until a fetch delivers it.
    const int rc = sqlite3_step(cursor_.get());
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        // The error is translated before the cursor is closed, because the code is read from the
        // connection and later calls on it may change it.
        const OraError e =
            catalog::translate(session, sqlite3_extended_errcode(session.db()), type_);
        closeCursor();
        throw e;
    }
    state_ = rc == SQLITE_ROW ? CursorState::Row : CursorState::Done;
    // Runs after the step, so that state_ tells convert::describe() whether there is a current row
    // to look at.
    describe(session);
    if (iters == 0)
        return {};
    return fetchFrom(session, iters);
}

void Statement::describe(Session& session) {
    columns_.clear();
    const int n = sqlite3_column_count(cursor_.get());
    for (int i = 0; i < n; ++i)
        columns_.push_back(
            convert::describe(session.db(), cursor_.get(), i, state_ == CursorState::Row));
}

Outcome Statement::fetch(ub4 rows, ub2 orientation) {
    if (orientation != 0 && orientation != OCI_FETCH_NEXT)
        throw OraError(ora::InvalidFetch);
    const std::shared_ptr<Session> session = session_.lock();
    // Also the result after a fetch of 0 rows has cancelled the cursor, or when the session no
    // longer exists.
    if (state_ == CursorState::None || !session)
        throw OraError(ora::NotExecuted);
    session->checkAlive();
    try {
        return fetchFrom(*session, rows);
    } catch (const OraError& e) {
        session->raiseLoss(e);
        throw;
    }
}

Outcome Statement::fetchFrom(Session& session, ub4 rows) {
    rowsFetched_ = 0;
    if (rows == 0) { // cancels the cursor
        closeCursor();
        return {};
    }
    // Ended means that the end of the data has already been reported once; Done means that it has
    // not.
    if (state_ == CursorState::Ended)
        throw OraError(ora::FetchOutOfSequence);
    if (defines_.empty())
        throw OraError(ora::DefineNotDone);
    Outcome outcome;
    // The cursor stays one row ahead. With 3 rows and fetches of 2, the first call delivers 2 and
    // steps onto the third; the second delivers 1, reaches Done and returns NoData.
    for (ub4 row = 0; row < rows && state_ == CursorState::Row; ++row) {
        for (const auto& [position, definition] : defines_) {
            if (position > columns_.size())
                throw OraError(ora::NoSuchPosition);
            const int i = static_cast<int>(position - 1);
            // A non-zero result is a warning and does not stop the fetch: the row still counts. If
            // several values warn, the last warning is the one returned.
            if (int warning =
                    convert::deliver(session, cursor_.get(), i, columns_[i], definition, row)) {
                outcome.status = Outcome::SuccessWithInfo;
                outcome.warning = OraError(warning);
            }
        }
        ++rowsFetched_;
        ++rowCount_;
        // Steps on only after all defines are filled, because SQLite's column values belong to the
        // current row and are lost with the next step.
        const int rc = sqlite3_step(cursor_.get());
        if (rc == SQLITE_DONE) {
            state_ = CursorState::Done;
            sqlite3_reset(cursor_.get()); // ends the read transaction at once
        } else if (rc != SQLITE_ROW) {
            const OraError e =
                catalog::translate(session, sqlite3_extended_errcode(session.db()), type_);
            throw e;
        }
    }
    // A fetch that is exactly filled succeeds even if it took the last row; the next one then
    // returns NoData with 0 rows. After a partly filled fetch, rowsFetched_ tells how many rows
    // arrived.
    if (rowsFetched_ < rows && state_ == CursorState::Done) {
        state_ = CursorState::Ended;
        return Outcome{Outcome::NoData, OraError(ora::NoDataFound)};
    }
    return outcome;
}

} // namespace standin
