#include "db/engine/GatheringVfs.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>
#include <string>
#include <utility>

namespace novix::engine
{

namespace
{

constexpr char kName[] = "zel-gathering";
// The most that SQLite's own file system writes in one call: it takes a longer write for a full disk.
constexpr size_t kMostGathered = 128 * 1024 - 1;

struct GatheringFile
{
    sqlite3_file base;
    sqlite3_file* below;
    bool gathers;
    /// The writes not yet handed down, which go to the file from `start` on.
    sqlite3_int64 start = 0;
    std::string pending;
    /// Why the last writes handed down failed, until a write, a sync or a truncation of the file has answered it.
    int failure = SQLITE_OK;

    /// Hands the pending writes down. What failed is dropped with the rest, since a later write must never be overtaken
    /// by an older one, but its failure is kept.
    int flush()
    {
        if (pending.empty())
            return SQLITE_OK;
        const int result = below->pMethods->xWrite(below, pending.data(), static_cast<int>(pending.size()), start);
        pending.clear();
        if (failure == SQLITE_OK)
            failure = result;
        return result;
    }

    /// The failure that the call which asks answers, once: SQLite then gives up the commit or the checkpoint that made
    /// the lost writes, since it makes each of them durable by a write, a sync or a truncation of this file before it
    /// counts it done, and writes nothing more of that one after a failure.
    int answer() { return std::exchange(failure, SQLITE_OK); }

    bool isNext(sqlite3_int64 offset, int size) const
    {
        return !pending.empty() && offset == start + static_cast<sqlite3_int64>(pending.size()) &&
               pending.size() + static_cast<size_t>(size) <= kMostGathered;
    }
};

GatheringFile& gathering(sqlite3_file* file)
{
    return *reinterpret_cast<GatheringFile*>(file);
}

const sqlite3_io_methods& methodsBelow(sqlite3_file* file)
{
    return *gathering(file).below->pMethods;
}

/// Hands down what is pending, then makes the call below. SQLite checks the answers of reads and of the file's size,
/// but takes a failure there for one of the read; the failure stays, for the next write, sync or truncation to answer.
template <class Call>
int afterFlush(sqlite3_file* file, const Call& call)
{
    if (const int result = gathering(file).flush(); result != SQLITE_OK)
        return result;
    return call(gathering(file).below, methodsBelow(file));
}

/// Like afterFlush(), for the calls by which SQLite counts what it wrote durable: their failure is the answer to any
/// failure before them.
template <class Call>
int afterFlushAnswering(sqlite3_file* file, const Call& call)
{
    auto& self = gathering(file);
    self.flush();
    if (const int failure = self.answer(); failure != SQLITE_OK)
        return failure;
    return call(self.below, methodsBelow(file));
}

// SQLite ignores what closing answers: it has synced all that it counts on before it closes a file.
int closeFile(sqlite3_file* file)
{
    auto& self = gathering(file);
    const int flushed = self.flush();
    const int closed = self.below->pMethods->xClose(self.below);
    self.~GatheringFile();
    return flushed != SQLITE_OK ? flushed : closed;
}

int readFile(sqlite3_file* file, void* data, int size, sqlite3_int64 offset)
{
    return afterFlush(file, [&](sqlite3_file* below, const sqlite3_io_methods& methods) {
        return methods.xRead(below, data, size, offset);
    });
}

int writeFile(sqlite3_file* file, const void* data, int size, sqlite3_int64 offset)
{
    auto& self = gathering(file);
    if (self.failure != SQLITE_OK)
        return self.answer();
    if (!self.gathers)
        return methodsBelow(file).xWrite(self.below, data, size, offset);
    if (self.isNext(offset, size))
    {
        self.pending.append(static_cast<const char*>(data), static_cast<size_t>(size));
        return SQLITE_OK;
    }
    if (self.flush() != SQLITE_OK)
        return self.answer();
    if (static_cast<size_t>(size) >= kMostGathered)
        return methodsBelow(file).xWrite(self.below, data, size, offset);
    self.start = offset;
    self.pending.assign(static_cast<const char*>(data), static_cast<size_t>(size));
    return SQLITE_OK;
}

int truncateFile(sqlite3_file* file, sqlite3_int64 size)
{
    return afterFlushAnswering(
        file, [&](sqlite3_file* below, const sqlite3_io_methods& methods) { return methods.xTruncate(below, size); });
}

int syncFile(sqlite3_file* file, int flags)
{
    return afterFlushAnswering(
        file, [&](sqlite3_file* below, const sqlite3_io_methods& methods) { return methods.xSync(below, flags); });
}

int fileSize(sqlite3_file* file, sqlite3_int64* size)
{
    return afterFlush(
        file, [&](sqlite3_file* below, const sqlite3_io_methods& methods) { return methods.xFileSize(below, size); });
}

int lockFile(sqlite3_file* file, int level)
{
    return methodsBelow(file).xLock(gathering(file).below, level);
}

// SQLite mostly ignores what unlocking answers, so a failure to hand down what is pending stays for a later call.
int unlockFile(sqlite3_file* file, int level)
{
    gathering(file).flush();
    return methodsBelow(file).xUnlock(gathering(file).below, level);
}

int checkReservedLock(sqlite3_file* file, int* isReserved)
{
    return methodsBelow(file).xCheckReservedLock(gathering(file).below, isReserved);
}

// SQLite ignores what most file controls answer, the end of a checkpoint among them, and none of them needs the
// pending writes in the file: they stay pending for the truncation and the sync that end the checkpoint.
int controlFile(sqlite3_file* file, int operation, void* argument)
{
    return methodsBelow(file).xFileControl(gathering(file).below, operation, argument);
}

int sectorSize(sqlite3_file* file)
{
    return methodsBelow(file).xSectorSize(gathering(file).below);
}

int deviceCharacteristics(sqlite3_file* file)
{
    return methodsBelow(file).xDeviceCharacteristics(gathering(file).below);
}

int mapShared(sqlite3_file* file, int region, int size, int extend, void volatile** memory)
{
    return methodsBelow(file).xShmMap(gathering(file).below, region, size, extend, memory);
}

int lockShared(sqlite3_file* file, int offset, int count, int flags)
{
    return methodsBelow(file).xShmLock(gathering(file).below, offset, count, flags);
}

void sharedBarrier(sqlite3_file* file)
{
    methodsBelow(file).xShmBarrier(gathering(file).below);
}

int unmapShared(sqlite3_file* file, int deletes)
{
    return methodsBelow(file).xShmUnmap(gathering(file).below, deletes);
}

// As with the methods of shared memory above, SQLite calls these only on a file whose methods are of their version, and
// a file's methods are of the version of those below it (methodsFor).
int fetch(sqlite3_file* file, sqlite3_int64 offset, int size, void** memory)
{
    *memory = nullptr;
    return afterFlush(file, [&](sqlite3_file* below, const sqlite3_io_methods& methods) {
        return methods.xFetch(below, offset, size, memory);
    });
}

int unfetch(sqlite3_file* file, sqlite3_int64 offset, void* memory)
{
    return methodsBelow(file).xUnfetch(gathering(file).below, offset, memory);
}

constexpr sqlite3_io_methods kMethods = {
    .iVersion = 3,
    .xClose = closeFile,
    .xRead = readFile,
    .xWrite = writeFile,
    .xTruncate = truncateFile,
    .xSync = syncFile,
    .xFileSize = fileSize,
    .xLock = lockFile,
    .xUnlock = unlockFile,
    .xCheckReservedLock = checkReservedLock,
    .xFileControl = controlFile,
    .xSectorSize = sectorSize,
    .xDeviceCharacteristics = deviceCharacteristics,
    .xShmMap = mapShared,
    .xShmLock = lockShared,
    .xShmBarrier = sharedBarrier,
    .xShmUnmap = unmapShared,
    .xFetch = fetch,
    .xUnfetch = unfetch,
};

/// The methods of a file that the file system below opened with fewer.
sqlite3_io_methods methodsUpTo(int version)
{
    sqlite3_io_methods methods = kMethods;
    methods.iVersion = version;
    return methods;
}

const sqlite3_io_methods* methodsFor(const sqlite3_io_methods& below)
{
    static const sqlite3_io_methods kVersions[] = {methodsUpTo(1), methodsUpTo(2), kMethods};
    return &kVersions[std::clamp(below.iVersion, 1, 3) - 1];
}

/// The file system below, to which every call goes: the default one of the moment. It is never this one, which is not
/// made the default.
sqlite3_vfs* below()
{
    return sqlite3_vfs_find(nullptr);
}

/// A call of the file system that is passed on to the one below, with that one's own structure and data.
template <auto Method>
struct Forward;

template <class Result, class... Arguments, Result (*sqlite3_vfs::*Method)(sqlite3_vfs*, Arguments...)>
struct Forward<Method>
{
    static Result call(sqlite3_vfs*, Arguments... arguments)
    {
        sqlite3_vfs* vfs = below();
        return (vfs->*Method)(vfs, arguments...);
    }
};

class Vfs
{
public:
    Vfs() : m_vfs(*below())
    {
        m_room = m_vfs.szOsFile;
        m_vfs.zName = kName;
        m_vfs.pNext = nullptr;
        m_vfs.szOsFile = static_cast<int>(belowOffset() + static_cast<size_t>(m_room));
        m_vfs.pAppData = this;
        m_vfs.xOpen = open;
        m_vfs.xDelete = Forward<&sqlite3_vfs::xDelete>::call;
        m_vfs.xAccess = Forward<&sqlite3_vfs::xAccess>::call;
        m_vfs.xFullPathname = Forward<&sqlite3_vfs::xFullPathname>::call;
        m_vfs.xDlOpen = Forward<&sqlite3_vfs::xDlOpen>::call;
        m_vfs.xDlError = Forward<&sqlite3_vfs::xDlError>::call;
        m_vfs.xDlSym = Forward<&sqlite3_vfs::xDlSym>::call;
        m_vfs.xDlClose = Forward<&sqlite3_vfs::xDlClose>::call;
        m_vfs.xRandomness = Forward<&sqlite3_vfs::xRandomness>::call;
        m_vfs.xSleep = Forward<&sqlite3_vfs::xSleep>::call;
        m_vfs.xCurrentTime = Forward<&sqlite3_vfs::xCurrentTime>::call;
        m_vfs.xGetLastError = Forward<&sqlite3_vfs::xGetLastError>::call;
        // The calls of later versions are there only if the file system below has them.
        if (m_vfs.iVersion >= 2)
            m_vfs.xCurrentTimeInt64 = Forward<&sqlite3_vfs::xCurrentTimeInt64>::call;
        if (m_vfs.iVersion >= 3)
        {
            m_vfs.xSetSystemCall = Forward<&sqlite3_vfs::xSetSystemCall>::call;
            m_vfs.xGetSystemCall = Forward<&sqlite3_vfs::xGetSystemCall>::call;
            m_vfs.xNextSystemCall = Forward<&sqlite3_vfs::xNextSystemCall>::call;
        }
        sqlite3_vfs_register(&m_vfs, 0);
    }

private:
    static size_t belowOffset()
    {
        constexpr size_t kAlignment = alignof(std::max_align_t);
        return (sizeof(GatheringFile) + kAlignment - 1) / kAlignment * kAlignment;
    }

    static int open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
    {
        const auto& self = *static_cast<const Vfs*>(vfs->pAppData);
        file->pMethods = nullptr;
        sqlite3_vfs* vfsBelow = below();
        if (vfsBelow == vfs || vfsBelow->szOsFile > self.m_room)
            return SQLITE_CANTOPEN;

        auto* belowFile = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + belowOffset());
        std::memset(belowFile, 0, static_cast<size_t>(vfsBelow->szOsFile));
        const int result = vfsBelow->xOpen(vfsBelow, name, belowFile, flags, outFlags);
        if (belowFile->pMethods == nullptr)
            return result;

        // Once the file has methods, SQLite closes it even where its opening failed.
        new (file) GatheringFile{
            {methodsFor(*belowFile->pMethods)}, belowFile, (flags & (SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_WAL)) != 0};
        return result;
    }

    sqlite3_vfs m_vfs;
    int m_room = 0;
};

} // namespace

const char* gatheringVfs()
{
    static const Vfs kVfs;
    return kName;
}

} // namespace novix::engine
