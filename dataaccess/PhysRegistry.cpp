// A short vector of (id, driver) pairs: there is one driver per database kind.
#include "dataaccess/PhysRegistry.h"

#include "base/Ascii.h"

#include <string>
#include <utility>
#include <vector>

namespace fd {

namespace {
std::vector<std::pair<std::string, IPhysDriver*>>& drivers() {
    static std::vector<std::pair<std::string, IPhysDriver*>> table;
    return table;
}
} // namespace

void registerDriver(std::string_view driverId, IPhysDriver* driver) {
    for (auto& entry : drivers()) {
        if (base::equalsIgnoringCase(entry.first, driverId)) {
            entry.second = driver;
            return;
        }
    }
    drivers().emplace_back(std::string(driverId), driver);
}

IPhysDriver* findDriver(std::string_view driverId) {
    for (const auto& entry : drivers())
        if (base::equalsIgnoringCase(entry.first, driverId))
            return entry.second;
    return nullptr;
}

} // namespace fd
