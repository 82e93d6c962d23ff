#pragma once

#include "IZelOSMObjectHandler.h"
#include "IZelTransactionManager.h"
#include "framework/Client.h"

/// Stores an object of any class as one database object of its primary class, field for field. It has no dependents.
class CZelDefaultObjectHandler : public vxatlCComCoClass<IZelOSMObjectHandler>
{
public:
    static constexpr tag_vxGUID CLSID = CLSID_ZelDefaultObjectHandler;

    vxStatus init(const IZelFrameworkSP& framework) override;

    /// Fails for a class that does not show the stored object. An object of a derived class keeps its own.
    vxStatus getObject(const novix::CObj& stored, const CZelVirtualObjectInfoSP& info, vxzel::IZelObjectSP& object,
                       CZelFailure& failure) override;

    /// A class that only shows a primary class leaves the stored fields that it does not show.
    vxStatus updateObject(vxzel::IZelObjectSP& object, CZelFailure& failure) override;

    vxStatus deleteObject(const novix::CObj& stored, CZelFailure& failure) override;

private:
    const std::string& classToShow(const novix::CObj& stored, const std::string& asked) const;
    novix::CObj toStored(novix::CTransaction& transaction, const vxzel::IZelObject& object) const;
    vxzel::IZelClassInfoSP classInfo(std::string_view name) const;

    vxzel::IZelClientSP m_client;
    vxzelserver::IZelTransactionManagerSP m_transactions;
};
