// selvane-standin-admin: creates stand-in services and accounts under
// $SELVANE_STANDIN_HOME (or its default). Passwords come from the first line
// of standard input, never from the command line, and are never printed.
#include "standin/accounts/Admin.h"
#include "standin/common/Service.h"

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

namespace standin::admin {

namespace {

const char* const usage =
    "usage: selvane-standin-admin create-service <service>\n"
    "       selvane-standin-admin add-account <service> <user> [--external]  (password on stdin)\n"
    "       selvane-standin-admin set-password <service> <user>             (password on stdin)\n"
    "       selvane-standin-admin lock <service> <user>\n"
    "       selvane-standin-admin unlock <service> <user>\n"
    "       selvane-standin-admin expire-soon <service> <user> <days>\n";

std::string passwordFromStdin() {
    std::string line;
    if (!std::getline(std::cin, line))
        throw accounts::AdminError("no password on standard input");
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

int days(const std::string& text) {
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || v < 1 || v > 36500)
        throw accounts::AdminError("days must be a whole number from 1 to 36500");
    return static_cast<int>(v);
}

int run(const std::vector<std::string>& a) {
    const std::string home = common::defaultHome();
    const std::string& command = a.empty() ? std::string() : a[0];
    if (command == "create-service" && a.size() == 2) {
        accounts::createService(home, a[1]);
        std::cout << "created service " << a[1] << " in " << home << "\n";
    } else if (command == "add-account" &&
               (a.size() == 3 || (a.size() == 4 && a[3] == "--external"))) {
        const bool external = a.size() == 4;
        accounts::addAccount(home, a[1], a[2], external ? std::string() : passwordFromStdin(),
                             external);
        std::cout << "added account " << a[2] << " to service " << a[1] << "\n";
    } else if (command == "set-password" && a.size() == 3) {
        accounts::setPassword(home, a[1], a[2], passwordFromStdin());
        std::cout << "set the password of " << a[2] << "\n";
    } else if (command == "lock" && a.size() == 3) {
        accounts::lockAccount(home, a[1], a[2]);
        std::cout << "locked " << a[2] << "\n";
    } else if (command == "unlock" && a.size() == 3) {
        accounts::unlockAccount(home, a[1], a[2]);
        std::cout << "unlocked " << a[2] << "\n";
    } else if (command == "expire-soon" && a.size() == 4) {
        accounts::expireSoon(home, a[1], a[2], days(a[3]));
        std::cout << "the password of " << a[2] << " expires in " << a[3] << " days\n";
    } else {
        std::cerr << usage;
        return 2;
    }
    return 0;
}

} // namespace

} // namespace standin::admin

int main(int argc, char** argv) {
    // Accounts made by the admin command always get the full password hash.
    ::unsetenv(standin::accounts::cheapHashVariable);
    try {
        return standin::admin::run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::exception& e) {
        std::cerr << "selvane-standin-admin: " << e.what() << "\n";
        return 1;
    }
}
