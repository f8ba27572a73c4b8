// The embedded default, prepared once per user on the program's first start:
// a stand-in service "xe" with the account SYSTEM under a fresh password, made
// by the admin command installed with the program, and a settings file
// (owner-only) that names that password and the stand-in's absolute path.
#pragma once

#include <QString>

#include <stdexcept>

namespace app {

// The files the preparation uses.
struct FirstStartFiles {
    QString settings; // the settings file it writes
    QString admin;    // selvane-standin-admin
    QString standin;  // the stand-in client library, as an absolute path
};

// The admin command and stand-in of this program: the admin beside it, the
// stand-in beside it (a build tree) or in the library folder of its prefix
// (an installation); a member is empty where the file is not there.
FirstStartFiles firstStartFiles();

// A preparation that could not be finished: the admin command failed or the
// settings file could not be written. The message says which and why.
class FirstStartError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class FirstStart {
    AlreadyPrepared, // the settings file exists: nothing is touched
    Unavailable,     // no admin command or stand-in to prepare with
    Prepared,
};

// Prepares the default when `files.settings` does not exist and the admin
// command and the stand-in both do; otherwise changes nothing. The service
// and account may exist already (an account's password is then reset to the
// new one). Throws FirstStartError on failure, leaving no settings file, so
// the next start tries again.
FirstStart prepareDefault(const FirstStartFiles& files);

// The start-up step: prepareDefault for this user and this program; a
// failure is reported on stderr and the window opens with the defaults.
void prepareDefaultOnFirstStart();

} // namespace app
