/*
 * Turns krm.json in the configuration folder into checked settings. read parses the file, and
 * readSettings walks the tree with helpers that fetch lists, texts and numbers; the first value
 * that does not fit throws, so no half-read settings get out. An optional part that is absent
 * leaves the default of CSettings in place.
 */
#include "host/Settings.h"

#include "base/Files.h"
#include "base/Text.h"
#include "base/Trace.h"
#include "host/ServiceTransport.h"
#include "host/Wire.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace
{

// Throws the parser's own error type, so that one handler in read serves bad JSON and bad values
// alike. The message reads, for example: "max_unread_mib" must be at least 1.
void require(bool holds, std::string_view setting, const char* expectation)
{
    if (!holds)
        throw wire::SyntaxError(vxFormat("\"%s\" %s", setting, expectation));
}

const krset::Members& membersOf(const krset& set, std::string_view setting)
{
    require(!set.isText() && !set.isList(), setting, "must be an object");
    return set.members();
}

/// A misspelt setting would otherwise be ignored.
void allowOnly(const krset& set, std::string_view setting, std::initializer_list<std::string_view> names)
{
    for (const auto& member : membersOf(set, setting))
        require(std::find(names.begin(), names.end(), member.name) != names.end(), member.name, "is not a setting");
}

std::vector<CkrsetSP> listAt(const krset& set, std::string_view setting)
{
    std::vector<CkrsetSP> items;
    // An absent setting gives an empty list, just as an empty one does; a caller that needs
    // entries must check for them, as readSettings does for the add-ons.
    if (const auto list = set.get(setting))
    {
        require(list->isList(), setting, "must be a list");
        for (const auto& item : list->members())
            items.push_back(item.value);
    }
    return items;
}

std::vector<std::string> textsAt(const krset& set, std::string_view setting)
{
    std::vector<std::string> texts;
    for (const auto& item : listAt(set, setting))
    {
        require(item->isText(), setting, "must be a list of texts");
        texts.push_back(item->name());
    }
    return texts;
}

template <class Number>
Number numberAt(const krset& set, std::string_view setting)
{
    // The type sets the range: 70000 as a port does not fit 16 bits and is refused.
    const auto number = vxParseNumber<Number>(krobj_gettext(set, setting));
    require(number.has_value(), setting, "must be a whole number in range");
    return *number;
}

/// A bare name is one of the daemon's own libraries; any other path starts from the configuration folder.
std::string libraryPath(const fs::path& name, const fs::path& configurationFolder)
{
    // "ext/a.so" has a parent path and is taken from the configuration folder; an absolute path
    // replaces that folder altogether, as the path operator defines.
    if (name.has_parent_path())
        return configurationFolder / name;
    // Goes by the executable, not the working directory: for /opt/x/bin/krm the name "a.so" gives
    // /opt/x/lib/a.so.
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "lib" / name;
}

CSettings::Addon readAddon(const krset& set)
{
    allowOnly(set, "addons", {"class", "subjects"});
    CSettings::Addon addon{{}, textsAt(set, "subjects")};
    // The check also fills in classId, so it is more than a test.
    require(!vxFailed(vxIIDFromString(krobj_gettext(set, "class"), addon.classId)), "class", "must be a GUID");
    return addon;
}

CSettings readSettings(const krset& root, const std::string& configurationFolder)
{
    allowOnly(root, "the file", {"libraries", "addons", "product", "web_service", "max_unread_mib"});

    CSettings settings;
    for (const auto& name : textsAt(root, "libraries"))
        settings.libraries.push_back(libraryPath(name, configurationFolder));

    for (const auto& addon : listAt(root, "addons"))
        settings.addons.push_back(readAddon(*addon));
    require(!settings.addons.empty(), "addons", "must list at least one add-on");

    // Names of sections and values are free here, so a misspelt one is not noticed; only the
    // values are checked, as whole numbers that fit an int.
    if (const auto product = root.get("product"))
        for (const auto& [section, values] : membersOf(*product, "product"))
            for (const auto& value : membersOf(*values, section))
                settings.product[section][value.name] = numberAt<int>(*values, value.name);

    if (root.get("max_unread_mib"))
    {
        const auto mebibytes = numberAt<std::uint32_t>(root, "max_unread_mib");
        require(mebibytes > 0, "max_unread_mib", "must be at least 1");
        // Widened before the shift: 4096 MiB is 4294967296 bytes, which 32 bits would wrap to 0.
        settings.maxUnreadBytes = size_t{mebibytes} << 20;
    }

    if (const auto webService = root.get("web_service"))
    {
        allowOnly(*webService, "web_service", {"address", "port"});
        settings.webServiceAddress = krobj_gettext(*webService, "address");
        // Uses the same function as the transport does for each call, so an address that it would
        // refuse already stops the start.
        require(serviceAddress(settings.webServiceAddress).has_value(), "address",
                "must be a numeric address or localhost");
        settings.webServicePort = numberAt<std::uint16_t>(*webService, "port");
    }
    return settings;
}

} // namespace

CSettings CSettings::read(const std::string& configurationFolder)
{
    const std::string path = configurationFolder + "/krm.json";
    try
    {
        return readSettings(*wire::parse(vxFileRead(path)), configurationFolder);
    }
    catch (const wire::SyntaxError& error)
    {
        // Adds the path, which the checks do not know; exceptions of other types pass through
        // unchanged.
        throw std::runtime_error(path + ": " + error.what());
    }
}
