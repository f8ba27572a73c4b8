// A SQLite VFS that wraps the default one, so that the fault switch can fail
// the stand-in's own database file calls (open, read, write, sync, lock, ...)
// at a chosen point, as SQLite's own tests do. Unarmed, a call costs one
// atomic load more than the default VFS.
#pragma once

namespace standin::hooks {

// The name of the wrapping VFS, to be passed to sqlite3_open_v2. Registered on
// first use (never as the default), once per copy of the stand-in's code in
// the process, and unregistered when that copy is unloaded.
const char* faultVfsName();

// Records, while `on`, the folder syncs SQLite makes of its own (after creating a
// journal or WAL file) in the write log (WriteLog.h).
void watchSqliteFolderSyncs(bool on) noexcept;

} // namespace standin::hooks
