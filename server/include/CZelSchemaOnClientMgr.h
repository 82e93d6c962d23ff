#pragma once

#include "CZelSchemaName.h"
#include "IZelClientConnectionStateListener.h"

#include <map>

namespace vxzelserver
{

/// Knows which connected clients lack which of the schemas that were made while they were connected. A client is taken
/// to hold every other schema, since it gets those with the full one.
class CZelSchemaOnClientMgr : public vxatlCComObjectRootEx<IZelClientConnectionStateListener>
{
public:
    vxStatus Connected(const CkrsetSP& a_spClientSet) override;
    vxStatus Disconnected(const CkrsetSP& a_spClientSet) override;

    /// Every client that is connected now lacks the schema. Throws IllegalState for one that is already pending.
    void addNewSchema(const CZelSchemaNameSP& a_spName);

    bool isClassSchemaSentToClient(const CkrsetSP& a_spClientSet, std::string_view a_sClassName) const;

    /// Throws IllegalState when the client already holds the schema.
    void setClassSchemaSentToClient(const CkrsetSP& a_spClientSet, std::string_view a_sClassName);

    void setFullSchemaSentToClient(const CkrsetSP& a_spClientSet);

private:
    using Sessions = std::set<vxzel::CZelString>;
    using PendingSessions = std::map<CZelSchemaNameSP, Sessions, CZelSchemaNameLess>;

    /// Answers the entry after `a_itSchema`, which goes with its last session.
    PendingSessions::iterator _removeSessionFromSchema(PendingSessions::iterator a_itSchema,
                                                       const vxzel::CZelString& a_sSessionId);
    void _removeSessionFromAllSchemas(const vxzel::CZelString& a_sSessionId);

    PendingSessions m_moPending;
    Sessions m_soConnected;
};

} // namespace vxzelserver
