#pragma once

#include <string>
#include <string_view>

// MD5 tells whether content has changed. Nothing relies on it for security.

/// The digest as 32 lower-case hexadecimal digits.
std::string vx_md5_sig_create(std::string_view bytes);

/// The digest of a file's content; false, and `signature` untouched, when the file cannot be read.
bool vx_md5_file_sig_create(const std::string& path, std::string& signature);

/// Whether two texts denote the same digest, in whichever case.
bool vx_md5_file_sig_compare(std::string_view left, std::string_view right);
