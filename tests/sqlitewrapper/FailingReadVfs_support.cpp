/*
 * Puts a pass-through file-system layer in front of the engine's default one, so tests can make
 * file reads fail on demand. The constructor saves the current default layer, fills a layer record
 * whose methods forward to it and registers that record as the new default. The destructor
 * unregisters it and makes the saved layer the default again. Each file the engine opens through
 * the shim is one block, a ShimFile header followed by the real layer's file, and each per-file
 * method forwards to that inner file. All state lives in file-level globals, so every instance
 * shares one flag and one saved layer.
 */
#include "sqlitewrapper/FailingReadVfs_support.h"

#include <sqlite3.h>

#include <stdexcept>

namespace
{

// The shim's file: our header, with the real layer's file right behind it.
struct ShimFile
{
    // Must stay first, so the sqlite3_file pointer the engine passes is also the address of the
    // ShimFile.
    sqlite3_file base;
    // Points just past this header, into the same block the engine allocated.
    sqlite3_file* real;
};

// The layer that was the default when the shim was built; every call is forwarded to it.
sqlite3_vfs* g_real = nullptr;
sqlite3_vfs g_shim;
// While true, shimRead fails every read; no other call is affected.
bool g_failReads = false;

// Recovers the inner file from the pointer the engine passes, which is the start of a ShimFile.
sqlite3_file* real(sqlite3_file* file)
{
    return reinterpret_cast<ShimFile*>(file)->real;
}

int shimClose(sqlite3_file* file)
{
    return real(file)->pMethods->xClose(real(file));
}

int shimRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset)
{
    // The buffer is left untouched, and the engine sees the extended disk read error.
    if (g_failReads)
        return SQLITE_IOERR_READ;
    return real(file)->pMethods->xRead(real(file), buffer, amount, offset);
}

int shimWrite(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset)
{
    return real(file)->pMethods->xWrite(real(file), buffer, amount, offset);
}

int shimTruncate(sqlite3_file* file, sqlite3_int64 size)
{
    return real(file)->pMethods->xTruncate(real(file), size);
}

int shimSync(sqlite3_file* file, int flags)
{
    return real(file)->pMethods->xSync(real(file), flags);
}

int shimFileSize(sqlite3_file* file, sqlite3_int64* size)
{
    return real(file)->pMethods->xFileSize(real(file), size);
}

int shimLock(sqlite3_file* file, int level)
{
    return real(file)->pMethods->xLock(real(file), level);
}

int shimUnlock(sqlite3_file* file, int level)
{
    return real(file)->pMethods->xUnlock(real(file), level);
}

int shimCheckReservedLock(sqlite3_file* file, int* result)
{
    return real(file)->pMethods->xCheckReservedLock(real(file), result);
}

int shimFileControl(sqlite3_file* file, int op, void* argument)
{
    return real(file)->pMethods->xFileControl(real(file), op, argument);
}

int shimSectorSize(sqlite3_file* file)
{
    return real(file)->pMethods->xSectorSize(real(file));
}

int shimDeviceCharacteristics(sqlite3_file* file)
{
    return real(file)->pMethods->xDeviceCharacteristics(real(file));
}

// Version 1 methods only: no shared memory (WAL) and no memory mapping, which these tests do not use.
const sqlite3_io_methods g_methods = {
    .iVersion = 1,
    .xClose = shimClose,
    .xRead = shimRead,
    .xWrite = shimWrite,
    .xTruncate = shimTruncate,
    .xSync = shimSync,
    .xFileSize = shimFileSize,
    .xLock = shimLock,
    .xUnlock = shimUnlock,
    .xCheckReservedLock = shimCheckReservedLock,
    .xFileControl = shimFileControl,
    .xSectorSize = shimSectorSize,
    .xDeviceCharacteristics = shimDeviceCharacteristics,
    .xShmMap = nullptr,
    .xShmLock = nullptr,
    .xShmBarrier = nullptr,
    .xShmUnmap = nullptr,
    .xFetch = nullptr,
    .xUnfetch = nullptr,
};

int shimOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    auto* shim = reinterpret_cast<ShimFile*>(file);
    // Cleared first, so if the real open fails without setting up its file, no methods are
    // installed on this one.
    shim->base.pMethods = nullptr;
    // The real layer's file lives in the bytes right after the header; szOsFile in the constructor
    // reserves room for both.
    shim->real = reinterpret_cast<sqlite3_file*>(shim + 1);
    // The real layer's result and output flags are passed back unchanged.
    const int result = g_real->xOpen(g_real, name, shim->real, flags, outFlags);
    // The engine calls xClose only when pMethods is set.
    if (shim->real->pMethods != nullptr)
        shim->base.pMethods = &g_methods;
    return result;
}

int shimDelete(sqlite3_vfs*, const char* name, int syncDir)
{
    return g_real->xDelete(g_real, name, syncDir);
}

int shimAccess(sqlite3_vfs*, const char* name, int flags, int* result)
{
    return g_real->xAccess(g_real, name, flags, result);
}

int shimFullPathname(sqlite3_vfs*, const char* name, int size, char* out)
{
    return g_real->xFullPathname(g_real, name, size, out);
}

int shimRandomness(sqlite3_vfs*, int size, char* out)
{
    return g_real->xRandomness(g_real, size, out);
}

int shimSleep(sqlite3_vfs*, int microseconds)
{
    return g_real->xSleep(g_real, microseconds);
}

int shimCurrentTime(sqlite3_vfs*, double* now)
{
    return g_real->xCurrentTime(g_real, now);
}

int shimGetLastError(sqlite3_vfs*, int size, char* out)
{
    // The real layer may leave this method unset, and the shim then returns 0.
    return g_real->xGetLastError ? g_real->xGetLastError(g_real, size, out) : 0;
}

} // namespace

FailingReadVfs::FailingReadVfs()
{
    // A null name asks for the current default layer.
    g_real = sqlite3_vfs_find(nullptr);
    if (g_real == nullptr)
        throw std::runtime_error("no default file-system layer");
    // Zeroing the record leaves null every method not assigned below.
    g_shim = sqlite3_vfs{};
    // Version 1, so the engine reads none of the fields added in later versions.
    g_shim.iVersion = 1;
    // The engine allocates this many bytes for each open file: the header plus whatever the real
    // layer needs for its own file.
    g_shim.szOsFile = static_cast<int>(sizeof(ShimFile)) + g_real->szOsFile;
    // The path length limit is copied so that full pathnames fit the real layer's buffers.
    g_shim.mxPathname = g_real->mxPathname;
    g_shim.zName = "tarvex-failing-read";
    g_shim.xOpen = shimOpen;
    g_shim.xDelete = shimDelete;
    g_shim.xAccess = shimAccess;
    g_shim.xFullPathname = shimFullPathname;
    // No extension loading through the shim.
    g_shim.xRandomness = shimRandomness;
    g_shim.xSleep = shimSleep;
    g_shim.xCurrentTime = shimCurrentTime;
    g_shim.xGetLastError = shimGetLastError;
    // Each new instance starts with reads passing through.
    g_failReads = false;
    // The second argument makes this the default layer, so connections opened without naming a
    // layer go through it.
    if (sqlite3_vfs_register(&g_shim, 1) != SQLITE_OK)
        throw std::runtime_error("cannot register the failing-read file-system layer");
}

FailingReadVfs::~FailingReadVfs()
{
    // Reads pass again before the shim is removed.
    g_failReads = false;
    sqlite3_vfs_unregister(&g_shim);
    // Back to the real layer as the default.
    sqlite3_vfs_register(g_real, 1);
}

void FailingReadVfs::FailReads(bool fail)
{
    g_failReads = fail;
}
