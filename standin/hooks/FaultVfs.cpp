// The wrapping VFS: every method forwards to the default VFS's file, after
// asking the fault switch whether this storage call fails, and notes what
// changed the disk in the write log. Calls that only release (close, unlock)
// or describe (sector size, file controls) never fail, so that a failed
// journey still lets go of its locks.
#include "standin/hooks/FaultVfs.h"

#include "standin/hooks/FaultSwitch.h"
#include "standin/hooks/WriteLog.h"

#include <sqlite3.h>

#include <cstdio>
#include <string>
#include <unistd.h>

namespace standin::hooks {

namespace {

// Our file object; the wrapped VFS's own file object follows it in the same allocation.
struct File {
    sqlite3_file base;
    sqlite3_file* real;
    const char* name; // SQLite keeps it valid until xClose; null for a temporary file
};

sqlite3_vfs* wrapped = nullptr;

sqlite3_file* realOf(sqlite3_file* f) {
    return reinterpret_cast<File*>(f)->real;
}

const char* nameOf(sqlite3_file* f) {
    return reinterpret_cast<File*>(f)->name;
}

// Notes `op` on `f` when the call succeeded; passes the result code on.
int noted(int rc, WriteOp op, sqlite3_file* f, std::uint64_t offset = 0, std::uint64_t size = 0,
          const void* data = nullptr) {
    if (rc == SQLITE_OK)
        noteWrite(op, nameOf(f), offset, size, data);
    return rc;
}

int fileClose(sqlite3_file* f) {
    sqlite3_file* r = realOf(f);
    return r->pMethods ? r->pMethods->xClose(r) : SQLITE_OK;
}

int fileRead(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
    if (storageCallFails(StorageCall::Read))
        return SQLITE_IOERR_READ;
    sqlite3_file* r = realOf(f);
    return r->pMethods->xRead(r, buffer, amount, offset);
}

int fileWrite(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
    if (storageCallFails(StorageCall::Write))
        return SQLITE_IOERR_WRITE;
    sqlite3_file* r = realOf(f);
    return noted(r->pMethods->xWrite(r, data, amount, offset), WriteOp::Write, f,
                 std::uint64_t(offset), std::uint64_t(amount), data);
}

int fileTruncate(sqlite3_file* f, sqlite3_int64 size) {
    if (storageCallFails(StorageCall::Write))
        return SQLITE_IOERR_TRUNCATE;
    sqlite3_file* r = realOf(f);
    return noted(r->pMethods->xTruncate(r, size), WriteOp::Truncate, f, 0, std::uint64_t(size));
}

int fileSync(sqlite3_file* f, int flags) {
    if (storageCallFails(StorageCall::Sync))
        return SQLITE_IOERR_FSYNC;
    sqlite3_file* r = realOf(f);
    return noted(r->pMethods->xSync(r, flags), WriteOp::Sync, f);
}

int fileSize(sqlite3_file* f, sqlite3_int64* size) {
    if (storageCallFails(StorageCall::Other))
        return SQLITE_IOERR_FSTAT;
    sqlite3_file* r = realOf(f);
    return r->pMethods->xFileSize(r, size);
}

int fileLock(sqlite3_file* f, int level) {
    if (storageCallFails(StorageCall::Lock))
        return SQLITE_IOERR_LOCK;
    sqlite3_file* r = realOf(f);
    return r->pMethods->xLock(r, level);
}

int fileUnlock(sqlite3_file* f, int level) {
    sqlite3_file* r = realOf(f);
    return r->pMethods->xUnlock(r, level);
}

int fileCheckReservedLock(sqlite3_file* f, int* held) {
    if (storageCallFails(StorageCall::Lock))
        return SQLITE_IOERR_CHECKRESERVEDLOCK;
    sqlite3_file* r = realOf(f);
    return r->pMethods->xCheckReservedLock(r, held);
}

int fileControl(sqlite3_file* f, int op, void* arg) {
    sqlite3_file* r = realOf(f);
    return r->pMethods->xFileControl(r, op, arg);
}

int fileSectorSize(sqlite3_file* f) {
    sqlite3_file* r = realOf(f);
    return r->pMethods->xSectorSize(r);
}

int fileDeviceCharacteristics(sqlite3_file* f) {
    sqlite3_file* r = realOf(f);
    return r->pMethods->xDeviceCharacteristics(r);
}

int fileShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
    if (storageCallFails(StorageCall::Other))
        return SQLITE_IOERR_SHMMAP;
    sqlite3_file* r = realOf(f);
    return r->pMethods->xShmMap(r, region, size, extend, out);
}

int fileShmLock(sqlite3_file* f, int offset, int n, int flags) {
    if (!(flags & SQLITE_SHM_UNLOCK) && storageCallFails(StorageCall::Lock))
        return SQLITE_IOERR_SHMLOCK;
    sqlite3_file* r = realOf(f);
    return r->pMethods->xShmLock(r, offset, n, flags);
}

void fileShmBarrier(sqlite3_file* f) {
    sqlite3_file* r = realOf(f);
    r->pMethods->xShmBarrier(r);
}

int fileShmUnmap(sqlite3_file* f, int deleteFlag) {
    sqlite3_file* r = realOf(f);
    return r->pMethods->xShmUnmap(r, deleteFlag);
}

int fileFetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
    sqlite3_file* r = realOf(f);
    return r->pMethods->xFetch(r, offset, amount, out);
}

int fileUnfetch(sqlite3_file* f, sqlite3_int64 offset, void* page) {
    sqlite3_file* r = realOf(f);
    return r->pMethods->xUnfetch(r, offset, page);
}

const sqlite3_io_methods fileMethods = {
    3,
    fileClose,
    fileRead,
    fileWrite,
    fileTruncate,
    fileSync,
    fileSize,
    fileLock,
    fileUnlock,
    fileCheckReservedLock,
    fileControl,
    fileSectorSize,
    fileDeviceCharacteristics,
    fileShmMap,
    fileShmLock,
    fileShmBarrier,
    fileShmUnmap,
    fileFetch,
    fileUnfetch,
};

int vfsOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    auto* file = reinterpret_cast<File*>(f);
    file->base.pMethods = nullptr;
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    file->real->pMethods = nullptr;
    file->name = name;
    if (storageCallFails(StorageCall::Open))
        return SQLITE_CANTOPEN;
    const bool creates = recordingWrites() && name != nullptr && ::access(name, F_OK) != 0;
    const int rc = wrapped->xOpen(wrapped, name, file->real, flags, outFlags);
    if (rc == SQLITE_OK && creates)
        noteWrite(WriteOp::Create, name);
    // SQLite closes a file whose methods are set even when the open failed.
    if (file->real->pMethods)
        file->base.pMethods = &fileMethods;
    return rc;
}

int vfsDelete(sqlite3_vfs*, const char* name, int syncDir) {
    if (storageCallFails(StorageCall::Write))
        return SQLITE_IOERR_DELETE;
    const int rc = wrapped->xDelete(wrapped, name, syncDir);
    if (rc == SQLITE_OK)
        noteWrite(WriteOp::Remove, name);
    // A folder sync it asked for is seen where SQLite opens the folder (below).
    return rc;
}

// SQLite's unix VFS syncs a folder itself (after creating a journal or WAL file,
// and on a delete that asks for it), opening it through its replaceable system
// call "openDirectory": the one place such a sync is seen. Given a file's path,
// it opens the folder that holds it.
using OpenDirectory = int (*)(const char*, int*);
OpenDirectory realOpenDirectory = nullptr;

int watchedOpenDirectory(const char* file, int* fd) {
    const int rc = realOpenDirectory(file, fd);
    if (rc == SQLITE_OK) {
        const std::string path(file);
        const auto slash = path.rfind('/');
        noteWrite(WriteOp::SyncFolder, slash == std::string::npos ? "."
                                       : slash == 0               ? "/"
                                                                  : path.substr(0, slash).c_str());
    }
    return rc;
}

void stopWatchingOpenDirectory() noexcept {
    if (realOpenDirectory)
        wrapped->xSetSystemCall(wrapped, "openDirectory",
                                reinterpret_cast<sqlite3_syscall_ptr>(realOpenDirectory));
    realOpenDirectory = nullptr;
}

int vfsAccess(sqlite3_vfs*, const char* name, int flags, int* result) {
    if (storageCallFails(StorageCall::Other))
        return SQLITE_IOERR_ACCESS;
    return wrapped->xAccess(wrapped, name, flags, result);
}

int vfsFullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
    return wrapped->xFullPathname(wrapped, name, size, out);
}

void* vfsDlOpen(sqlite3_vfs*, const char* name) {
    return wrapped->xDlOpen(wrapped, name);
}

void vfsDlError(sqlite3_vfs*, int size, char* out) {
    wrapped->xDlError(wrapped, size, out);
}

void (*vfsDlSym(sqlite3_vfs*, void* library, const char* symbol))(void) {
    return wrapped->xDlSym(wrapped, library, symbol);
}

void vfsDlClose(sqlite3_vfs*, void* library) {
    wrapped->xDlClose(wrapped, library);
}

int vfsRandomness(sqlite3_vfs*, int size, char* out) {
    return wrapped->xRandomness(wrapped, size, out);
}

int vfsSleep(sqlite3_vfs*, int microseconds) {
    return wrapped->xSleep(wrapped, microseconds);
}

int vfsCurrentTime(sqlite3_vfs*, double* now) {
    return wrapped->xCurrentTime(wrapped, now);
}

int vfsGetLastError(sqlite3_vfs*, int size, char* out) {
    return wrapped->xGetLastError ? wrapped->xGetLastError(wrapped, size, out) : 0;
}

int vfsCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* now) {
    return wrapped->xCurrentTimeInt64(wrapped, now);
}

// The VFS itself is plain static data, alive to the very end of the process
// (a client's own exit handlers may still close connections that use it).
sqlite3_vfs faultVfs{};
char registeredName[48] = {};

// Registered for the life of this copy of the code: a library unloaded with
// dlclose takes its VFS out of SQLite's list again, so that no later lookup
// by name reads through a pointer into unmapped memory.
class Registration {
public:
    Registration() {
        wrapped = sqlite3_vfs_find(nullptr);
        std::snprintf(registeredName, sizeof registeredName, "selvane-faults-%p",
                      static_cast<void*>(&faultVfs));
        faultVfs.iVersion = 2;
        faultVfs.szOsFile = static_cast<int>(sizeof(File)) + wrapped->szOsFile;
        faultVfs.mxPathname = wrapped->mxPathname;
        faultVfs.zName = registeredName;
        faultVfs.xOpen = vfsOpen;
        faultVfs.xDelete = vfsDelete;
        faultVfs.xAccess = vfsAccess;
        faultVfs.xFullPathname = vfsFullPathname;
        faultVfs.xDlOpen = vfsDlOpen;
        faultVfs.xDlError = vfsDlError;
        faultVfs.xDlSym = vfsDlSym;
        faultVfs.xDlClose = vfsDlClose;
        faultVfs.xRandomness = vfsRandomness;
        faultVfs.xSleep = vfsSleep;
        faultVfs.xCurrentTime = vfsCurrentTime;
        faultVfs.xGetLastError = vfsGetLastError;
        faultVfs.xCurrentTimeInt64 = vfsCurrentTimeInt64;
        sqlite3_vfs_register(&faultVfs, 0);
    }
    ~Registration() {
        stopWatchingOpenDirectory();
        sqlite3_vfs_unregister(&faultVfs);
    }
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;
};

} // namespace

const char* faultVfsName() {
    static const Registration registration;
    return registeredName;
}

void watchSqliteFolderSyncs(bool on) noexcept {
    faultVfsName();
    if (wrapped->iVersion < 3 || !wrapped->xSetSystemCall)
        return;
    if (on && !realOpenDirectory) {
        realOpenDirectory =
            reinterpret_cast<OpenDirectory>(wrapped->xGetSystemCall(wrapped, "openDirectory"));
        if (realOpenDirectory)
            wrapped->xSetSystemCall(wrapped, "openDirectory",
                                    reinterpret_cast<sqlite3_syscall_ptr>(&watchedOpenDirectory));
    } else if (!on) {
        stopWatchingOpenDirectory();
    }
}

} // namespace standin::hooks
