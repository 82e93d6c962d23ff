#pragma once

#include "CZelVirtualObjectInfo.h"

/// Locks or unlocks the UIDs of one virtual object, with at most one database call a step: the main UID is the first to
/// be locked and the last to be unlocked. Each operation is one step, and answers whether its run is complete.
/// Starting one kind of run in the middle of the other throws IllegalState.
class CZelVirtualObjectLockerFacade final : public vxatlCComObjectRootEx<>
{
public:
    explicit CZelVirtualObjectLockerFacade(const CZelVirtualObjectInfoSP& a_spInfo);

    /// A step that the database refuses leaves the facade unhealthy.
    bool lock(novix::CTransaction& a_oTransaction);
    bool isHealthy() const { return m_bHealthy; }

    // In these three, a step that the database refuses throws LockFailed.
    /// A new run takes everything to be locked.
    bool unlock(novix::CTransaction& a_oTransaction);
    bool lockRollBack(novix::CTransaction& a_oTransaction);
    bool unlockRollBack(novix::CTransaction& a_oTransaction);

private:
    /// What is locked.
    enum class EState
    {
        Nothing,
        MainOnly,
        /// The main UID, and the dependents before the position.
        Some,
        All
    };

    enum class EDirection
    {
        Idle,
        Locking,
        Unlocking
    };

    bool _lockNext(novix::CTransaction& a_oTransaction);
    bool _unlockPrevious(novix::CTransaction& a_oTransaction);

    EState m_eState = EState::Nothing;
    EDirection m_eDirection = EDirection::Idle;
    bool m_bHealthy = true;
    std::string m_sMainUid;
    /// No UID repeats, because a lock can be released only once.
    std::vector<std::string> m_vDependents;
    size_t m_uPosition = 0;
};
