#include "base/Secret.h"

#include <string.h>

namespace base {

void wipe(std::string& secret) noexcept {
    ::explicit_bzero(secret.data(), secret.size());
}

} // namespace base
