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
    enum class EDirection
    {
        Idle,
        Locking,
        Unlocking
    };

    bool _lockNext(novix::CTransaction& a_oTransaction);
    bool _unlockPrevious(novix::CTransaction& a_oTransaction);

    EDirection m_eDirection = EDirection::Idle;
    bool m_bHealthy = true;
    /// The main UID, then the dependents. None repeats, because a lock can be released only once.
    std::vector<std::string> m_vUids;
    /// So many of them, from the first on, are locked.
    size_t m_uLocked = 0;
};
