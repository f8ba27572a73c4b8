// Administration of the stand-in: services and accounts under a home folder.
// Used by the selvane-standin-admin command and by tests that need a service
// without spawning it. Passwords are stored only as libsodium Argon2 hashes.
#pragma once

#include <stdexcept>
#include <string>

namespace standin::accounts {

// An administration request that cannot be carried out; what() is one line
// naming the service or account, never a password.
class AdminError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// For tests only: with this variable set to 1, passwords set from then on are
// hashed with libsodium's minimum Argon2id limits instead of the account
// ones (a test suite logs in thousands of times), and only while it is set
// does a login accept such a hash; without it that account is refused with
// ORA-28040, so it cannot pass unnoticed into a real set-up. The admin
// command clears it: accounts it makes always have the full hash.
constexpr const char* cheapHashVariable = "SELVANE_STANDIN_TEST_CHEAP_HASH";

// Creates <home>/<SERVICE>/ (the home too) with an empty accounts database.
// Names are case-insensitive; an existing service is an error.
void createService(const std::string& home, const std::string& service);

// Adds an account; the user name is stored upper-cased. With `external` the
// account logs in by operating-system authentication and `password` is ignored;
// otherwise the password must not be empty. An existing account is an error.
void addAccount(const std::string& home, const std::string& service, const std::string& user,
                const std::string& password, bool external = false);

// Replaces the password (the account then logs in by password) and clears an
// expiry set by expireSoon().
void setPassword(const std::string& home, const std::string& service, const std::string& user,
                 const std::string& password);

// Logins to a locked account fail with ORA-28000; unlockAccount() undoes it.
void lockAccount(const std::string& home, const std::string& service, const std::string& user);
void unlockAccount(const std::string& home, const std::string& service, const std::string& user);

// The password expires `days` days from now: logins until then succeed with the
// warning ORA-28002, later ones fail with ORA-28001. days must be at least 1.
void expireSoon(const std::string& home, const std::string& service, const std::string& user,
                int days);

} // namespace standin::accounts
