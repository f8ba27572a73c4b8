// The process-wide table of drivers by DriverID, filled by driver links.
#pragma once

#include <string_view>

namespace fd {

class IPhysDriver;

// Registers `driver` (not owned; must live until the process ends) under
// `driverId`; registering an id again replaces the earlier driver.
void registerDriver(std::string_view driverId, IPhysDriver* driver);
// The driver registered under `driverId` (any letter case), or null.
IPhysDriver* findDriver(std::string_view driverId);

} // namespace fd
