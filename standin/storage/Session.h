// A database session: one SQLite connection on the user's schema file, its
// open transaction, and the link to the "server" it came through. Every
// session is registered so that the test hook can lose them all at once.
#pragma once

#include "standin/common/Service.h"
#include "standin/common/Sqlite.h"
#include "standin/storage/Link.h"
#include "standin/storage/LobFiles.h"

#include <memory>
#include <string>
#include <vector>

namespace standin::storage {

class Session {
public:
    // Opens (creating on first use) the schema file of `user` and prepares the stand-in's
    // own tables in it, taking over those of a file an older stand-in wrote (see
    // OwnSchema.h). `link` is shared with the server handle.
    Session(const common::ServiceRef& service, std::string user, std::shared_ptr<Link> link);
    // Rolls back an open transaction, as a server does for a client that went away.
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    const std::string& user() const noexcept { return user_; }
    const common::ServiceRef& service() const noexcept { return service_; }
    Link& link() noexcept { return *link_; }
    // The connection; valid after checkAlive() succeeded.
    sqlite3* db() const noexcept { return db_.get(); }

    // Throws ORA-03113/03114 when the link is lost, after rolling back the open
    // transaction and closing the connection.
    void checkAlive();
    // For a failure `e` of work on this session: when the link is lost, throws its
    // ORA-03113/03114 instead (whatever SQLite call the loss interrupted); else no effect.
    void raiseLoss(const common::OraError& e);

    // Opens a write transaction unless one is open (takes the schema's write lock).
    void beginWrite();
    bool inTransaction() const noexcept { return db_ && !sqlite3_get_autocommit(db_.get()); }
    // Commits the open transaction (none: no effect), then removes the files of LOB
    // values it made unreachable. A COMMIT that fails rolls the transaction back and
    // throws the server error of its class; the files of the values it staged stay
    // for the orphan sweep, since such a commit may yet turn out to have happened.
    void commit();
    // Rolls back the open transaction and removes the LOB values it staged.
    void rollback() noexcept;
    // Hands the LOB values a statement of the open transaction staged to it: they stay
    // with its commit and go with its rollback.
    void adoptLobs(std::vector<StagedLob>&& lobs);
    // Commits and closes, as OCISessionEnd does; ORA-03113/03114 when the link is lost.
    void end();

    // How many sessions are open in the process.
    static unsigned long openCount() noexcept;
    // The hook behind SelvaneStandin_LoseSessions: marks the link of every open session
    // lost and interrupts what runs on it. `reported`: the caller, in the thread doing the
    // work, reports ORA-03113 itself, so the links go straight to ORA-03114 and nothing
    // is interrupted.
    static void loseAll(bool reported = false) noexcept;

private:
    void close() noexcept;

    common::ServiceRef service_;
    std::string user_;
    std::shared_ptr<Link> link_;
    common::Db db_;
    std::vector<StagedLob> staged_; // values of the open transaction
};

} // namespace standin::storage
