// Sessions, their transactions and the registry of open ones.
#include "standin/storage/Session.h"

#include "standin/hooks/Counters.h"
#include "standin/hooks/FaultVfs.h"
#include "standin/sql/ColumnTypes.h"
#include "standin/storage/LobStore.h"
#include "standin/storage/OwnSchema.h"

#include <mutex>
#include <set>

namespace standin::storage {

namespace {

std::mutex registryMutex;
// Never destroyed: a client's exit handlers may end sessions after static destructors ran.
std::set<Session*>& registry() {
    static auto* const sessions = new std::set<Session*>;
    return *sessions;
}

// Per connection: it lives in the temporary schema, never in the user's file.
const char* const dual = "CREATE TEMP VIEW IF NOT EXISTS DUAL AS SELECT 'X' AS DUMMY";

} // namespace

void Link::markLost() noexcept {
    int expected = Up;
    state_.compare_exchange_strong(expected, Lost);
}

void Link::check() {
    int state = state_.load();
    if (state == Up)
        return;
    if (state == Lost && state_.compare_exchange_strong(state, Reported))
        throw common::OraError(common::errc::EndOfChannel);
    throw common::OraError(common::errc::NotConnected);
}

Session::Session(const common::ServiceRef& service, std::string user, std::shared_ptr<Link> link)
    : service_(service), user_(std::move(user)), link_(std::move(link)),
      db_(common::open(service.schemaPath(user_), true, hooks::faultVfsName())) {
    prepareOwnSchema(db_.get());
    common::exec(db_.get(), dual);
    sql::installColumnTypes(db_.get());
    {
        LobStore lobs(db_.get(), *link_);
        lobs.collect();
        lobs.sweepOrphans();
    }
    std::lock_guard lock(registryMutex);
    registry().insert(this);
    hooks::countSessionBegun();
}

Session::~Session() {
    close();
}

void Session::close() noexcept {
    {
        std::lock_guard lock(registryMutex);
        registry().erase(this);
    }
    if (db_) {
        rollback();
        db_.reset();
    }
}

void Session::checkAlive() {
    if (!link_->lost() && db_)
        return;
    close();
    link_->check();
    throw common::OraError(common::errc::NotConnected);
}

void Session::raiseLoss(const common::OraError& e) {
    if (!link_->lost() || e.code() == common::errc::EndOfChannel ||
        e.code() == common::errc::NotConnected)
        return;
    close();
    link_->check();
}

// The client's transaction is begun, committed and rolled back by separate calls, so
// no scope can hold it as common::WriteTransaction holds the one-call ones.
void Session::beginWrite() {
    if (!inTransaction())
        common::exec(db_.get(), "BEGIN IMMEDIATE");
}

void Session::commit() {
    if (!inTransaction())
        return;
    if (sqlite3_exec(db_.get(), "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        const common::OraError failed = common::failure(db_.get());
        // A commit that failed may still turn up committed (its log reached the disk
        // before the failure): the staged values' files stay, for the orphan sweep to
        // remove once the database says no row names them.
        for (StagedLob& lob : staged_)
            lob.keep();
        rollback();
        throw failed;
    }
    for (StagedLob& lob : staged_)
        lob.keep();
    staged_.clear();
    LobStore(db_.get(), *link_).collect();
}

void Session::rollback() noexcept {
    if (inTransaction())
        sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    staged_.clear();
}

void Session::adoptLobs(std::vector<StagedLob>&& lobs) {
    staged_.reserve(staged_.size() + lobs.size());
    for (StagedLob& lob : lobs)
        staged_.push_back(std::move(lob));
    lobs.clear();
}

void Session::end() {
    checkAlive();
    try {
        commit();
    } catch (...) {
        close();
        throw;
    }
    close();
}

unsigned long Session::openCount() noexcept {
    std::lock_guard lock(registryMutex);
    return registry().size();
}

void Session::loseAll(bool reported) noexcept {
    std::lock_guard lock(registryMutex);
    for (Session* s : registry()) {
        if (reported) {
            s->link().markClosed();
            continue;
        }
        s->link().markLost();
        if (s->db())
            sqlite3_interrupt(s->db());
    }
}

} // namespace standin::storage
