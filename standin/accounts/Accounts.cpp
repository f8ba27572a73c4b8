// Accounts of one service in <service>/accounts.db. Passwords are kept only as
// crypto_pwhash_str (Argon2id) hashes at the account limits below (the minimum
// ones in tests that ask for them, see cheapHashVariable).
#include "standin/accounts/Accounts.h"

#include "base/Ascii.h"
#include "standin/accounts/Admin.h"
#include "standin/hooks/FaultVfs.h"

#include <sodium.h>

#include <cstddef>
#include <cstdlib>
#include <ctime>
#include <unistd.h>

namespace standin::accounts {

namespace {

// Argon2id at OWASP's first recommended setting (19 MiB, two passes, one lane): about 25 ms a
// login here, the order of what a real server's verifier costs, where libsodium's interactive
// limits (64 MiB) took 90 ms and outweighed a 50 ms round trip. Hashes made at the interactive
// limits before still log in.
constexpr unsigned long long accountOpsLimit = 2;
constexpr std::size_t accountMemLimit = 19 * 1024 * 1024;

// Whether `hash` was made at the limits an account is hashed with, now or before.
bool fullHash(const char* hash) {
    return crypto_pwhash_str_needs_rehash(hash, accountOpsLimit, accountMemLimit) == 0 ||
           crypto_pwhash_str_needs_rehash(hash, crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                          crypto_pwhash_MEMLIMIT_INTERACTIVE) == 0;
}

const char* const schema = "CREATE TABLE IF NOT EXISTS account("
                           " name TEXT PRIMARY KEY,"
                           " hash TEXT,"
                           " external INTEGER NOT NULL DEFAULT 0,"
                           " locked INTEGER NOT NULL DEFAULT 0,"
                           " expires_at INTEGER);";

// Whether the test-only cheap hashes are in force (see cheapHashVariable).
bool cheapHashes() {
    const char* value = std::getenv(cheapHashVariable);
    return value && std::string_view(value) == "1";
}

std::string hashOf(std::string_view password) {
    if (sodium_init() < 0)
        throw AdminError("libsodium cannot be initialised");
    const bool cheap = cheapHashes();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, password.data(), password.size(),
                          cheap ? crypto_pwhash_OPSLIMIT_MIN : accountOpsLimit,
                          cheap ? crypto_pwhash_MEMLIMIT_MIN : accountMemLimit) != 0)
        throw AdminError("out of memory while hashing the password");
    return out;
}

std::string checkedUser(std::string_view user) {
    if (!common::isValidName(user, false))
        throw AdminError("invalid user name '" + std::string(user) + "'");
    return base::upperAscii(user);
}

void bindText(sqlite3_stmt* s, int index, std::string_view text) {
    sqlite3_bind_text(s, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

} // namespace

void Accounts::create(const common::ServiceRef& service) {
    if (::access(service.accountsPath().c_str(), F_OK) == 0)
        throw AdminError("service " + service.name + " already exists");
    common::Db db = common::open(service.accountsPath(), true, hooks::faultVfsName());
    common::exec(db.get(), schema);
}

Accounts::Accounts(const common::ServiceRef& service)
    : service_(service), db_(common::open(service.accountsPath(), false, hooks::faultVfsName())) {
    common::exec(db_.get(), schema);
}

sqlite3_int64 Accounts::find(const std::string& user) {
    common::Stmt s = common::prepare(db_.get(), "SELECT rowid FROM account WHERE name = ?");
    bindText(s.get(), 1, user);
    return common::nextRow(s.get()) ? sqlite3_column_int64(s.get(), 0) : 0;
}

sqlite3_int64 Accounts::require(std::string_view user) {
    const std::string name = checkedUser(user);
    const sqlite3_int64 id = find(name);
    if (id == 0)
        throw AdminError("no account " + name + " in service " + service_.name);
    return id;
}

void Accounts::add(std::string_view user, std::string_view password, bool external) {
    const std::string name = checkedUser(user);
    if (!external && password.empty())
        throw AdminError("the password of " + name + " is empty");
    if (find(name) != 0)
        throw AdminError("account " + name + " already exists in service " + service_.name);
    common::Stmt s =
        common::prepare(db_.get(), "INSERT INTO account(name, hash, external) VALUES(?,?,?)");
    bindText(s.get(), 1, name);
    if (!external)
        bindText(s.get(), 2, hashOf(password));
    sqlite3_bind_int(s.get(), 3, external ? 1 : 0);
    common::run(db_.get(), s.get());
}

void Accounts::setPassword(std::string_view user, std::string_view password) {
    const sqlite3_int64 id = require(user);
    if (password.empty())
        throw AdminError("the password of " + base::upperAscii(user) + " is empty");
    common::Stmt s = common::prepare(
        db_.get(), "UPDATE account SET hash = ?, external = 0, expires_at = NULL WHERE rowid = ?");
    bindText(s.get(), 1, hashOf(password));
    sqlite3_bind_int64(s.get(), 2, id);
    common::run(db_.get(), s.get());
}

void Accounts::setLocked(std::string_view user, bool locked) {
    const sqlite3_int64 id = require(user);
    common::Stmt s = common::prepare(db_.get(), "UPDATE account SET locked = ? WHERE rowid = ?");
    sqlite3_bind_int(s.get(), 1, locked ? 1 : 0);
    sqlite3_bind_int64(s.get(), 2, id);
    common::run(db_.get(), s.get());
}

void Accounts::expireIn(std::string_view user, int days) {
    if (days < 1)
        throw AdminError("the number of days must be at least 1");
    const sqlite3_int64 id = require(user);
    common::Stmt s =
        common::prepare(db_.get(), "UPDATE account SET expires_at = ? WHERE rowid = ?");
    sqlite3_bind_int64(s.get(), 1, static_cast<sqlite3_int64>(std::time(nullptr)) + days * 86400LL);
    sqlite3_bind_int64(s.get(), 2, id);
    common::run(db_.get(), s.get());
}

Accounts::Login Accounts::admit(sqlite3_int64 id, const std::string& user) {
    common::Stmt s =
        common::prepare(db_.get(), "SELECT locked, expires_at FROM account WHERE rowid = ?");
    sqlite3_bind_int64(s.get(), 1, id);
    if (!common::nextRow(s.get()))
        throw common::OraError(common::errc::InvalidLogon);
    if (sqlite3_column_int(s.get(), 0) != 0)
        throw common::OraError(common::errc::AccountLocked);
    Login login{user};
    if (sqlite3_column_type(s.get(), 1) != SQLITE_NULL) {
        const long long left = sqlite3_column_int64(s.get(), 1) - std::time(nullptr);
        if (left <= 0)
            throw common::OraError(common::errc::PasswordExpired);
        login.expiresInDays = static_cast<int>((left + 86399) / 86400);
    }
    return login;
}

Accounts::Login Accounts::logIn(std::string_view user, std::string_view password) {
    if (password.empty())
        throw common::OraError(common::errc::NullPassword);
    if (sodium_init() < 0)
        throw common::OraError(common::errc::InternalError, "libsodium cannot be initialised");
    if (!common::isValidName(user, false))
        throw common::OraError(common::errc::InvalidLogon);
    const std::string name = base::upperAscii(user);
    common::Stmt s = common::prepare(
        db_.get(), "SELECT rowid, hash FROM account WHERE name = ? AND external = 0");
    bindText(s.get(), 1, name);
    if (!common::nextRow(s.get()) || sqlite3_column_type(s.get(), 1) == SQLITE_NULL)
        throw common::OraError(common::errc::InvalidLogon);
    const sqlite3_int64 id = sqlite3_column_int64(s.get(), 0);
    const auto* hash = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 1));
    // A hash at other limits is a test account's.
    if (!fullHash(hash) && !cheapHashes())
        throw common::OraError(common::errc::NoAuthProtocol);
    if (crypto_pwhash_str_verify(hash, password.data(), password.size()) != 0)
        throw common::OraError(common::errc::InvalidLogon);
    return admit(id, name);
}

Accounts::Login Accounts::logInExternal(std::string_view osUser) {
    if (!common::isValidName(osUser, false))
        throw common::OraError(common::errc::InvalidLogon);
    const std::string name = base::upperAscii(osUser);
    common::Stmt s =
        common::prepare(db_.get(), "SELECT rowid FROM account WHERE name = ? AND external = 1");
    bindText(s.get(), 1, name);
    if (!common::nextRow(s.get()))
        throw common::OraError(common::errc::InvalidLogon);
    return admit(sqlite3_column_int64(s.get(), 0), name);
}

} // namespace standin::accounts
