#include "CZelReqHandler.h"

#include "base/Registry.h"
#include "framework/RecordSets.h"
#include "vxzel_internal_utils.h"

namespace vxzel
{

namespace
{

constexpr auto kName = "CZelReqHandler::innerHandleRequest";
constexpr auto kProxyName = "CZelProxyReqHandler::innerHandleRequest";

} // namespace

CZelReqHandler::CZelReqHandler(IZelFrameworkSP a_spFramework) : CZelReqHandlerImpl(std::move(a_spFramework))
{
    if (!CommandDefs::instance().isLoaded())
        CommandDefs::instance().initFromFile("zel_commands.xml");
}

vxStatus CZelReqHandler::innerHandleRequest(CkrsetSP a_spRequest)
{
    ZEL_TRACE(3, "%s-->Enter", kName);
    const CCommandBody l_oBody(a_spRequest);
    if (!getNovixDbAdapter())
        return refuseWithoutAdapter(kName);

    const auto& l_sCommand = l_oBody.text("zel_command");
    if (l_sCommand.empty())
        return refuse(ResultCode::MissingPluginCommand, "%s --> Failed to extract proxied command", kName);

    m_pDefinition = CommandDefs::instance().getCommandDef(l_sCommand);
    if (!m_pDefinition)
        return refuse(ResultCode::UnknownPluginCommand, "%s config for command '%s' is not found", kName, l_sCommand);

    const auto& l_sType = l_oBody.text(g_szOBJECT_TYPE);
    if (l_sType.empty())
        return refuse(ResultCode::MissingObjectType, "%s --> Failed to extract object type", kProxyName);
    if (!isOfClassOrDerived(l_sType, m_pDefinition->argSchema))
        return refuse(ResultCode::WrongArgumentType, "%s received wrong argument type '%s' for command '%s'", kName,
                      l_sType, l_sCommand);

    IZelObjectSP l_spArgument;
    if (l_sType != g_szNO_OBJECT && !(l_spArgument = _buildArgumentOrRefuse(l_oBody.set(g_szOBJECT), l_sType)))
        return vxS_OK;

    vxatlCComPtr<IZelCommandHandler> l_spPlugin;
    if (vxFailed(vxCreateInstance(m_pDefinition->handlerProgId, l_spPlugin)))
        return refuse(ResultCode::NoCommandHandler, "%s handler '%s' for command '%s' is not instantiated", kName,
                      m_pDefinition->handlerProgId, l_sCommand);

    l_spPlugin->init(m_spFramework);
    l_spPlugin->handle(l_spArgument, this);
    if (!m_bReplied)
        sendReply(nullptr, true);
    return vxS_OK;
}

IZelObjectSP CZelReqHandler::_buildArgumentOrRefuse(const CkrsetSP& a_spSet, const CZelString& a_sType)
{
    try
    {
        if (!a_spSet)
            refuse(ResultCode::MissingPluginCommand, "%s --> Failed to extract Object from command", kProxyName);
        else if (CZelString l_sXml, l_sWhy; !set2xml(*a_spSet, l_sXml, l_sWhy))
            refuse({.code = ResultCode::SetToXmlFailed, .debugText = l_sWhy},
                   "%s --> Failed to convert object from set to XML", kProxyName);
        else
            return m_spZelClient->createObjectFromXml(l_sXml, a_sType);
    }
    catch (const CZelException& l_oException)
    {
        const auto& l_sWhy = l_oException.getFullDataAsString();
        ZEL_TRACE(1, "%s --> Failed to deserialize ZEL Object", kProxyName);
        refuse({.code = ResultCode::ObjectNotDeserialized, .debugText = l_sWhy}, "%s --> Exception Info: %s",
               kProxyName, l_sWhy);
    }
    return nullptr;
}

void CZelReqHandler::sendReply(IZelObjectSP a_spObject, bool a_bFinal)
{
    const CZelString l_sType = a_spObject ? a_spObject->getClassName() : g_szNO_OBJECT;
    if (a_spObject && !isOfClassOrDerived(l_sType, m_pDefinition->replySchema))
    {
        ZEL_TRACE(1, "CZelReqHandler::sendReply(vxzel::IZelObjectSP) wrong reply type '%s", l_sType);
        // Plug-ins catch this one as a pointer.
        throw new CZelException(EZelExceptionCode::IllegalArgument, "wrong reply type '" + l_sType + "'");
    }

    const auto l_spResult = krobj_new();
    krobj_put(*l_spResult, g_szOBJECT_TYPE, l_sType);
    if (a_spObject)
        l_spResult->set(g_szOBJECT, zelObject2krset(*a_spObject));

    const CZelObjectReply l_oReply{.object = l_spResult, .messageType = g_szMESSAGE_TYPE_RESULT, .isFinal = a_bFinal};
    m_bReplied = sendZelResult(l_oReply) == vxS_OK;
}

bool CZelReqHandler::isOfClassOrDerived(const CZelString& a_sClassName, const CZelString& a_sBaseName) const
{
    if (a_sClassName == a_sBaseName)
        return true;
    return m_spZelClient->hasClass(a_sClassName) &&
           smartPointerCast<CZelClient>(m_spZelClient)->getClassInfo(a_sClassName)->isDerivedFrom(a_sBaseName);
}

} // namespace vxzel
