#pragma once

#include "db/Transaction.h"
#include "framework/FieldPath.h"
#include "framework/Object.h"

/// Hears what happens to a live object that a query holds. An answer of false takes the listener off that object.
struct IZelLiveObjectListener : vxIUnknown
{
    virtual bool mainObjectUpdated(novix::CTransaction& a_oTransaction, const vxzel::IZelObjectSP& a_spObject,
                                   const CkrsetSP& a_spChangeSet) = 0;
    virtual void mainObjectDeleted(const vxzel::CZelString& a_sUid) = 0;
    virtual bool verifyObjCompliance(novix::CTransaction& a_oTransaction, const vxzel::IZelObjectSP& a_spObject,
                                     const CkrsetSP& a_spChangeSet) = 0;

    // The same for an object that the main one reaches by a field path.
    virtual void derefObjectAdded(const vxzel::IZelObjectSP& a_spObject, const vxzel::CZelString& a_sMainUid,
                                  const vxzel::CZelFieldPath& a_oPath) = 0;
    virtual void derefObjectUpdated(const vxzel::IZelObjectSP& a_spObject, const vxzel::CZelString& a_sMainUid,
                                    const vxzel::CZelFieldPath& a_oPath) = 0;
    virtual void derefObjectDeleted(const vxzel::CZelString& a_sDerefUid, const vxzel::CZelString& a_sMainUid,
                                    const vxzel::CZelFieldPath& a_oPath) = 0;
};

using IZelLiveObjectListenerSP = vxatlCComPtr<IZelLiveObjectListener>;
