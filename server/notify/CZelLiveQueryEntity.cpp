/*
 * Keeps the result of one live query up to date: it holds the rows, the senders of the sessions
 * that follow the query, and a listener that connects the two. Rows enter through the constructor
 * or addLiveObjectEntity, are replaced by reshapeLiveObjectEntity when they no longer have the
 * right form, and leave through removeLiveObjectEntity.
 */
#include "CZelLiveQueryEntity.h"

#include "CZelDBNotificationManager.h"
#include "CZelLiveObjectListener.h"
#include "CZelQueryManager.h"
#include "CZelVirtualObjectInfo.h"
#include "vxzel_internal_utils.h"

using vxzel::CZelString;

namespace
{
constexpr char kDestructor[] = "CZelLiveQueryEntity::~CZelLiveQueryEntity";
}

// The base class is initialized first, so the ID and m_spQuery are ready when m_oRows uses them.
// Rows keep a raw pointer to the query, which stays valid because the base is also destroyed last.
CZelLiveQueryEntity::CZelLiveQueryEntity(CZelString a_sID, const IZelLiveQueryNotifMsgSenderSP& a_spSender,
                                         IZelQueryDefinitionSP a_spQuery,
                                         const std::vector<CZelVirtualObjectInfoSP>& a_vResults,
                                         CZelDBNotificationManager& a_oOwner)
    : CZelLiveQueryEntityBase(std::move(a_sID), std::move(a_spQuery), a_oOwner),
      m_oRows(a_oOwner, getID(), m_spQuery.get(), vxMake<CZelLiveObjectListener>(*this), kDestructor)
{
    constexpr auto kName = "CZelLiveQueryEntity::CZelLiveQueryEntity";
    ZEL_TRACE(3, "%s --> Start adding live query object (registering for notifications)", kName);
    // Added before the rows, so that the listener already has a sender to notify when the first
    // row is registered.
    m_oSenders.add(a_spSender);
    for (size_t l_uIndex = 0; l_uIndex < a_vResults.size(); ++l_uIndex)
    {
        ZEL_TRACE(3, "%s--> Query %s. Adding item No.%u with uid [%s]", kName, getID(), l_uIndex,
                  a_vResults[l_uIndex]->getMainUid());
        addLiveObjectEntity(a_vResults[l_uIndex]);
    }
}

CZelLiveQueryEntity::~CZelLiveQueryEntity()
{
    ZEL_TRACE(1, "%s--> Query %s Has %u Live Objects", kDestructor, getID(), m_oRows.size());
}

void CZelLiveQueryEntity::addLiveObjectEntity(const CZelVirtualObjectInfoSP& a_spObject)
{
    ZEL_TRACE_SCOPE("CZelLiveQueryEntity::addLiveObjectEntity");
    // A UID that is already held keeps its present live object, so adding a row twice does no harm
    // to the entry.
    m_oRows.takeIn(a_spObject);
}

void CZelLiveQueryEntity::reshapeLiveObjectEntity(const CZelVirtualObjectInfoSP& a_spInfo,
                                                  const vxzel::IZelObjectSP& a_spObject)
{
    // Nothing is sent when the new info still belongs to this query's row as it stands.
    if (m_oOwner.isRowOfQuery(*a_spInfo, *this))
        return;
    // The old entry has to go first: takeIn returns the existing live object for a UID it knows,
    // and the new form would be lost. A UID that the query does not hold throws here.
    removeLiveObjectEntity(a_spInfo->getMainUid());
    // Like every update of a row, it names the row's live object.
    smartPointerCast<vxzel::CZelObject>(a_spObject)->setLiveId(m_oRows.takeIn(a_spInfo).getID());
    // Sent only after the live ID is set, so clients get the ID of the new live object.
    for (const auto& l_spSender : m_oSenders)
        l_spSender->sendObjectUpdate(a_spObject);
}

void CZelLiveQueryEntity::removeLiveObjectEntity(const CZelString& a_sUid)
{
    // letGo reports an unknown UID by returning false, and this turns it into an exception that
    // names the query.
    if (!m_oRows.letGo(a_sUid))
        throwNamedException(vxzel::EZelExceptionCode::IllegalState,
                            vxFormat("CZelLiveQueryEntity::removeLiveObjectEntity--> Uid %s Not found in Query: %s",
                                     a_sUid, m_spQuery->getQueryKey()));
}

void CZelLiveQueryEntity::eraseNotifMessageSender(const std::string& a_sPlexaSessionID, bool a_bMarkLastMessageSent)
{
    ZEL_TRACE(1, "CZelLiveQueryEntity::eraseNotifMessageSender--> Query %s Has %u sessions", getID(),
              m_oSenders.size());
    _eraseSender(a_sPlexaSessionID, a_bMarkLastMessageSent,
                 "CZelLiveQueryEntity::eraseNotifMessageSender"
                 "ERROR: Failed erase notification message sender with plexa session id: ");
}

bool CZelLiveQueryEntity::isCountQuery() const
{
    return CZelQueryManager::isCountQuery(*m_spQuery);
}
