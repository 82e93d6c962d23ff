#include "CZelVirtualObjectTablesBuilder.h"

#include "CZelServerConfigManager.h"
#include "base/Trace.h"

using vxzel::CZelString;

namespace vxzelserver
{

namespace
{

constexpr char kHandlerId[] = "vxs:handlerID";
constexpr char kPrimaryClass[] = "vxs:primaryNoviClassName";
constexpr char kDefaultFlag[] = "vxs:defClassItf";

} // namespace

void CZelVirtualObjectTablesBuilder::setClassName(const CZelString& a_sClassName)
{
    m_sClassName = a_sClassName;
    m_oManager.m_spDynamicSchemaManager->registerExistingSchema(a_sClassName);
}

void CZelVirtualObjectTablesBuilder::setAttributes(const vxzel::CXmlElement& a_oType)
{
    _handleHandlerId(a_oType.getAttribute(kHandlerId));
    _handlePrimaryClass(a_oType.getAttribute(kPrimaryClass), a_oType.getAttribute(kDefaultFlag) == "true");
}

bool CZelVirtualObjectTablesBuilder::getProduct()
{
    if (!m_sError.empty())
        return false;

    for (const auto& [l_sPrimaryClass, l_eState] : m_moStates)
    {
        if (l_eState == EState::SingleZel || l_eState == EState::DefItf)
            continue;
        m_sError = "Found more than one class with 'noviPrimaryClassName' and no 'defClassItf=true'  Class name is: " +
                   l_sPrimaryClass;
        vxzel::errorMsg("CZelVirtualObjectTablesBuilder::getProduct", m_sError);
        return false;
    }
    m_oManager.m_moDefaultClasses = std::move(m_moProduct);
    return true;
}

void CZelVirtualObjectTablesBuilder::_handleHandlerId(const CZelString& a_sHandlerId)
{
    if (a_sHandlerId.empty())
        return;

    tag_vxGUID l_oHandlerId;
    if (vxFailed(vxIIDFromString(a_sHandlerId, l_oHandlerId)))
    {
        constexpr auto kText = "Class Id in handler id is illegal";
        vxzel::errorMsg("CZelVirtualObjectTablesBuilder::setAttributes", kText);
        throw vxzel::CZelException(vxzel::EZelExceptionCode::IllegalClassId, {}, vxFormat("Class '%s'", m_sClassName),
                                   kText);
    }
    m_oManager.m_moHandlerIds.emplace(vxMake<CZelSchemaName>(m_sClassName), l_oHandlerId);
}

void CZelVirtualObjectTablesBuilder::_handlePrimaryClass(const CZelString& a_sPrimaryClass, bool a_bDefault)
{
    if (a_sPrimaryClass.empty())
    {
        if (a_bDefault)
            m_sError = vxFormat("The class '%s' has %s but no %s", m_sClassName, kDefaultFlag, kPrimaryClass);
        return;
    }
    auto& l_eState = m_moStates.try_emplace(a_sPrimaryClass, EState::NoItf).first->second;
    l_eState = a_bDefault ? defItf(l_eState, a_sPrimaryClass) : nonDefItf(l_eState, a_sPrimaryClass);
}

CZelVirtualObjectTablesBuilder::EState CZelVirtualObjectTablesBuilder::defItf(EState a_eState,
                                                                              const CZelString& a_sPrimaryClass)
{
    switch (a_eState)
    {
    case EState::DefItf:
        m_sError = "can't have more than one class with 'defClassItf=true' in the schema for the same "
                   "'noviPrimaryClassName' Class name is: " +
                   a_sPrimaryClass;
        vxzel::errorMsg("CZelVirtualObjectTablesBuilder::CDefItfState::defItf", m_sError);
        return EState::Failed;
    case EState::Failed:
        return EState::Failed;
    default:
        m_moProduct[a_sPrimaryClass] = m_sClassName;
        return EState::DefItf;
    }
}

CZelVirtualObjectTablesBuilder::EState CZelVirtualObjectTablesBuilder::nonDefItf(EState a_eState,
                                                                                 const CZelString& a_sPrimaryClass)
{
    switch (a_eState)
    {
    case EState::NoItf:
        m_moProduct[a_sPrimaryClass] = m_sClassName;
        return EState::SingleZel;
    case EState::SingleZel:
        m_moProduct.erase(a_sPrimaryClass);
        return EState::MultiZel;
    default:
        return a_eState;
    }
}

} // namespace vxzelserver
