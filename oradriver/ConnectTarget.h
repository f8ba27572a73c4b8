// Reading the Database setting: a connect identifier, optionally with a
// user, a password and a login mode written around it.
#pragma once

#include <string>
#include <string_view>

namespace ora {

struct ConnectTarget {
    std::string user;
    std::string password;
    std::string identifier; // empty = the client's local default database
    unsigned privilege = 0; // OCI_SYSDBA etc., 0 for a normal login
};

// When `text` contains "@" or " AS " (any letter case) and no ":", it reads
// as user "/" password "@" identifier " AS " mode, each piece optional and
// trimmed; the modes SysDBA, SysOper, SysASM, SysBackup, SysDG and SysKM
// (any letter case) select a privilege, anything else a normal login.
// Otherwise the whole text is the identifier. "<LOCAL>" (any letter case)
// as identifier gives an empty one.
ConnectTarget readConnectTarget(std::string_view text);

} // namespace ora
