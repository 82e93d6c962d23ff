#include "CZelSchemaOnClientMgr.h"

#include "base/Trace.h"
#include "framework/Exception.h"
#include "framework/Sessions.h"

using vxzelutils::getClientSetSessionId;

namespace vxzelserver
{

namespace
{

[[noreturn]] void throwIllegalState(const vxzel::CZelString& a_sText)
{
    ZEL_TRACE(1, "%s", a_sText);
    throw vxzel::CZelException(vxzel::EZelExceptionCode::IllegalState, {}, {}, a_sText);
}

} // namespace

vxStatus CZelSchemaOnClientMgr::Connected(const CkrsetSP& a_spClientSet)
{
    m_soConnected.insert(getClientSetSessionId(a_spClientSet));
    return vxS_OK;
}

vxStatus CZelSchemaOnClientMgr::Disconnected(const CkrsetSP& a_spClientSet)
{
    const auto& l_sSessionId = getClientSetSessionId(a_spClientSet);
    if (m_soConnected.erase(l_sSessionId))
        _removeSessionFromAllSchemas(l_sSessionId);
    return vxS_OK;
}

void CZelSchemaOnClientMgr::addNewSchema(const CZelSchemaNameSP& a_spName)
{
    if (!m_moPending.emplace(a_spName, m_soConnected).second)
        throwIllegalState("CZelSchemaOnClientMgr::addNewSchema --> Trying to add an existing schema" +
                          a_spName->getName());
}

bool CZelSchemaOnClientMgr::isClassSchemaSentToClient(const CkrsetSP& a_spClientSet,
                                                      std::string_view a_sClassName) const
{
    const auto l_itSchema = m_moPending.find(a_sClassName);
    return l_itSchema == m_moPending.end() || !l_itSchema->second.contains(getClientSetSessionId(a_spClientSet));
}

void CZelSchemaOnClientMgr::setClassSchemaSentToClient(const CkrsetSP& a_spClientSet, std::string_view a_sClassName)
{
    if (isClassSchemaSentToClient(a_spClientSet, a_sClassName))
        throwIllegalState("CZelSchemaOnClientMgr::setClassSchemaSentToClient--> Trying to set a schema on client that "
                          "is already set");
    _removeSessionFromSchema(m_moPending.find(a_sClassName), getClientSetSessionId(a_spClientSet));
}

void CZelSchemaOnClientMgr::setFullSchemaSentToClient(const CkrsetSP& a_spClientSet)
{
    _removeSessionFromAllSchemas(getClientSetSessionId(a_spClientSet));
}

CZelSchemaOnClientMgr::PendingSessions::iterator
CZelSchemaOnClientMgr::_removeSessionFromSchema(PendingSessions::iterator a_itSchema,
                                                const vxzel::CZelString& a_sSessionId)
{
    auto& l_soSessions = a_itSchema->second;
    return l_soSessions.erase(a_sSessionId) && l_soSessions.empty() ? m_moPending.erase(a_itSchema)
                                                                    : std::next(a_itSchema);
}

void CZelSchemaOnClientMgr::_removeSessionFromAllSchemas(const vxzel::CZelString& a_sSessionId)
{
    for (auto l_itSchema = m_moPending.begin(); l_itSchema != m_moPending.end();)
        l_itSchema = _removeSessionFromSchema(l_itSchema, a_sSessionId);
}

} // namespace vxzelserver
