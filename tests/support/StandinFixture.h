// A stand-in database for tests: a temporary stand-in home with the service
// "xe" and the account SYSTEM, the path of the built stand-in library, and
// its test hooks (found in the loaded library by name).
#pragma once

#include "standin/hooks/FaultSwitch.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <string>

namespace testsupport {

class StandinFixture {
public:
    static constexpr const char* service = "xe";
    static constexpr const char* user = "SYSTEM";
    static constexpr const char* password = "manager";

    // Creates the home and points SELVANE_STANDIN_HOME at it.
    StandinFixture();
    ~StandinFixture();

    // The built stand-in client library (from the test environment).
    static std::string libraryPath();
    QString home() const { return home_.path(); }

    // Test hooks of the loaded library; 0 / no-op before it is loaded.
    static unsigned long executeCount();
    static unsigned long sessionsBegun();
    static unsigned long sessionsOpen();
    // Server round trips of every session since the library was loaded.
    static unsigned long roundTrips();
    static void loseSessions();
    // Arms the loaded library's fault switch (None disarms); false when the
    // library is not loaded. faultStruck(): whether the armed fault has struck.
    static bool armFault(standin::hooks::Fault fault, unsigned long n);
    static bool faultStruck();

private:
    QTemporaryDir home_;
    QByteArray previousHome_;
};

} // namespace testsupport
