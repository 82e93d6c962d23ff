/*
 * Wraps one database transaction that starts lazily: the constructors only obtain the adapter, and
 * the first call that needs the database goes through init(). Reads and deletes reach it by way of
 * getNovixTransaction(), while updateObject() calls init() itself and writes through m_oWriting.
 * commit() or rollback() ends the work by clearing m_bActive. Actions queued in m_vAfterCommit run
 * after a commit and are discarded by a rollback.
 */
#include "CZelTransaction.h"

#include "base/Trace.h"
#include "db/Database.h"
#include "framework/Exception.h"
#include "framework/Sessions.h"

using vxzel::EZelExceptionCode;

namespace vxzelserver
{

namespace
{

/// Runs a step of the object-access layer, whose exception becomes the framework's.
template <class Step>
void translated(const char* a_szContext, Step a_fStep)
{
    // Only CNovixException is converted here; an exception of another type passes through
    // unchanged.
    try
    {
        a_fStep();
    }
    catch (const novix::CNovixException& l_oException)
    {
        vxzel::errorMsgWithThrow(a_szContext, EZelExceptionCode::Unspecified, l_oException.ToString());
    }
}

} // namespace

// Does not throw for a failed status: the caller must test the adapter, which is empty on failure,
// and finds the reason in `failure`.
CZelOpenedDatabase GetNovixDbAdapter(const std::string& a_sDbName, const CkrsetSP& a_spClientSet)
{
    const auto l_fFailed = [&](const char* a_szFailure) {
        ZEL_TRACE(1, "CZelBaseReqHandler::getNovixDbAdapter --> %s for '%s'", a_szFailure, a_sDbName);
        return CZelOpenedDatabase{.failure = a_szFailure};
    };

    CSrvDbMgrSP l_spDatabase;
    if (vxFailed(NOVIGetDb(a_sDbName, l_spDatabase)))
        return l_fFailed("NOVIGetDb failed");

    CZelOpenedDatabase l_oOpened{.isGlobalLocker = NOVIDbIsGlobalLocker(*l_spDatabase, a_spClientSet)};
    // On failure a fresh result goes out instead of l_oOpened, so neither a partly made adapter
    // nor the locker flag reaches the caller.
    if (vxFailed(CNovixServerAdapter::Create(l_oOpened.adapter, *l_spDatabase, a_spClientSet)))
        return l_fFailed("Adaptor creation failed");
    return l_oOpened;
}

CZelTransaction::CZelTransaction(const CkrsetSP& a_spClientSet, const vxzel::CZelString& a_sDbName, bool a_bWriting)
    : m_spClientSet(a_spClientSet), m_sSessionId(vxzelutils::getClientSetSessionId(a_spClientSet)),
      m_bWriting(a_bWriting)
{
    ZEL_TRACE_SCOPE("CZelTransaction::c'tor");
    auto l_oOpened = GetNovixDbAdapter(a_sDbName, a_spClientSet);
    if (!l_oOpened.adapter)
        vxzel::errorMsgWithThrow("GetNovixDbAdapter", EZelExceptionCode::Unspecified, l_oOpened.failure);
    m_spAdapter = std::move(l_oOpened.adapter);
}

// Takes an adapter that is already open, so no database is looked up and m_spClientSet is not
// filled.
CZelTransaction::CZelTransaction(CNovixServerAdapterSP a_spAdapter, std::string a_sSessionId, bool a_bWriting)
    : m_sSessionId(std::move(a_sSessionId)), m_bWriting(a_bWriting), m_spAdapter(std::move(a_spAdapter))
{
    ZEL_TRACE_SCOPE("CZelTransaction::c'tor #2");
}

void CZelTransaction::init()
{
    constexpr auto kName = "CZelTransaction::init()";
    ZEL_TRACE_SCOPE(kName);
    if (m_bStarted)
        return;

    translated(kName, [this] {
        // Init gets a bare pointer; m_spAdapter holds the reference for as long as this object
        // lives.
        _selected().Init(m_spAdapter.get());
        if (m_bWriting)
            m_oWriting.start();
    });
    // Set last, so that if Init or start throws, the next call tries again.
    m_bStarted = true;
}

novix::CTransaction& CZelTransaction::getNovixTransaction()
{
    init();
    return _selected();
}

void CZelTransaction::getObject(novix::CObj& a_oObject, std::string_view a_sTable, std::string_view a_sName)
{
    transactionGetObject(getNovixTransaction(), a_oObject, a_sTable, a_sName);
}

void CZelTransaction::getObjectByUid(novix::CObj& a_oObject, std::string_view a_sUid)
{
    transactionGetObjectByUid(getNovixTransaction(), a_oObject, a_sUid);
}

void CZelTransaction::getNameByUid(std::string& a_sTable, std::string& a_sName, std::string_view a_sUid)
{
    transactionGetNameByUid(getNovixTransaction(), a_sTable, a_sName, a_sUid);
}

void CZelTransaction::updateObject(const novix::CObj& a_oObject)
{
    // In a reading transaction an update is silently ignored and does not even start the
    // transaction.
    if (!m_bWriting)
        return;
    init();
    m_oWriting.updateObject(a_oObject);
}

void CZelTransaction::deleteObject(const novix::CObj& a_oObject)
{
    getNovixTransaction().Delete(a_oObject);
}

void CZelTransaction::commit()
{
    constexpr auto kName = "CZelTransaction::commit";
    ZEL_TRACE_SCOPE(kName);
    if (!m_bActive)
        vxzel::errorMsgWithThrow(kName, EZelExceptionCode::Unspecified, "The transaction is inactive");

    // A transaction that was never used has nothing to commit, yet its queued actions still run.
    if (m_bStarted)
        translated(kName, [this] { _selected().Commit(); });
    // Reached only when Commit has not thrown; after a failed commit the transaction is still
    // active and rollback() can abort it.
    m_bActive = false;

    // The work is committed: nothing that goes wrong now may make it look failed.
    for (const auto& l_fAction : std::exchange(m_vAfterCommit, {}))
        vxGuard(kName, l_fAction);
}

void CZelTransaction::rollback()
{
    constexpr auto kName = "CZelTransaction::rollback";
    ZEL_TRACE_SCOPE(kName);
    // Cleared before the abort, which may throw, so the actions are gone either way.
    m_vAfterCommit.clear();
    // After a commit, a first rollback, or in a reading transaction there is nothing to abort, so
    // repeated calls are harmless.
    if (m_bActive && m_bStarted && m_bWriting)
        translated(kName, [this] { m_oWriting.abort(); });
    m_bActive = false;
}

} // namespace vxzelserver
