#pragma once

#include "IZelFramework.h"
#include "IZelTransactionManager.h"

namespace vxzelserver
{

/// Every manager of the process works on the same thread-local slot.
class CZelTransactionManager final : public vxatlCComObjectRootEx<IZelTransactionManager>
{
public:
    explicit CZelTransactionManager(IZelFrameworkSP a_spFramework) : m_spFramework(std::move(a_spFramework)) {}

    IZelTransactionSP getTransaction() override;
    void dropTransaction() override;
    void commitTransaction() override;
    bool hasTransaction() const override;
    void rollbackTransaction() override;
    IZelTransactionSP createTransaction(const CkrsetSP& a_spClientSet, const vxzel::CZelString& a_sDbName,
                                        bool a_bWriting) override;
    IZelTransactionSP createTransactionFromAdapter(const CNovixServerAdapterSP& a_spAdapter,
                                                   const std::string& a_sSessionId, bool a_bWriting) override;

    /// Makes a CZelTransaction the default one, and answers it.
    IZelTransactionSP setTransaction(IZelTransactionSP a_spTransaction);

private:
    IZelFrameworkSP m_spFramework;
};

} // namespace vxzelserver
