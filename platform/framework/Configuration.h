#pragma once

#include <string>
#include <string_view>

// The configuration folder:
//
//     basic_types.xsd, zel_query_manager.xml, zel_commands.xml
//     schema/*.xsd                  the configured classes
//     plugins/<name>/               schema/*.xsd, features.xml and zel_query_manager.xml, each optional
//     <database name>/              in local mode, the schema files made for that database, and its own schema/*.xsd

namespace vxzelutils
{

inline constexpr char g_szBASIC_TYPES_FILE[] = "basic_types.xsd";
/// Every configured type in one file, made by mergeConfFiles.
inline constexpr char g_szMERGED_SCHEMA_FILE[] = "newZelSchemaBeforeTransform.xsd";
/// The merged schema with UIDs in place of object names, and the dynamic types made since.
inline constexpr char g_szSCHEMA_FILE[] = "newZelSchema.xsd";

/// Called by the daemon before it loads its add-ons.
void setConfigurationFolder(std::string folder);

/// The path of a file in the configuration folder or in one sub-folder of it; with an empty file name, the folder with
/// a trailing separator. Throws vxzel::CZelException for a name that could leave the folder.
std::string ZelGetPath2ConfDirFile(std::string_view subFolder, std::string_view fileName);

/// Merges the basic types and the configured schema files into g_szMERGED_SCHEMA_FILE of the sub-folder, which it
/// makes when missing. When the result differs from the last one, it first removes g_szSCHEMA_FILE.
/// On failure it reports what to mend, changes nothing, and answers false.
bool mergeConfFiles(std::string_view subFolder);

/// The configured schema file that declares `typeName`, for a type of g_szMERGED_SCHEMA_FILE or g_szSCHEMA_FILE at
/// `path`; empty when there is none, or when the path is no such file.
std::string configuredSchemaFileOf(const std::string& path, std::string_view typeName);

/// Whether the daemon runs in local mode, where the first command's database picks the sub-folder.
bool isVxmlRunning();

bool fileExists(const std::string& path);
std::string addSlashToPath(std::string path);

} // namespace vxzelutils
