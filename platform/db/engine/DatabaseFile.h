#pragma once

#include "db/ClassManager.h"
#include "db/engine/Sqlite.h"

namespace novix::engine
{

/// Makes the file of an empty database, and its folder. A crash leaves the file whole or absent.
void createDatabaseFileIfMissing(const std::string& path);

/// Makes a new connection ready for use: refuses a file that is not a database of ours, takes the file for this
/// process alone, attaches the drafts' tables, and indexes the objects anew when the classes have changed.
void openDatabaseFile(Connection& connection, const std::string& path, const COMISchemaClassMgr& classes);

/// A checkpoint copies a page once, however many frames of the log hold it: a longer log costs fewer copies and syncs,
/// and a checkpoint at the close that much longer.
inline constexpr int kPagesPerCheckpoint = 8000;

/// The length of the log, in pages, at which a save checkpoints it into the file. Tests make it short, so that a few
/// saves reach it; a database that is open keeps what it opened with.
void setPagesPerCheckpoint(int pages);

/// Hands the memory that dropped drafts have left back to the system.
void releaseDraftMemory(Connection& connection);

} // namespace novix::engine
