/*
 * Keeps at most one default transaction per thread, in t_pDefault. The create methods build a
 * CZelTransaction and pass it to setTransaction(), which stores it; commit, rollback and drop take
 * it out of the slot before they finish it. A transaction must therefore be finished on the thread
 * that created it, and a new one can be set only once the slot is empty.
 */
#include "CZelTransactionManager.h"

#include "CZelTransaction.h"
#include "vxzel_internal_utils.h"

namespace vxzelserver
{

namespace
{

using CZelTransactionSP = vxatlCComPtr<CZelTransaction>;

/// Holds one reference. A thread-local with a destructor would keep the library from being unloaded.
thread_local CZelTransaction* t_pDefault = nullptr;

// Empties the slot and adopts its reference without adding one. As the slot is cleared first, it
// stays empty even when the commit or rollback that follows throws.
CZelTransactionSP takeDefault()
{
    return CZelTransactionSP::adopt(std::exchange(t_pDefault, nullptr));
}

void requireDefault(const char* a_szName)
{
    if (!t_pDefault)
        vxzel::errorMsgWithThrow(a_szName, vxzel::EZelExceptionCode::Unspecified, "No default transaction defined.");
}

void requireNoDefault(const char* a_szName)
{
    if (t_pDefault)
        vxzel::errorMsgWithThrow(a_szName, vxzel::EZelExceptionCode::Unspecified,
                                 "Default transaction already defined.");
}

} // namespace

IZelTransactionSP CZelTransactionManager::getTransaction()
{
    constexpr auto kName = "CZelTransactionManager::getTransaction";
    ZEL_TRACE_SCOPE(kName);
    requireDefault(kName);
    return t_pDefault;
}

void CZelTransactionManager::dropTransaction()
{
    ZEL_TRACE_SCOPE("CZelTransactionManager::dropTransaction");
    // Having no default is accepted here, whereas rollbackTransaction() throws.
    if (t_pDefault)
        takeDefault()->rollback();
}

void CZelTransactionManager::commitTransaction()
{
    constexpr auto kName = "CZelTransactionManager::commitTransaction";
    ZEL_TRACE_SCOPE(kName);
    requireDefault(kName);
    // The temporary pointer keeps the transaction alive until commit() returns, then gives up the
    // slot's reference.
    takeDefault()->commit();
}

bool CZelTransactionManager::hasTransaction() const
{
    ZEL_TRACE_SCOPE("CZelTransactionManager::hasTransaction");
    return t_pDefault != nullptr;
}

void CZelTransactionManager::rollbackTransaction()
{
    constexpr auto kName = "CZelTransactionManager::rollbackTransaction";
    ZEL_TRACE_SCOPE(kName);
    requireDefault(kName);
    takeDefault()->rollback();
}

IZelTransactionSP CZelTransactionManager::createTransaction(const CkrsetSP& a_spClientSet,
                                                            const vxzel::CZelString& a_sDbName, bool a_bWriting)
{
    constexpr auto kName = "CZelTransactionManager::createTransaction";
    ZEL_TRACE_SCOPE(kName);
    // Checked before construction, so that no database is opened for a transaction that could not
    // be stored.
    requireNoDefault(kName);
    return setTransaction(vxMake<CZelTransaction>(a_spClientSet, a_sDbName, a_bWriting));
}

IZelTransactionSP CZelTransactionManager::createTransactionFromAdapter(const CNovixServerAdapterSP& a_spAdapter,
                                                                       const std::string& a_sSessionId, bool a_bWriting)
{
    constexpr auto kName = "CZelTransactionManager::createTransactionFromAdapter";
    ZEL_TRACE_SCOPE(kName);
    requireNoDefault(kName);
    return setTransaction(vxMake<CZelTransaction>(a_spAdapter, a_sSessionId, a_bWriting));
}

IZelTransactionSP CZelTransactionManager::setTransaction(IZelTransactionSP a_spTransaction)
{
    constexpr auto kName = "CZelTransactionManager::setTransaction";
    ZEL_TRACE_SCOPE(kName);
    // Repeated for callers that come here directly rather than through a create method.
    requireNoDefault(kName);
    // detach() leaves the reference to the slot; takeDefault() later adopts that same one, which
    // keeps the count balanced.
    t_pDefault = CZelTransactionSP(smartPointerCast<CZelTransaction>(a_spTransaction)).detach();
    return a_spTransaction;
}

} // namespace vxzelserver
