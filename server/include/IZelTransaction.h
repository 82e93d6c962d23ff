#pragma once

#include "db/Transaction.h"
#include "framework/Types.h"

#include <functional>

namespace vxzelserver
{

/// One transaction on the management database. It starts with the first operation that needs the database.
struct IZelTransaction : vxIUnknown
{
    virtual novix::CTransaction& getNovixTransaction() = 0;
    virtual void getObject(novix::CObj& a_oObject, std::string_view a_sTable, std::string_view a_sName) = 0;
    virtual void getObjectByUid(novix::CObj& a_oObject, std::string_view a_sUid) = 0;
    virtual void getNameByUid(std::string& a_sTable, std::string& a_sName, std::string_view a_sUid) = 0;

    /// A reading transaction ignores the call.
    virtual void updateObject(const novix::CObj& a_oObject) = 0;
    virtual void deleteObject(const novix::CObj& a_oObject) = 0;

    virtual const std::string& getSessionId() const = 0;
    virtual const vxzel::CZelString& getDbName() const = 0;

    /// False once it is committed or rolled back.
    virtual bool isActive() const = 0;

    /// Empty for a transaction that was made from an adapter.
    virtual const CkrsetSP& getClientSet() const = 0;

    /// Runs `a_fAction` after a successful commit, in the order given, when there is no default transaction any more.
    /// A transaction that is rolled back runs none.
    virtual void afterCommit(std::function<void()> a_fAction) = 0;
};

using IZelTransactionSP = vxatlCComPtr<IZelTransaction>;

} // namespace vxzelserver

inline void transactionGetObject(novix::CTransaction& a_oTransaction, novix::CObj& a_oObject, std::string_view a_sTable,
                                 std::string_view a_sName)
{
    a_oTransaction.Get(a_oObject, a_sTable, a_sName);
}

inline void transactionGetObjectByUid(novix::CTransaction& a_oTransaction, novix::CObj& a_oObject,
                                      std::string_view a_sUid)
{
    a_oTransaction.GetByUid(a_oObject, a_sUid);
}

inline void transactionGetNameByUid(novix::CTransaction& a_oTransaction, std::string& a_sTable, std::string& a_sName,
                                    std::string_view a_sUid)
{
    a_oTransaction.GetNameByUid(a_sTable, a_sName, a_sUid);
}
