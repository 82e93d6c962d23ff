/*
 * Represents one live object: it ties the virtual object to the manager's table, to the listeners
 * that follow it and to the senders that report to clients. Construction hooks the entity into the
 * object and the manager, and retire undoes both. A non-null m_pOwner marks the entity as still in
 * use.
 */
#include "CZelLiveObjectEntity.h"

#include "CZelDBNotificationManager.h"
#include "CZelVirtualObjectInfo.h"
#include "CZelVirtualObjectListener.h"
#include "base/Trace.h"

using vxzel::CZelString;

namespace
{
constexpr char kClass[] = "CZelLiveObjectEntity";
}

CZelLiveObjectEntity::CZelLiveObjectEntity(CZelVirtualObjectInfoSP a_spObject, CZelLiveObjectKey a_oKey,
                                           CZelString a_sID, CZelDBNotificationManager& a_oOwner)
    : CZelLiveEntity(std::move(a_sID)), m_spObject(std::move(a_spObject)),
      m_spOwnListener(vxMake<CZelVirtualObjectListener>(*this)), m_pOwner(&a_oOwner), m_oKey(std::move(a_oKey))
{
    // Both arguments are used at once, so a_spObject must not be null, and m_oKey has to be the
    // key under which retire will later unregister the object.
    m_spObject->registerListener(m_spOwnListener);
    m_pOwner->registerVirtualObject(m_oKey, m_spObject);
}

CZelLiveObjectEntity::~CZelLiveObjectEntity()
{
    vxGuard(kClass, [this] { retire(); });
}

void CZelLiveObjectEntity::retire()
{
    // An empty owner means that the entity is already retired, so the destructor does nothing
    // after an explicit call.
    if (!m_pOwner)
        return;
    // The owner is cleared before the manager is called, so a nested call to retire returns at
    // once instead of unregistering the key twice.
    std::exchange(m_pOwner, nullptr)->unregisterVirtualObject(m_oKey);
    m_oListeners.clear();
    m_oSenders.clear();
    m_spObject->unregisterListener(m_spOwnListener);
}

const CZelString& CZelLiveObjectEntity::getDerefFieldPath(const CZelString& a_sUid) const
{
    throw vxzel::CZelException(
        vxzel::EZelExceptionCode::EntryNotFound, {},
        vxFormat("%s::getDerefFieldPath --> could not find object uid %sin dereferenced objects", kClass, a_sUid));
}

void CZelLiveObjectEntity::registerListener(const CZelString& a_sKey, const IZelLiveObjectListenerSP& a_spListener)
{
    m_oListeners.add(kClass, a_sKey, a_spListener);
}

void CZelLiveObjectEntity::unregisterListener(const CZelString& a_sKey)
{
    m_oListeners.remove(kClass, a_sKey);
}

void CZelLiveObjectEntity::addNotifMessageSender(const IZelLiveObjectNotifMsgSenderSP& a_spSender)
{
    // One sender is kept per session: a second one with the same session ID is ignored and the
    // first stays in place.
    if (!m_oSenders.has(a_spSender->getPlexaSessionID()))
        m_oSenders.add(a_spSender);
}

void CZelLiveObjectEntity::eraseNotifMessageSender(const std::string& a_sPlexaSessionID, bool a_bMarkLastMessageSent)
{
    // An unknown session is an error here, unlike a duplicate in addNotifMessageSender.
    if (m_oSenders.erase(a_sPlexaSessionID, a_bMarkLastMessageSent))
        return;
    const auto l_sText =
        vxFormat("%s::eraseNotifMessageSender --> could not find notif message sender [plexa session id =  %s", kClass,
                 a_sPlexaSessionID);
    ZEL_TRACE(3, "%s", l_sText);
    throw vxzel::CZelException(vxzel::EZelExceptionCode::EntryNotFound, {}, l_sText);
}

bool CZelLiveObjectEntity::hasNotifMessageSender(const std::string& a_sPlexaSessionID) const
{
    return m_oSenders.has(a_sPlexaSessionID);
}

const CZelNotifMsgSenders<IZelLiveObjectNotifMsgSender>& CZelLiveObjectEntity::getNotifMessageSenders() const
{
    return m_oSenders;
}
