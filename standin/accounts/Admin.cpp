// The administration entry points over Accounts: each opens the service's
// accounts database, does one thing and closes it again.
#include "standin/accounts/Admin.h"

#include "base/Ascii.h"
#include "standin/accounts/Accounts.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace standin::accounts {

namespace {

// Creates `path` and missing parents with owner-only access.
void makeDirs(const std::string& path) {
    for (std::size_t at = 1; at <= path.size(); ++at) {
        if (at != path.size() && path[at] != '/')
            continue;
        const std::string part = path.substr(0, at);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            throw AdminError("cannot create " + part + ": " + std::strerror(errno));
    }
}

common::ServiceRef serviceIn(const std::string& home, const std::string& service) {
    if (!common::isValidName(service, true))
        throw AdminError("invalid service name '" + service + "'");
    const std::string name = base::upperAscii(service);
    return common::ServiceRef{name, home + "/" + name};
}

// Runs `f` on the accounts of an existing service, turning server-side errors into AdminError.
template <class F> void withAccounts(const std::string& home, const std::string& service, F f) {
    const common::ServiceRef ref = serviceIn(home, service);
    struct stat st {};
    if (::stat(ref.accountsPath().c_str(), &st) != 0)
        throw AdminError("no service " + ref.name + " in " + home);
    try {
        Accounts accounts(ref);
        f(accounts);
    } catch (const common::OraError& e) {
        throw AdminError(ref.name + ": " + e.message());
    }
}

} // namespace

void createService(const std::string& home, const std::string& service) {
    const common::ServiceRef ref = serviceIn(home, service);
    makeDirs(ref.dir);
    try {
        Accounts::create(ref);
    } catch (const common::OraError& e) {
        throw AdminError(ref.name + ": " + e.message());
    }
}

void addAccount(const std::string& home, const std::string& service, const std::string& user,
                const std::string& password, bool external) {
    withAccounts(home, service, [&](Accounts& a) { a.add(user, password, external); });
}

void setPassword(const std::string& home, const std::string& service, const std::string& user,
                 const std::string& password) {
    withAccounts(home, service, [&](Accounts& a) { a.setPassword(user, password); });
}

void lockAccount(const std::string& home, const std::string& service, const std::string& user) {
    withAccounts(home, service, [&](Accounts& a) { a.setLocked(user, true); });
}

void unlockAccount(const std::string& home, const std::string& service, const std::string& user) {
    withAccounts(home, service, [&](Accounts& a) { a.setLocked(user, false); });
}

void expireSoon(const std::string& home, const std::string& service, const std::string& user,
                int days) {
    withAccounts(home, service, [&](Accounts& a) { a.expireIn(user, days); });
}

} // namespace standin::accounts
