/*
 * Finds the files of the configuration folder and merges the schema files among them into one. All
 * paths hang on one global folder, so setConfigurationFolder must run before the rest. Merging
 * reads the basic types, then the main folder's schema files, those of the plugins and those of
 * the sub-folder, and writes the result only when it has changed. The same file list serves to
 * trace a type of the merged schema back to the file that declares it.
 */
#include "framework/Configuration.h"

#include "base/Files.h"
#include "base/Product.h"
#include "base/Trace.h"
#include "framework/Plugins.h"
#include "framework/SchemaWriter.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace vxzelutils
{

namespace
{

using vxzel::CZelException;
using vxzel::EZelExceptionCode;

constexpr char kSchemaFolder[] = "schema";
constexpr char kPluginsFolder[] = "plugins";

// Empty until it is set, and from then on it ends in a slash, which the path building below relies
// on.
std::string g_configurationFolder;

/// The entries of a folder in name order, without the hidden ones; none when there is no such folder.
std::vector<fs::path> listFolder(const std::string& folder)
{
    std::vector<fs::path> entries;
    if (!fs::is_directory(folder))
        return entries;
    for (const auto& entry : fs::directory_iterator(folder))
        if (!entry.path().filename().string().starts_with('.'))
            entries.push_back(entry.path());
    // A directory is read in no defined order; sorting makes the merged text the same on each run,
    // so that storeMergedSchema can compare it with the last one.
    std::sort(entries.begin(), entries.end());
    return entries;
}

/// The configured schema files, in the order in which they are merged.
class CSchemaFileList final : public CPluginConfigBuilder
{
public:
    explicit CSchemaFileList(std::string_view subFolder)
    {
        addSchemaFolderOf(g_configurationFolder);
        // Calls back into onPlugin for each plugin folder while the constructor still runs;
        // m_paths is already constructed by then.
        createPluginProducts(*this);
        if (!subFolder.empty())
            addSchemaFolderOf(ZelGetPath2ConfDirFile(subFolder, ""));
    }

    void onPlugin(const CPluginInfo& plugin) override { addSchemaFolderOf(plugin.folder); }

    auto begin() const { return m_paths.begin(); }
    auto end() const { return m_paths.end(); }

private:
    void addSchemaFolderOf(const std::string& folder)
    {
        // A folder without a schema sub-folder adds nothing, since listFolder then answers an
        // empty list.
        for (const auto& path : listFolder(addSlashToPath(folder) + kSchemaFolder))
            if (path.extension() == ".xsd")
                m_paths.push_back(path);
    }

    std::vector<std::string> m_paths;
};

std::string mergeSchemaFiles(std::string_view subFolder)
{
    CSchemaWriter merged;
    merged.deserialize(ZelGetPath2ConfDirFile("", g_szBASIC_TYPES_FILE));
    for (const auto& path : CSchemaFileList(subFolder))
        merged.deserialize(path);
    // The types of the configured files are now all in one document, so it no longer needs to name
    // other files.
    merged.removeIncludes();
    return merged.toString();
}

void storeMergedSchema(std::string_view subFolder, const std::string& schema)
{
    const auto path = ZelGetPath2ConfDirFile(subFolder, g_szMERGED_SCHEMA_FILE);
    // An equal result leaves both files alone, and with them the dynamic types that the
    // transformed schema has gathered.
    if (fileExists(path) && vxFileRead(path) == schema)
        return;

    // In this order, a crash in between cannot leave an old transformed schema beside the new merged one.
    fs::create_directories(ZelGetPath2ConfDirFile(subFolder, ""));
    fs::remove(ZelGetPath2ConfDirFile(subFolder, g_szSCHEMA_FILE));
    vxFileReplace(path, schema);
}

[[noreturn]] void refuseName(std::string_view name)
{
    throw CZelException(EZelExceptionCode::IllegalArgument,
                        vxFormat("'%s' cannot be used as a name in the configuration folder", name));
}

} // namespace

void setConfigurationFolder(std::string folder)
{
    // An empty folder stays empty here, so it still counts as not set.
    g_configurationFolder = addSlashToPath(std::move(folder));
}

std::string ZelGetPath2ConfDirFile(std::string_view subFolder, std::string_view fileName)
{
    if (g_configurationFolder.empty())
        throw CZelException(EZelExceptionCode::NotInitialized, "The configuration folder is not set");

    std::string path = g_configurationFolder;
    if (!subFolder.empty())
    {
        // The files that are made for a sub-folder must never be read back as configured ones.
        if (!vxIsPlainFileName(subFolder) || subFolder == kSchemaFolder || subFolder == kPluginsFolder)
            refuseName(subFolder);
        // For the folder "/conf/", the sub-folder "db1" and the file "a.xsd", the path grows to
        // "/conf/db1/" and then to "/conf/db1/a.xsd".
        path.append(subFolder).push_back('/');
    }
    if (!fileName.empty() && !vxIsPlainFileName(fileName))
        refuseName(fileName);
    return path.append(fileName);
}

bool mergeConfFiles(std::string_view subFolder)
{
    try
    {
        // The merge is complete before storeMergedSchema is entered, so a faulty schema file fails
        // while the stored files are still untouched.
        storeMergedSchema(subFolder, mergeSchemaFiles(subFolder));
        return true;
    }
    catch (const std::exception& exception)
    {
        vxError("The schema files cannot be merged: %s", exception.what());
        return false;
    }
}

std::string configuredSchemaFileOf(const std::string& path, std::string_view typeName)
{
    const fs::path made(path);
    if (typeName.empty() || g_configurationFolder.empty() ||
        (made.filename() != g_szMERGED_SCHEMA_FILE && made.filename() != g_szSCHEMA_FILE))
        return {};
    // With its trailing slash, "/conf/" has the parent path "/conf". A made file
    // "/conf/db1/newZelSchema.xsd" lies in "/conf/db1", whose parent equals that root, so "db1" is
    // the sub-folder; a file any deeper is turned away.
    const fs::path root = fs::path(g_configurationFolder).parent_path();
    const fs::path folder = made.parent_path();
    if (folder != root && folder.parent_path() != root)
        return {};

    // Only a failure asks, so each file is read again on its own.
    for (const auto& configured : CSchemaFileList(folder == root ? std::string() : folder.filename().string()))
    {
        CSchemaWriter file;
        try
        {
            file.deserialize(configured);
        }
        catch (const std::exception&)
        {
            // A file that cannot be read on its own must not end the search, as a later one may
            // declare the type.
            continue;
        }
        if (file.hasClass(typeName))
            return configured;
    }
    return {};
}

void createPluginProducts(CPluginConfigBuilder& builder)
{
    // Plugins come in name order, which also fixes the order in which their schema files are
    // merged.
    for (const auto& path : listFolder(ZelGetPath2ConfDirFile("", kPluginsFolder)))
        if (fs::is_directory(path))
            builder.onPlugin({path.filename(), path});
}

bool isVxmlRunning()
{
    return KrIsLocalMode();
}

bool fileExists(const std::string& path)
{
    // With an error code the check does not throw: a path that cannot be examined counts as
    // missing.
    std::error_code ignored;
    return fs::exists(path, ignored);
}

std::string addSlashToPath(std::string path)
{
    if (!path.empty() && path.back() != '/')
        path.push_back('/');
    return path;
}

} // namespace vxzelutils
