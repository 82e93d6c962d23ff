/*
 * Reacts to changes of a live query's rows: it checks whether a changed row still fits the query,
 * tells the query's senders, and drops the rows that no longer fit. Updates and plain compliance
 * checks share _keepIfCompliant, which treats a row that has fallen out of the query like a
 * deleted object. The listener works directly on the senders and rows of the query entity that it
 * refers to.
 */
#include "CZelLiveObjectListener.h"

#include "CZelDBNotificationManager.h"
#include "CZelLiveQueryEntity.h"

using vxzel::CZelString;

bool CZelLiveObjectListener::_keepIfCompliant(const char* a_szName, const CZelString& a_sUid,
                                              const CkrsetSP& a_spChangeSet)
{
    try
    {
        if (m_oQuery.m_oOwner.complyWithQuery(m_oQuery.getQueryDefinition(), a_sUid, a_spChangeSet))
            return true;
        // To clients of this query, an object that stops matching looks the same as a deleted one.
        // The call is inside the try block, so a Novix exception raised while sending is handled
        // below as well.
        mainObjectDeleted(a_sUid);
    }
    catch (const novix::CNovixException& l_oException)
    {
        ZEL_TRACE(1, "%s-->error: --> failed for Uid. exception message: %s", a_szName, l_oException.ToString());
        // A check that fails with an exception also costs the row its place, and the caller gets
        // false.
        m_oQuery.m_oRows.forget(a_sUid);
    }
    return false;
}

bool CZelLiveObjectListener::mainObjectUpdated(novix::CTransaction&, const vxzel::IZelObjectSP& a_spObject,
                                               const CkrsetSP& a_spChangeSet)
{
    // Must come before the update is sent: for a row that left the query the senders have already
    // been given a delete.
    if (!_keepIfCompliant("CZelLiveObjectListener::mainObjectUpdated", a_spObject->getUid(), a_spChangeSet))
        return false;
    for (const auto& l_spSender : m_oQuery.m_oSenders)
        l_spSender->sendObjectUpdate(a_spObject);
    return true;
}

void CZelLiveObjectListener::mainObjectDeleted(const CZelString& a_sUid)
{
    for (const auto& l_spSender : m_oQuery.m_oSenders)
        l_spSender->sendObjectDelete(a_sUid);
    m_oQuery.m_oRows.forget(a_sUid);
}

bool CZelLiveObjectListener::verifyObjCompliance(novix::CTransaction&, const vxzel::IZelObjectSP& a_spObject,
                                                 const CkrsetSP& a_spChangeSet)
{
    // Does the same check as an update, with its delete message and removal, but sends nothing for
    // a row that stays.
    return _keepIfCompliant("CZelLiveObjectListener::verifyObjCompliance", a_spObject->getUid(), a_spChangeSet);
}

void CZelLiveObjectListener::derefObjectAdded(const vxzel::IZelObjectSP& a_spObject, const CZelString& a_sMainUid,
                                              const vxzel::CZelFieldPath& a_oPath)
{
    for (const auto& l_spSender : m_oQuery.m_oSenders)
        l_spSender->sendDerefAdd(a_sMainUid, a_oPath, a_spObject);
}

void CZelLiveObjectListener::derefObjectUpdated(const vxzel::IZelObjectSP& a_spObject, const CZelString& a_sMainUid,
                                                const vxzel::CZelFieldPath& a_oPath)
{
    derefObjectAdded(a_spObject, a_sMainUid, a_oPath);
}

void CZelLiveObjectListener::derefObjectDeleted(const CZelString& a_sDerefUid, const CZelString& a_sMainUid,
                                                const vxzel::CZelFieldPath& a_oPath)
{
    for (const auto& l_spSender : m_oQuery.m_oSenders)
        l_spSender->sendDerefDelete(a_sMainUid, a_oPath, a_sDerefUid);
}
