#pragma once

namespace novix::engine
{

/// The name of an SQLite file system that passes every call on to the default one of the moment, but lets a database
/// or log file gather consecutive writes and hand them down as one. SQLite writes a frame of its log as a header and a
/// page, and a commit as a run of frames: each write would otherwise be a system call of its own. No write is any less
/// durable than before, since none is sure to be on the disk before the sync that SQLite asks for.
///
/// SQLite checks what a write, a sync, a truncation, a read and the size of a file answer, and ignores what closing,
/// unlocking and most file controls answer. So what is pending is handed down before a read, a size, a sync or a
/// truncation, before a write that does not follow on, and at an unlock and a close, but never inside a file control.
/// A failure to hand it down is never forgotten: unless the call that met it answered it already as a write, a sync
/// or a truncation, the next of those answers it, and so the commit or the checkpoint that made the lost writes fails
/// as it would have on the disk itself, and its log stays.
const char* gatheringVfs();

} // namespace novix::engine
