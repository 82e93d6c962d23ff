#pragma once

#include <sqlite3.h>

#include <cerrno>
#include <map>

/// Stands between SQLite and the files that it opens while it lives, below the engine's own file system: counts their
/// writes, syncs and truncations, and fails them as it is told.
class FaultyDisk
{
public:
    FaultyDisk();
    FaultyDisk(const FaultyDisk&) = delete;
    FaultyDisk& operator=(const FaultyDisk&) = delete;
    ~FaultyDisk();

    /// So many writes and syncs succeed, and all later ones fail as on a full disk. None fails while it is negative.
    int successesLeft = -1;
    /// The process is killed instead of the first failure.
    bool crashes = false;
    bool failsSyncs = false;

    /// The one write, sync or truncation that fails, counted from 0 over all three, as the system fails it for the
    /// error `failure`. A failed write leaves the first half of its bytes written, as a disk may.
    int failingCall = -1;
    int failure = EIO;

    int writes = 0;
    int syncs = 0;
    int truncations = 0;
    int calls() const { return writes + syncs + truncations; }

private:
    static int open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags);
    static int write(sqlite3_file* file, const void* data, int size, sqlite3_int64 offset);
    static int sync(sqlite3_file* file, int kind);
    static int truncate(sqlite3_file* file, sqlite3_int64 size);

    /// Whether the call that is made now fails, counting it first.
    bool fails(int& count);

    static inline FaultyDisk* s_disk = nullptr;
    sqlite3_vfs* m_real = sqlite3_vfs_find(nullptr);
    sqlite3_vfs m_vfs = *m_real;
    std::map<const sqlite3_io_methods*, sqlite3_io_methods> m_methods;
    sqlite3_io_methods m_below{};
};
