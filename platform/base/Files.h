#pragma once

#include <string>
#include <string_view>

/// The whole content of a file. Throws std::system_error, naming the path.
std::string vxFileRead(const std::string& path);

/// Replaces a file durably and atomically: after a crash it holds the old content or the new one.
/// Throws std::system_error, naming the path, and then leaves the file as it was.
void vxFileReplace(const std::string& path, std::string_view content);

/// Whether the file was removed.
bool vxFileRemove(const std::string& path);

/// Creates an empty file with a new name in `folder`; false when it cannot.
bool vxGetTempName(const std::string& folder, std::string& path);

/// Removes the temporary files that an interrupted run left anywhere under `folder`.
void vxRemoveTempFiles(const std::string& folder);

/// Whether `name`, appended to a folder, can only name an ordinary entry of that folder.
bool vxIsPlainFileName(std::string_view name);
