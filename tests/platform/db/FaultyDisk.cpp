/*
 * Makes itself SQLite's default file system and hands each opening to the real one, then swaps the
 * opened file's method table for a copy whose writes, syncs and truncations ask fails() first.
 * SQLite calls plain functions, so these reach the counters through s_disk, which allows one
 * living FaultyDisk at a time.
 */
#include "FaultyDisk.h"

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <utility>

FaultyDisk::FaultyDisk()
{
    s_disk = this;
    m_vfs.zName = "faulty";
    m_vfs.xOpen = open;
    sqlite3_vfs_register(&m_vfs, 1);
}

FaultyDisk::~FaultyDisk()
{
    sqlite3_vfs_unregister(&m_vfs);
    sqlite3_vfs_register(m_real, 1);
    s_disk = nullptr;
}

int FaultyDisk::open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags)
{
    const int result = s_disk->m_real->xOpen(s_disk->m_real, name, file, flags, outFlags);
    if (result != SQLITE_OK)
        return result;
    s_disk->m_below = *file->pMethods;
    // A std::map does not move its elements, so the pointer given to the file stays valid when
    // another table is added.
    auto& methods = s_disk->m_methods.try_emplace(file->pMethods, *file->pMethods).first->second;
    methods.xWrite = write;
    methods.xSync = sync;
    methods.xTruncate = truncate;
    file->pMethods = &methods;
    return result;
}

int FaultyDisk::write(sqlite3_file* file, const void* data, int size, sqlite3_int64 offset)
{
    if (!s_disk->fails(s_disk->writes))
        return s_disk->m_below.xWrite(file, data, size, offset);
    if (s_disk->failingCall < 0)
        return SQLITE_FULL;
    s_disk->m_below.xWrite(file, data, size / 2, offset);
    return s_disk->failure == ENOSPC ? SQLITE_FULL : SQLITE_IOERR_WRITE;
}

int FaultyDisk::sync(sqlite3_file* file, int kind)
{
    return s_disk->fails(s_disk->syncs) || s_disk->failsSyncs ? SQLITE_IOERR_FSYNC : s_disk->m_below.xSync(file, kind);
}

int FaultyDisk::truncate(sqlite3_file* file, sqlite3_int64 size)
{
    return s_disk->fails(s_disk->truncations) ? SQLITE_IOERR_TRUNCATE : s_disk->m_below.xTruncate(file, size);
}

bool FaultyDisk::fails(int& count)
{
    const int call = calls();
    ++count;
    if (failingCall >= 0)
        return call == failingCall;
    // Compares addresses, to tell which counter was passed: truncations do not use up
    // successesLeft.
    if (&count == &truncations)
        return false;
    if (successesLeft == 0 && crashes)
        ::raise(SIGKILL);
    // With 2 left, two calls pass as it falls to 0; the third fails and leaves it at 0, so all
    // later ones fail too.
    return successesLeft >= 0 && std::exchange(successesLeft, std::max(successesLeft - 1, 0)) == 0;
}
