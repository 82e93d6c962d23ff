#pragma once

#include "db/Transaction.h"
#include "framework/Object.h"

/// The key texts of the live objects that nobody watches any more. Listeners add to it while a change is handled, and
/// the per-database notification manager drops those objects afterwards.
using CZelDropList = std::vector<vxzel::CZelString>;

/// Hears what happens to the object behind a CZelVirtualObjectInfo. The change set identifies the listener's view.
struct IZelVirtualObjectListener : vxIUnknown
{
    /// The object was read again and differs.
    virtual void objectUpdated(novix::CTransaction& a_oTransaction, const vxzel::IZelObjectSP& a_spObject,
                               CZelDropList& a_vDropList, const CkrsetSP& a_spChangeSet) = 0;

    virtual void objectDeleted(const vxzel::CZelString& a_sUid, CZelDropList& a_vDropList) = 0;

    /// The object reads as before, but may no longer belong to the queries that hold it.
    virtual void verifyObjCompliance(novix::CTransaction& a_oTransaction, const vxzel::IZelObjectSP& a_spObject,
                                     CZelDropList& a_vDropList, const CkrsetSP& a_spChangeSet) = 0;
};

using IZelVirtualObjectListenerSP = vxatlCComPtr<IZelVirtualObjectListener>;
