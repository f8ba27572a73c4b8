#include "tests/support/StandinFixture.h"

#include "standin/accounts/Admin.h"

#include <QtGlobal>

#include <dlfcn.h>

namespace testsupport {

namespace {

void* hook(const char* name) {
    void* library = ::dlopen(StandinFixture::libraryPath().c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (library == nullptr)
        return nullptr;
    void* symbol = ::dlsym(library, name);
    ::dlclose(library);
    return symbol;
}

template <typename Result> Result callCounter(const char* name) {
    auto* counter = reinterpret_cast<Result (*)()>(hook(name));
    return counter ? counter() : Result{};
}

} // namespace

StandinFixture::StandinFixture() : previousHome_(qgetenv("SELVANE_STANDIN_HOME")) {
    qputenv("SELVANE_STANDIN_HOME", home_.path().toUtf8());
    const std::string home = home_.path().toStdString();
    standin::accounts::createService(home, service);
    standin::accounts::addAccount(home, service, user, password);
}

StandinFixture::~StandinFixture() {
    qputenv("SELVANE_STANDIN_HOME", previousHome_);
}

std::string StandinFixture::libraryPath() {
    return qEnvironmentVariable("SELVANE_STANDIN_LIB").toStdString();
}

unsigned long StandinFixture::executeCount() {
    return callCounter<unsigned long>("SelvaneStandin_ExecuteCount");
}

unsigned long StandinFixture::sessionsBegun() {
    return callCounter<unsigned long>("SelvaneStandin_SessionsBegun");
}

unsigned long StandinFixture::sessionsOpen() {
    return callCounter<unsigned long>("SelvaneStandin_SessionsOpen");
}

unsigned long StandinFixture::roundTrips() {
    auto* count =
        reinterpret_cast<unsigned long (*)(const void*)>(hook("SelvaneStandin_RoundTrips"));
    return count ? count(nullptr) : 0;
}

bool StandinFixture::armFault(standin::hooks::Fault fault, unsigned long n) {
    auto* arm = reinterpret_cast<void (*)(int, unsigned long)>(hook("SelvaneStandin_FaultAt"));
    if (arm)
        arm(static_cast<int>(fault), n);
    return arm != nullptr;
}

bool StandinFixture::faultStruck() {
    return callCounter<int>("SelvaneStandin_FaultStruck") != 0;
}

void StandinFixture::loseSessions() {
    if (auto* lose = reinterpret_cast<void (*)()>(hook("SelvaneStandin_LoseSessions")))
        lose();
}

} // namespace testsupport
