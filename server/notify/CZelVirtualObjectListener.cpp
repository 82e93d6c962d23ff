/*
 * Passes changes of a virtual object on to the senders and listeners that its owner holds. A
 * change to the main UID is reported as a change of the object itself, and one to another UID as a
 * change of a dereferenced object, together with the field path that the owner gives for it. The
 * callbacks handed to tell() return whether the listener stays. Updates, main deletions and
 * compliance checks end by testing if the owner is still watched.
 */
#include "CZelVirtualObjectListener.h"

#include "CZelLiveObjectEntity.h"
#include "CZelVirtualObjectInfo.h"
#include "vxzel_internal_utils.h"

using vxzel::CZelString;

const CZelString& CZelVirtualObjectListener::_getMainUid() const
{
    return m_oOwner.getVirtualObjectInfo()->getMainUid();
}

// Nothing is destroyed here: the owner's key is only appended to the list, so m_oOwner stays
// usable until the calling method returns.
void CZelVirtualObjectListener::_dropIfUnwatched(CZelDropList& a_vDropList) const
{
    if (!m_oOwner.isWatched())
        a_vDropList.push_back(m_oOwner.getKey().getText());
}

void CZelVirtualObjectListener::objectUpdated(novix::CTransaction& a_oTransaction,
                                              const vxzel::IZelObjectSP& a_spObject, CZelDropList& a_vDropList,
                                              const CkrsetSP& a_spChangeSet)
{
    // Set before the UID is looked at, so main and dereferenced objects both carry the live ID
    // when senders and listeners get them.
    smartPointerCast<vxzel::CZelObject>(a_spObject)->setLiveId(m_oOwner.getID());
    if (a_spObject->getUid() == _getMainUid())
    {
        for (const auto& l_spSender : m_oOwner.m_oSenders)
            l_spSender->sendObjectUpdate(a_spObject, m_oOwner.getID());
        m_oOwner.m_oListeners.tell([&](const CZelString&, IZelLiveObjectListener& a_oListener) {
            return a_oListener.mainObjectUpdated(a_oTransaction, a_spObject, a_spChangeSet);
        });
    }
    else
        _derefObjectUpdated(a_spObject);
    // Must come after tell(), which may just have dropped the last listener.
    _dropIfUnwatched(a_vDropList);
}

void CZelVirtualObjectListener::_derefObjectUpdated(const vxzel::IZelObjectSP& a_spObject)
{
    const vxzel::CZelFieldPath l_oPath(m_oOwner.getDerefFieldPath(a_spObject->getUid()));
    for (const auto& l_spSender : m_oOwner.m_oSenders)
        l_spSender->sendDerefUpdate(_getMainUid(), l_oPath, a_spObject);
    m_oOwner.m_oListeners.tell([&](const CZelString&, IZelLiveObjectListener& a_oListener) {
        a_oListener.derefObjectAdded(a_spObject, _getMainUid(), l_oPath);
        // A change to a dereferenced object does not cost a listener its place.
        return true;
    });
}

void CZelVirtualObjectListener::objectDeleted(const CZelString& a_sUid, CZelDropList& a_vDropList)
{
    // The main object lives on in this case, so the early return skips both the clearing and the
    // drop test.
    if (a_sUid != _getMainUid())
        return _derefObjectDeleted(a_sUid);

    m_oOwner.m_oListeners.tell([&](const CZelString&, IZelLiveObjectListener& a_oListener) {
        a_oListener.mainObjectDeleted(a_sUid);
        return false;
    });
    for (const auto& l_spSender : m_oOwner.m_oSenders)
        l_spSender->sendObjectDelete(a_sUid, m_oOwner.getID());

    // Cleared only after both groups have heard of the deletion, and before the drop test, which
    // is to see the emptied lists.
    m_oOwner.m_oSenders.clear();
    m_oOwner.m_oListeners.clear();
    _dropIfUnwatched(a_vDropList);
}

void CZelVirtualObjectListener::_derefObjectDeleted(const CZelString& a_sUid)
{
    const vxzel::CZelFieldPath l_oPath(m_oOwner.getDerefFieldPath(a_sUid));
    m_oOwner.m_oListeners.tell([&](const CZelString&, IZelLiveObjectListener& a_oListener) {
        a_oListener.derefObjectDeleted(a_sUid, _getMainUid(), l_oPath);
        return true;
    });
    for (const auto& l_spSender : m_oOwner.m_oSenders)
        l_spSender->sendDerefDelete(_getMainUid(), l_oPath, a_sUid);
}

void CZelVirtualObjectListener::verifyObjCompliance(novix::CTransaction& a_oTransaction,
                                                    const vxzel::IZelObjectSP& a_spObject, CZelDropList& a_vDropList,
                                                    const CkrsetSP& a_spChangeSet)
{
    // Listeners judge the main object only; for another UID just the drop test below runs.
    if (a_spObject->getUid() == _getMainUid())
    {
        m_oOwner.m_oListeners.tell([&](const CZelString& a_sKey, IZelLiveObjectListener& a_oListener) {
            if (a_oListener.verifyObjCompliance(a_oTransaction, a_spObject, a_spChangeSet))
                return true;
            ZEL_TRACE(3, "%s-->Object with id=%s doesnt comply with query [removed]",
                      "CZelVirtualObjectListener::verifyObjCompliance", a_sKey);
            return false;
        });
    }
    _dropIfUnwatched(a_vDropList);
}
