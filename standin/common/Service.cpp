// Stand-in home, service folders and connect-identifier reading.
#include "standin/common/Service.h"

#include "base/Ascii.h"
#include "standin/common/Errors.h"

#include <cctype>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace standin::common {

namespace {

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

std::string trimmed(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return std::string(s);
}

bool isDir(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The value of KEY= inside a connect descriptor, or "".
std::string descriptorValue(const std::string& upperText, const std::string& key) {
    const auto at = upperText.find("(" + key);
    if (at == std::string::npos)
        return "";
    auto p = upperText.find('=', at);
    if (p == std::string::npos)
        return "";
    const auto end = upperText.find(')', p);
    return trimmed(std::string_view(upperText).substr(p + 1, end - p - 1));
}

} // namespace

std::string defaultHome() {
    if (const std::string home = env("SELVANE_STANDIN_HOME"); !home.empty())
        return home;
    std::string data = env("XDG_DATA_HOME");
    if (data.empty()) {
        std::string home = env("HOME");
        if (home.empty())
            if (const passwd* pw = getpwuid(geteuid()))
                home = pw->pw_dir;
        data = home + "/.local/share";
    }
    return data + "/selvane/standin";
}

std::string ServiceRef::schemaPath(std::string_view user) const {
    return dir + "/" + std::string(user) + ".db";
}

bool isValidName(std::string_view name, bool service) {
    if (name.empty() || name.size() > 128 || !std::isalpha(static_cast<unsigned char>(name[0])))
        return false;
    for (char c : name) {
        const bool ok = std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' ||
                        c == '#' || (service && (c == '.' || c == '-'));
        if (!ok)
            return false;
    }
    return true;
}

std::string serviceNameOf(std::string_view connectIdentifier) {
    std::string text = trimmed(connectIdentifier);
    if (text.empty()) {
        text = trimmed(env("TWO_TASK"));
        if (text.empty())
            text = trimmed(env("ORACLE_SID"));
        if (text.empty())
            throw OraError(errc::BadServiceName);
    }
    std::string name = base::upperAscii(text);
    if (name.front() == '(') {
        std::string value = descriptorValue(name, "SERVICE_NAME");
        name = value.empty() ? descriptorValue(name, "SID") : value;
    } else if (const auto slash = name.rfind('/'); slash != std::string::npos) {
        // Easy connect: [//]host[:port]/service[:server][/instance]; the host and port are ignored.
        name = name.substr(slash + 1);
        if (const auto colon = name.find(':'); colon != std::string::npos)
            name.resize(colon);
    }
    if (!isValidName(name, true))
        throw OraError(errc::CannotResolve);
    return name;
}

ServiceRef resolveService(const std::string& home, std::string_view connectIdentifier) {
    const std::string name = serviceNameOf(connectIdentifier);
    // A net service name may carry a domain ("xe.example.com"); try the full name first.
    for (std::string candidate = name;;) {
        ServiceRef ref{candidate, home + "/" + candidate};
        if (isDir(ref.dir) && ::access(ref.accountsPath().c_str(), R_OK | W_OK) == 0)
            return ref;
        const auto dot = candidate.rfind('.');
        if (dot == std::string::npos)
            break;
        candidate.resize(dot);
    }
    throw OraError(errc::CannotResolve);
}

} // namespace standin::common
