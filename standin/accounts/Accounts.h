// The accounts database of one service: user names (upper case), password
// hashes, and the external, locked and expiry marks. The same file holds the
// service's constraint counter, which storage keeps (ConstraintNumbers.h).
#pragma once

#include "standin/common/Service.h"
#include "standin/common/Sqlite.h"

#include <string>
#include <string_view>

namespace standin::accounts {

class Accounts {
public:
    // Creates the database file; AdminError when it exists.
    static void create(const common::ServiceRef& service);
    // Opens the existing database of `service`.
    explicit Accounts(const common::ServiceRef& service);

    // Administration; AdminError for an unknown or existing account or a bad name.
    void add(std::string_view user, std::string_view password, bool external);
    void setPassword(std::string_view user, std::string_view password);
    void setLocked(std::string_view user, bool locked);
    void expireIn(std::string_view user, int days);

    struct Login {
        std::string user;       // upper case
        int expiresInDays = -1; // > 0: the password expires within that many days
    };
    // Password login: ORA-01005 for an empty password; ORA-01017 for an unknown user, a
    // wrong password or an external account; ORA-28000 locked; ORA-28001 expired;
    // ORA-28040 for a test-only cheap hash outside a test (see cheapHashVariable). A
    // store that cannot be read answers the server error of that failure, never 1017.
    Login logIn(std::string_view user, std::string_view password);
    // Operating-system login of `osUser` (matched upper-cased) to an external account.
    Login logInExternal(std::string_view osUser);

private:
    // The row id of the account, or 0.
    sqlite3_int64 find(const std::string& user);
    sqlite3_int64 require(std::string_view user);
    Login admit(sqlite3_int64 id, const std::string& user);

    common::ServiceRef service_;
    common::Db db_;
};

} // namespace standin::accounts
