#pragma once

#include "framework/Types.h"

#include <map>

namespace vxzel
{

/// The type name that stands for the absence of an object.
inline constexpr char g_szNO_OBJECT[] = "__no_object_";

/// The plug-in commands that the configuration defines. There is one table in the process, and it is read once.
class CommandDefs
{
public:
    struct CommandDef
    {
        CZelString commandId;
        CZelString handlerProgId;
        CZelString argSchema = g_szNO_OBJECT;
        CZelString replySchema = g_szNO_OBJECT;
    };

    static CommandDefs& instance();

    /// Reads a file of the configuration folder. A file that is missing defines nothing; a malformed one throws.
    void initFromFile(const std::string& a_sFileName);

    /// Null for a command that is not defined.
    const CommandDef* getCommandDef(const CZelString& a_sCommandId) const;

    bool isLoaded() const { return m_bLoaded; }
    void clear();

private:
    class CommandDefsBuilder;

    std::map<CZelString, CommandDef> m_moId2Definition;
    bool m_bLoaded = false;
};

} // namespace vxzel
