#pragma once

#include "CZelFailure.h"
#include "CZelVirtualObjectInfo.h"
#include "IZelFramework.h"
#include "db/Object.h"

/// The class id of the handler that ships with the server. It stores any class of the schema.
inline constexpr tag_vxGUID CLSID_ZelDefaultObjectHandler = vxGuid("{8568AEE8-B84B-42aa-8B98-57ECDB2DA133}");

/// A component that maps the objects of a framework class onto the database. The object storage manager creates one
/// for each operation, by the class's "vxs:handlerID". It works in the default transaction and never commits.
struct IZelOSMObjectHandler : vxIUnknown
{
    static constexpr tag_vxGUID IID = vxGuid("{1D8263CA-3572-43E3-A486-DC71C1559689}");

    /// Called once, before anything else.
    virtual vxStatus init(const IZelFrameworkSP& a_spFramework) = 0;

    /// Builds a vxzel::CZelObject. `a_spInfo` names the class that was asked for, if any, and takes the UIDs of the
    /// other database objects that went into the result: they are locked and watched together with it.
    virtual vxStatus getObject(const novix::CObj& a_oStored, const CZelVirtualObjectInfoSP& a_spInfo,
                               vxzel::IZelObjectSP& a_spObject, CZelFailure& a_oFailure) = 0;

    /// Stores or creates the object, and may replace it by what was stored.
    /// NOVI_E_LOCKED_FOR_UPDATE says that another session holds it.
    virtual vxStatus updateObject(vxzel::IZelObjectSP& a_spObject, CZelFailure& a_oFailure) = 0;

    /// NOVI_E_LOCKED and NOVI_E_LOCKED_FOR_UPDATE say that another session holds it.
    virtual vxStatus deleteObject(const novix::CObj& a_oStored, CZelFailure& a_oFailure) = 0;
};

using IZelOSMObjectHandlerSP = vxatlCComPtr<IZelOSMObjectHandler>;
