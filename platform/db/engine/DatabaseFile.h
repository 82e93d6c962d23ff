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

/// Hands the memory that dropped drafts have left back to the system.
void releaseDraftMemory(Connection& connection);

} // namespace novix::engine
