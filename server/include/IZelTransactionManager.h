#pragma once

#include "IZelTransaction.h"

namespace vxzelserver
{

/// Keeps the calling thread's default transaction, through which everything reads and writes during a request or the
/// handling of a database change. Failures are vxzel::CZelException.
struct IZelTransactionManager : vxIUnknown
{
    /// Throws when there is none, as do commitTransaction and rollbackTransaction.
    virtual IZelTransactionSP getTransaction() = 0;

    /// Rolls back and forgets the default transaction, if there is one.
    virtual void dropTransaction() = 0;
    virtual void commitTransaction() = 0;
    virtual bool hasTransaction() const = 0;
    virtual void rollbackTransaction() = 0;

    /// Both throw when there already is one.
    virtual IZelTransactionSP createTransaction(const CkrsetSP& a_spClientSet, const vxzel::CZelString& a_sDbName,
                                                bool a_bWriting) = 0;
    virtual IZelTransactionSP createTransactionFromAdapter(const CNovixServerAdapterSP& a_spAdapter,
                                                           const std::string& a_sSessionId, bool a_bWriting) = 0;
};

} // namespace vxzelserver
