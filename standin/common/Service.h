// Where the stand-in keeps its data and how a connect identifier names a
// service: <home>/<SERVICE>/ holds accounts.db and one schema file per user.
#pragma once

#include <string>
#include <string_view>

namespace standin::common {

// $SELVANE_STANDIN_HOME, else ${XDG_DATA_HOME:-$HOME/.local/share}/selvane/standin.
std::string defaultHome();

// A service folder that exists.
struct ServiceRef {
    std::string name; // upper case, as the folder is named
    std::string dir;  // <home>/<NAME>
    std::string accountsPath() const { return dir + "/accounts.db"; }
    std::string schemaPath(std::string_view user) const;
};

// The service name a connect identifier asks for: "xe", "host:port/xe",
// "//host:port/xe", "host/xe:dedicated", or a descriptor "(...(SERVICE_NAME=xe)...)".
// An empty identifier means $TWO_TASK, else $ORACLE_SID; with neither it throws
// ORA-12162. Returns the name upper-cased; an unusable name throws ORA-12154.
std::string serviceNameOf(std::string_view connectIdentifier);

// The existing service the identifier names under `home`, else ORA-12154.
ServiceRef resolveService(const std::string& home, std::string_view connectIdentifier);

// True for names usable as a service or user: a letter, then letters, digits, '_', '$', '#'
// ('.' and '-' too for services), at most 128 bytes. They become file names.
bool isValidName(std::string_view name, bool service);

} // namespace standin::common
