#include "CZelVirtualObjectLockerFacade.h"

#include "base/Trace.h"
#include "db/Transaction.h"

#include <set>

using vxzel::EZelExceptionCode;

namespace
{

std::string traceRefusal(const char* a_szOperation, const novix::CNovixException& a_oException)
{
    auto l_sText =
        vxFormat("CZelVirtualObjectLockerFacade::%s--> NOVIX Exception: %s", a_szOperation, a_oException.what());
    ZEL_TRACE(1, "%s", l_sText);
    return l_sText;
}

template <class Step>
bool stepOrThrow(const char* a_szOperation, Step a_fStep)
{
    try
    {
        return a_fStep();
    }
    catch (const novix::CNovixException& l_oException)
    {
        throw vxzel::CZelException(EZelExceptionCode::LockFailed, {}, {}, traceRefusal(a_szOperation, l_oException),
                                   l_oException.what());
    }
}

} // namespace

CZelVirtualObjectLockerFacade::CZelVirtualObjectLockerFacade(const CZelVirtualObjectInfoSP& a_spInfo)
    : m_sMainUid(a_spInfo->getMainUid())
{
    std::set<std::string_view> l_setSeen;
    for (const auto& l_sUid : a_spInfo->getDependentVector())
        if (l_sUid != m_sMainUid && l_setSeen.insert(l_sUid).second)
            m_vDependents.push_back(l_sUid);
}

bool CZelVirtualObjectLockerFacade::lock(novix::CTransaction& a_oTransaction)
{
    if (m_eDirection == EDirection::Unlocking)
        throw vxzel::CZelException(EZelExceptionCode::IllegalState, {}, {},
                                   "Facade was built for UnLock and not for lock!");
    m_eDirection = EDirection::Locking;

    try
    {
        return _lockNext(a_oTransaction);
    }
    catch (const novix::CNovixException& l_oException)
    {
        traceRefusal("lock", l_oException);
        m_bHealthy = false;
        return false;
    }
}

bool CZelVirtualObjectLockerFacade::unlock(novix::CTransaction& a_oTransaction)
{
    if (m_eDirection == EDirection::Locking)
        throw vxzel::CZelException(EZelExceptionCode::IllegalState, {}, {},
                                   "Facade was built for Lock and not for Unlock!");
    if (m_eDirection == EDirection::Idle)
        m_eState = EState::All;
    m_eDirection = EDirection::Unlocking;

    return stepOrThrow("lock", [&] { return _unlockPrevious(a_oTransaction); });
}

bool CZelVirtualObjectLockerFacade::lockRollBack(novix::CTransaction& a_oTransaction)
{
    ZEL_TRACE(1, "CZelVirtualObjectLockerFacade::lockRollBack--> Enter");
    return stepOrThrow("lockRollBack", [&] { return _unlockPrevious(a_oTransaction); });
}

bool CZelVirtualObjectLockerFacade::unlockRollBack(novix::CTransaction& a_oTransaction)
{
    return stepOrThrow("unlockRollBack", [&] { return _lockNext(a_oTransaction); });
}

bool CZelVirtualObjectLockerFacade::_lockNext(novix::CTransaction& a_oTransaction)
{
    if (m_eState == EState::All)
    {
        m_eDirection = EDirection::Idle;
        return true;
    }
    if (m_eState == EState::Nothing)
    {
        a_oTransaction.Lock(m_sMainUid);
        m_uPosition = 0;
    }
    // Without dependents, an unlock that has released nothing yet leaves nothing to lock again.
    else if (m_uPosition < m_vDependents.size())
    {
        a_oTransaction.Lock(m_vDependents[m_uPosition]);
        ++m_uPosition;
    }
    m_eState = m_uPosition == m_vDependents.size() ? EState::All : EState::Some;
    return false;
}

bool CZelVirtualObjectLockerFacade::_unlockPrevious(novix::CTransaction& a_oTransaction)
{
    if (m_eState == EState::Nothing)
    {
        m_eDirection = EDirection::Idle;
        return true;
    }
    if (m_eState == EState::MainOnly)
    {
        a_oTransaction.Unlock(m_sMainUid);
        m_eState = EState::Nothing;
        return false;
    }
    if (m_eState == EState::All)
        m_uPosition = m_vDependents.size();
    if (m_uPosition > 0)
        a_oTransaction.Unlock(m_vDependents[--m_uPosition]);
    m_eState = m_uPosition == 0 ? EState::MainOnly : EState::Some;
    return false;
}
