#pragma once

namespace novix::engine
{

/// The name of an SQLite file system that passes every call on to the default one of the moment that a file opens, but
/// lets a database or log file gather consecutive writes and hand them down as one before any other call but a lock
/// reaches that file. SQLite writes a frame of its log as a header and a page, and a commit as a run of frames: each
/// write would otherwise be a system call of its own. No write is any less durable than before, since none is sure to
/// be on the disk before the sync that SQLite asks for.
const char* gatheringVfs();

} // namespace novix::engine
