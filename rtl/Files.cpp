// Current-folder paths on POSIX calls.
#include "rtl/Files.h"

#include "rtl/Exception.h"
#include "rtl/Platform.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace rtl {

std::string currentFolder() {
    std::string buffer(256, '\0');
    for (;;) {
        if (::getcwd(buffer.data(), buffer.size()) != nullptr) {
            buffer.resize(std::strlen(buffer.c_str()));
            return buffer;
        }
        if (errno != ERANGE)
            throw Exception(std::string("現在のフォルダを取得できません。 ") +
                            std::strerror(errno));
        buffer.resize(buffer.size() * 2);
    }
}

std::string joinPath(const std::string& folder, const std::string& name) {
    return folder + platform::pathSeparator + name;
}

std::string absolutePath(const std::string& path) {
    if (!path.empty() && path.front() == platform::pathSeparator)
        return path;
    return joinPath(currentFolder(), path);
}

} // namespace rtl
