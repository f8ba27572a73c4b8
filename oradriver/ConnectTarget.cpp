// Splitting the Database text. The password is searched between the first
// "/" and the last "@", so a password may itself hold "/" or "@".
#include "oradriver/ConnectTarget.h"

#include "base/Ascii.h"
#include "dataaccess/TextUtil.h"
#include "ociapi/OciDefs.h"

#include <array>
#include <utility>

namespace ora {

namespace {
constexpr std::array<std::pair<std::string_view, unsigned>, 6> loginModes = {{
    {"SysDBA", OCI_SYSDBA},
    {"SysOper", OCI_SYSOPER},
    {"SysASM", OCI_SYSASM},
    {"SysBackup", OCI_SYSBKP},
    {"SysDG", OCI_SYSDGD},
    {"SysKM", OCI_SYSKMT},
}};

unsigned privilegeOf(std::string_view mode) {
    for (const auto& [name, value] : loginModes)
        if (base::equalsIgnoringCase(name, mode))
            return value;
    return 0;
}
} // namespace

ConnectTarget readConnectTarget(std::string_view text) {
    ConnectTarget target;
    const std::string upper = base::upperAscii(text);
    const auto asPos = upper.rfind(" AS ");
    const auto atPos = text.rfind('@');
    const bool structured = (atPos != std::string_view::npos || asPos != std::string::npos) &&
                            text.find(':') == std::string_view::npos;
    if (!structured) {
        target.identifier = std::string(text);
    } else {
        std::string_view rest = text;
        if (asPos != std::string::npos) {
            target.privilege = privilegeOf(fd::trimmed(rest.substr(asPos + 4)));
            rest = rest.substr(0, asPos);
        }
        const auto at = rest.rfind('@');
        if (at != std::string_view::npos) {
            target.identifier = std::string(fd::trimmed(rest.substr(at + 1)));
            rest = rest.substr(0, at);
        }
        const auto slash = rest.find('/');
        target.user = std::string(fd::trimmed(rest.substr(0, slash)));
        if (slash != std::string_view::npos)
            target.password = std::string(fd::trimmed(rest.substr(slash + 1)));
    }
    if (base::equalsIgnoringCase(fd::trimmed(target.identifier), "<LOCAL>"))
        target.identifier.clear();
    return target;
}

} // namespace ora
