// Execution of queries, DML and DDL on a session, and fetching into defines.
// Every non-query execution runs inside a savepoint, so a failed one (a lost
// session included) leaves nothing behind.
#include "standin/client/Statement.h"

#include "standin/client/BindDefine.h"
#include "standin/client/Describe.h"
#include "standin/common/OwnNames.h"
#include "standin/sql/SqlGrammar.h"
#include "standin/sql/SqlText.h"
#include "standin/storage/Catalog.h"
#include "standin/storage/LobStore.h"
#include "standin/storage/Session.h"

#include <algorithm>

namespace standin::client {

namespace {

// A savepoint around one execution: released on success, rolled back otherwise. A
// failed statement that opened the transaction ends it, so it holds no lock after.
class StatementScope {
public:
    explicit StatementScope(storage::Session& s)
        : session_(s), opened_(!s.inTransaction()),
          undo_("ROLLBACK TO " + savepoint() + "; RELEASE " + savepoint()) {
        session_.beginWrite();
        common::exec(session_.db(), ("SAVEPOINT " + savepoint()).c_str());
    }
    void release() {
        session_.link().check();
        common::exec(session_.db(), ("RELEASE " + savepoint()).c_str());
        released_ = true;
    }
    ~StatementScope() {
        if (released_ || !session_.db())
            return;
        if (opened_)
            session_.rollback();
        else
            sqlite3_exec(session_.db(), undo_.c_str(), nullptr, nullptr, nullptr);
    }

private:
    static std::string savepoint() { return std::string(common::ownStatementSavepoint.sql); }

    storage::Session& session_;
    const bool opened_;
    const std::string undo_; // built up front: the destructor allocates nothing
    bool released_ = false;
};

} // namespace

Statement::Statement(std::string text)
    : text_(std::move(text)), type_(sql::statementType(text_)),
      placeholders_(sql::placeholders(text_)), sqlId_(sql::sqlId(text_)) {}

Statement::~Statement() {
    closeCursor();
}

void Statement::closeCursor() noexcept {
    cursor_.reset();
    state_ = CursorState::None;
}

std::string Statement::bind(std::string_view name, const Binding& binding) {
    std::string key = sql::placeholderName(name);
    if (std::find(placeholders_.begin(), placeholders_.end(), key) == placeholders_.end())
        throw common::OraError(common::errc::IllegalVariable);
    if (!bindable(binding.type))
        throw common::OraError(common::errc::UnsupportedType);
    binds_[key] = binding;
    return key;
}

void Statement::bindPieces(const std::string& key, OCIBind* handle, OCICallbackInBind pieces,
                           void* context) {
    const auto b = binds_.find(key);
    if (b == binds_.end() || !b->second.atExec)
        throw common::OraError(common::errc::BadMode);
    b->second.pieces = pieces;
    b->second.piecesContext = context;
    b->second.handle = handle;
}

void Statement::define(ub4 position, const Definition& definition) {
    if (position == 0)
        throw common::OraError(common::errc::NoSuchPosition);
    defines_[position] = definition;
}

void Statement::defineDynamic(ub4 position, OCIDefine* handle, OCICallbackDefine pieces,
                              void* context) {
    const auto d = defines_.find(position);
    if (d == defines_.end() || !d->second.dynamic)
        throw common::OraError(common::errc::BadMode);
    d->second.pieces = pieces;
    d->second.piecesContext = context;
    d->second.handle = handle;
}

Definition* Statement::definitionAt(ub4 position) noexcept {
    const auto d = defines_.find(position);
    return d == defines_.end() ? nullptr : &d->second;
}

sql::Translation Statement::translate(storage::Session& session) {
    try {
        return sql::translate(text_, storage::SessionSchema(session));
    } catch (const sql::ParseError& e) {
        parseErrorOffset_ = static_cast<ub2>(std::min<std::size_t>(e.offset(), 0xFFFF));
        throw;
    }
}

common::Stmt Statement::prepareOn(storage::Session& session, const std::string& text) {
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    const int rc =
        sqlite3_prepare_v2(session.db(), text.data(), static_cast<int>(text.size()), &raw, &tail);
    common::Stmt s(raw);
    if (rc != SQLITE_OK)
        throw storage::translateFailure(session, sqlite3_extended_errcode(session.db()), type_);
    // The grammar writes exactly one statement; anything else is a fault of its own.
    if (!s || tail != text.data() + text.size())
        throw common::OraError(common::errc::InternalError,
                               "translated statement is not one statement");
    return s;
}

void Statement::bindRow(sqlite3_stmt* s, ub4 row, bool copy, const LobTargets& lobs,
                        const storage::StagedLob* const* staged) {
    const int count = sqlite3_bind_parameter_count(s);
    for (int i = 1; i <= count; ++i) {
        const char* name = sqlite3_bind_parameter_name(s, i);
        if (const int n = sql::emptyLobSlot(name)) { // EMPTY_BLOB(): after the binds
            sqlite3_bind_int64(s, i, staged[lobs.placeholders.size() + std::size_t(n) - 1]->id());
            continue;
        }
        const std::string key = sql::placeholderName(name ? name : "");
        const auto b = binds_.find(key);
        if (b == binds_.end())
            throw common::OraError(common::errc::NotAllBound);
        const auto lob = std::find(lobs.placeholders.begin(), lobs.placeholders.end(), b->first);
        // Values in pieces are taken for BLOB columns only, the one use there is for them.
        if (b->second.atExec && lob == lobs.placeholders.end())
            throw common::OraError(common::errc::Unimplemented);
        if (lob != lobs.placeholders.end()) {
            const storage::StagedLob* value = staged[lob - lobs.placeholders.begin()];
            if (value)
                sqlite3_bind_int64(s, i, value->id());
            else
                sqlite3_bind_null(s, i);
            continue;
        }
        bindValue(s, i, b->second, row, copy);
    }
}

Statement::StagedValues Statement::stageLobs(storage::Session& session, ub4 iters,
                                             const LobTargets& lobs) {
    StagedValues staged;
    storage::LobStore store(session.db(), session.link());
    auto add = [&](std::optional<storage::StagedLob> lob) {
        staged.slots.push_back(lob ? std::ptrdiff_t(staged.lobs.size()) : -1);
        if (lob) {
            session.link().wire().carry(lob->size()); // within the execute's round trip
            staged.lobs.push_back(std::move(*lob));
        }
    };
    for (ub4 row = 0; row < iters; ++row) {
        for (const std::string& placeholder : lobs.placeholders) {
            const auto b = binds_.find(placeholder);
            if (b == binds_.end())
                throw common::OraError(common::errc::NotAllBound);
            const Binding& binding = b->second;
            if (binding.atExec) {
                add(stagePieces(store, binding, row));
                continue;
            }
            if (binding.type == SQLT_BLOB) {
                const std::string* value = locatorBytes(binding, row);
                add(value ? std::optional(store.stage(value->data(), value->size()))
                          : std::nullopt);
                continue;
            }
            const BorrowedBytes bytes = bytesOf(binding, row);
            if (!binary(binding.type) && !isNull(binding, row)) {
                // Text is read as hexadecimal digits, as Oracle's implicit HEXTORAW does; a
                // number would be taken for a LOB id, so it is refused.
                if (numeric(binding.type))
                    throw common::OraError(common::errc::InconsistentTypes,
                                           "inconsistent datatypes: expected BLOB got " +
                                               std::string(typeName(binding.type)));
                if (!bytes.data) {
                    add(std::nullopt);
                    continue;
                }
                const std::string raw =
                    hexToBytes(binding.charset,
                               std::string_view(static_cast<const char*>(bytes.data), bytes.size));
                add(store.stage(raw.data(), raw.size()));
                continue;
            }
            add(bytes.data ? std::optional(store.stage(bytes.data, bytes.size)) : std::nullopt);
        }
        for (int k = 0; k < lobs.emptyLobs; ++k) // EMPTY_BLOB(): no bytes, but not NULL
            add(store.stage(nullptr, 0));
    }
    return staged;
}

std::optional<storage::StagedLob> Statement::stagePieces(storage::LobStore& store,
                                                         const Binding& binding, ub4 row) {
    // Polling (OCI_NEED_DATA answers) is not offered: only the callback way.
    if (!binding.pieces)
        throw common::OraError(common::errc::Unimplemented);
    bool first = true;
    auto next = [&]() -> storage::LobStore::Piece {
        void* buffer = nullptr;
        ub4 length = 0;
        ub1 piece = first ? OCI_FIRST_PIECE : OCI_NEXT_PIECE;
        void* indicator = nullptr;
        const sb4 answer = binding.pieces(binding.piecesContext, binding.handle, row, 0, &buffer,
                                          &length, &piece, &indicator);
        if (answer != OCI_CONTINUE)
            throw common::OraError(common::errc::CallbackError);
        const bool null = indicator && *static_cast<const sb2*>(indicator) == OCI_IND_NULL;
        const bool last = piece == OCI_ONE_PIECE || piece == OCI_LAST_PIECE;
        const bool inOrder =
            piece <= OCI_LAST_PIECE &&
            (first ? piece != OCI_NEXT_PIECE : piece == OCI_NEXT_PIECE || piece == OCI_LAST_PIECE);
        // NULL is a whole value, given in one piece; a piece out of order is refused, and
        // so is an empty one that is not the last, which could go on for ever.
        if (!inOrder || (null && piece != OCI_ONE_PIECE) || (length > 0 && !buffer) ||
            (length == 0 && !last))
            throw common::OraError(common::errc::BadMode);
        first = false;
        return {null ? nullptr : buffer, null ? 0 : length, last};
    };
    storage::StagedLob lob = store.stage(next);
    // No bytes at all is NULL, as for a value bound in place.
    if (lob.size() == 0)
        return std::nullopt;
    return lob;
}

Outcome Statement::execute(const std::shared_ptr<storage::Session>& session, ub4 iters, ub4 mode) {
    session->checkAlive();
    closeCursor();
    session_ = session;
    rowCount_ = rowsFetched_ = 0;
    parseErrorOffset_ = 0;
    try {
        return executeOn(*session, iters, mode);
    } catch (const common::OraError& e) {
        session->raiseLoss(e);
        throw;
    }
}

Outcome Statement::executeOn(storage::Session& session, ub4 iters, ub4 mode) {
    if (mode & OCI_DESCRIBE_ONLY) {
        if (!isQuery())
            throw common::OraError(common::errc::ZeroIterations);
        cursor_ = prepareOn(session, translate(session).sqlite);
        describe(session);
        closeCursor();
        return {};
    }
    if (isQuery())
        return runQuery(session, iters);
    if (iters == 0)
        throw common::OraError(common::errc::ZeroIterations);
    // The server reads the whole text before it runs any of it.
    const sql::Translation tr = translate(session);
    switch (tr.kind) {
    case sql::Translation::Commit:
        session.commit();
        return {};
    case sql::Translation::Rollback:
        session.rollback();
        return {};
    case sql::Translation::CreateTable:
    case sql::Translation::DropTable:
        // DDL commits what came before it and itself, whether or not it succeeds.
        session.commit();
        {
            StatementScope scope(session);
            storage::runDdl(session, tr);
            scope.release();
        }
        session.commit();
        return {};
    default:
        break;
    }
    // LOB bytes are written before the write lock is taken, so it is held for the row only.
    const LobTargets lobs{tr.table, tr.lobPlaceholders, tr.emptyLobs};
    StagedValues staged = stageLobs(session, iters, lobs);
    {
        StatementScope scope(session);
        runDml(session, iters, tr.sqlite, lobs, staged);
        scope.release();
    }
    session.adoptLobs(std::move(staged.lobs));
    if (mode & OCI_COMMIT_ON_SUCCESS)
        session.commit();
    return {};
}

void Statement::runDml(storage::Session& session, ub4 iters, const std::string& text,
                       const LobTargets& lobs, const StagedValues& staged) {
    common::Stmt s = prepareOn(session, text);
    storage::LobStore store(session.db(), session.link());
    const std::size_t perRow = lobs.placeholders.size() + std::size_t(lobs.emptyLobs);
    for (ub4 row = 0; row < iters; ++row) {
        // This row's values: its placeholders', then its EMPTY_BLOB() values (null: SQL NULL).
        std::vector<const storage::StagedLob*> values(perRow, nullptr);
        for (std::size_t k = 0; k < perRow; ++k) {
            const std::ptrdiff_t slot = staged.slots[row * perRow + k];
            if (slot < 0)
                continue;
            values[k] = &staged.lobs[std::size_t(slot)];
            store.add(*values[k], lobs.table);
        }
        bindRow(s.get(), row, false, lobs, values.data());
        common::nextRow(s.get(),
                        [&](int rc) { return storage::translateFailure(session, rc, type_); });
        rowCount_ += static_cast<ub4>(sqlite3_changes(session.db()));
        sqlite3_reset(s.get());
        sqlite3_clear_bindings(s.get());
    }
}

Outcome Statement::runQuery(storage::Session& session, ub4 iters) {
    if (iters > 0 && defines_.empty())
        throw common::OraError(common::errc::DefineNotDone);
    cursor_ = prepareOn(session, translate(session).sqlite);
    bindRow(cursor_.get(), 0, true, {}, nullptr);
    bool hasRow = false;
    try {
        hasRow = common::nextRow(
            cursor_.get(), [&](int rc) { return storage::translateFailure(session, rc, type_); });
    } catch (...) {
        closeCursor();
        throw;
    }
    state_ = hasRow ? CursorState::Row : CursorState::Done;
    describe(session);
    if (iters == 0)
        return {};
    return fetchFrom(session, iters);
}

void Statement::describe(storage::Session& session) {
    columns_.clear();
    const int n = sqlite3_column_count(cursor_.get());
    for (int i = 0; i < n; ++i)
        columns_.push_back(
            describeColumn(session.db(), cursor_.get(), i, state_ == CursorState::Row));
}

Outcome Statement::fetch(ub4 rows, ub2 orientation) {
    if (orientation != 0 && orientation != OCI_FETCH_NEXT)
        throw common::OraError(common::errc::InvalidFetch);
    const std::shared_ptr<storage::Session> session = session_.lock();
    if (state_ == CursorState::None || !session)
        throw common::OraError(common::errc::NotExecuted);
    session->checkAlive();
    try {
        return fetchFrom(*session, rows);
    } catch (const common::OraError& e) {
        session->raiseLoss(e);
        throw;
    }
}

Outcome Statement::fetchFrom(storage::Session& session, ub4 rows) {
    rowsFetched_ = 0;
    if (rows == 0) { // cancels the cursor
        closeCursor();
        return {};
    }
    if (state_ == CursorState::Ended)
        throw common::OraError(common::errc::FetchOutOfSequence);
    if (defines_.empty())
        throw common::OraError(common::errc::DefineNotDone);
    Outcome outcome;
    for (ub4 row = 0; row < rows && state_ == CursorState::Row; ++row) {
        for (const auto& [position, definition] : defines_) {
            if (position > columns_.size())
                throw common::OraError(common::errc::NoSuchPosition);
            const int i = static_cast<int>(position - 1);
            if (int warning = deliver(session, cursor_.get(), i, columns_[i], definition, row)) {
                outcome.status = Outcome::SuccessWithInfo;
                outcome.warning = common::OraError(warning);
            }
        }
        ++rowsFetched_;
        ++rowCount_;
        if (!common::nextRow(cursor_.get(), [&](int rc) {
                return storage::translateFailure(session, rc, type_);
            })) {
            state_ = CursorState::Done;
            sqlite3_reset(cursor_.get()); // ends the read transaction at once
        }
    }
    if (rowsFetched_ < rows && state_ == CursorState::Done) {
        state_ = CursorState::Ended;
        return Outcome{Outcome::NoData, common::OraError(common::errc::NoDataFound)};
    }
    return outcome;
}

} // namespace standin::client
