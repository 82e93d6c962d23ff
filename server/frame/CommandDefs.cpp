/*
 * Loads the table of command definitions from an XML file and looks them up by command id.
 * initFromFile() empties the table and lets the parser drive CommandDefsBuilder, which collects
 * one definition at a time in m_oPending and files it through _commitPending().
 */
#include "CommandDefs.h"

#include "base/Trace.h"
#include "framework/Configuration.h"
#include "framework/XmlBuilder.h"

#include <optional>
#include <utility>

namespace vxzel
{

/// A definition's attributes follow its element, so it is complete only when the next element or its parent's end is
/// announced.
class CommandDefs::CommandDefsBuilder final : public vxzelutils::CZelXmlProductsBuilder
{
public:
    explicit CommandDefsBuilder(CommandDefs& a_oTable) : m_oTable(a_oTable) {}

    void newElement(const CZelString& a_sName) override { m_bInsideRoot = a_sName == "vxs:zel_commands"; }

    void addElement(const CZelString& a_sName, const CZelString&) override
    {
        if (!m_bInsideRoot)
            return;
        // Files the previous definition before a new one may take its place in m_oPending.
        _commitPending("CommandDefs::CommandDefsBuilder::addElement", a_sName);
        // Any other element leaves m_oPending empty, so its attributes are ignored.
        if (a_sName == "vxs:zel_command")
            m_oPending.emplace();
    }

    void addAttribute(const CZelString& a_sName, const CZelString& a_sValue) override
    {
        if (!m_bInsideRoot || !m_oPending)
            return;
        if (a_sName == "commandID")
            m_oPending->commandId = a_sValue;
        else if (a_sName == "handlerProgID")
            m_oPending->handlerProgId = a_sValue;
        else if (a_sName == "argSchema")
            m_oPending->argSchema = a_sValue;
        else if (a_sName == "replySchema")
            m_oPending->replySchema = a_sValue;
    }

    void backToParent(const CZelString& a_sName) override
    {
        if (m_bInsideRoot)
            _commitPending("CommandDefs::CommandDefsBuilder::backToParent", a_sName);
    }

private:
    void _commitPending(const char* a_szOperation, const CZelString& a_sElement)
    {
        // Taking the definition out first means it is filed at most once; a further call finds
        // nothing and returns.
        const auto l_oDefinition = std::exchange(m_oPending, std::nullopt);
        if (!l_oDefinition)
            return;

        // The names are bound by position, so they depend on the order of CommandDef's members.
        const auto& [l_sId, l_sProgId, l_sArgSchema, l_sReplySchema] = *l_oDefinition;
        // All four values are required; a definition that lacks one is traced and left out, and
        // parsing goes on.
        if (l_sId.empty() || l_sProgId.empty() || l_sArgSchema.empty() || l_sReplySchema.empty())
            ZEL_TRACE(1, "%s invalid command '%s' definition", a_szOperation, a_sElement);
        else if (!m_oTable.m_moId2Definition.insert_or_assign(l_sId, *l_oDefinition).second)
            ZEL_TRACE(2, "%s command '%s' defined more then once", a_szOperation, l_sId);
    }

    CommandDefs& m_oTable;
    bool m_bInsideRoot = false;
    std::optional<CommandDef> m_oPending;
};

CommandDefs& CommandDefs::instance()
{
    static CommandDefs s_oTable;
    return s_oTable;
}

void CommandDefs::initFromFile(const std::string& a_sFileName)
{
    clear();
    CommandDefsBuilder l_oBuilder(*this);
    const auto l_sPath = vxzelutils::ZelGetPath2ConfDirFile("", a_sFileName);
    if (vxzelutils::fileExists(l_sPath))
        vxzelutils::parseXMLFile(l_sPath, "", l_oBuilder);
    else
        ZEL_TRACE(2, "CommandDefs::initFromFile command config file doesn't exists");
    // Also set when the file does not exist, which leaves an empty table that counts as loaded. An
    // exception from the parser skips this line.
    m_bLoaded = true;
}

const CommandDefs::CommandDef* CommandDefs::getCommandDef(const CZelString& a_sCommandId) const
{
    const auto l_itDefinition = m_moId2Definition.find(a_sCommandId);
    // The pointer leads into the table, so it must not be used after clear() or another
    // initFromFile().
    return l_itDefinition == m_moId2Definition.end() ? nullptr : &l_itDefinition->second;
}

void CommandDefs::clear()
{
    m_moId2Definition.clear();
    m_bLoaded = false;
}

} // namespace vxzel
