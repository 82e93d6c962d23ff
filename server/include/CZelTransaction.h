#pragma once

#include "IZelTransaction.h"

namespace vxzelserver
{

/// A transaction of the object-access layer that starts on first use. Only the transaction manager ends it.
class CZelTransaction final : public vxatlCComObjectRootEx<IZelTransaction>
{
public:
    /// Throws when the database cannot be opened for that client.
    CZelTransaction(const CkrsetSP& a_spClientSet, const vxzel::CZelString& a_sDbName, bool a_bWriting);
    CZelTransaction(CNovixServerAdapterSP a_spAdapter, std::string a_sSessionId, bool a_bWriting);

    novix::CTransaction& getNovixTransaction() override;
    void getObject(novix::CObj& a_oObject, std::string_view a_sTable, std::string_view a_sName) override;
    void getObjectByUid(novix::CObj& a_oObject, std::string_view a_sUid) override;
    void getNameByUid(std::string& a_sTable, std::string& a_sName, std::string_view a_sUid) override;
    void updateObject(const novix::CObj& a_oObject) override;
    void deleteObject(const novix::CObj& a_oObject) override;
    const std::string& getSessionId() const override { return m_sSessionId; }
    /// The database's own name, also when it was opened as the default one.
    const vxzel::CZelString& getDbName() const override { return m_spAdapter->GetDbName(); }
    bool isActive() const override { return m_bActive; }
    const CkrsetSP& getClientSet() const override { return m_spClientSet; }
    void afterCommit(std::function<void()> a_fAction) override { m_vAfterCommit.push_back(std::move(a_fAction)); }

    void commit();
    void rollback();

private:
    void init();
    novix::CTransaction& _selected() { return m_bWriting ? m_oWriting : m_oReading; }

    novix::CRealTransaction m_oWriting;
    novix::CTransaction m_oReading;
    CkrsetSP m_spClientSet;
    std::string m_sSessionId;
    bool m_bActive = true;
    const bool m_bWriting;
    CNovixServerAdapterSP m_spAdapter;
    bool m_bStarted = false;
    std::vector<std::function<void()>> m_vAfterCommit;
};

/// The outcome of opening a database for a client.
struct CZelOpenedDatabase
{
    /// Empty on failure.
    CNovixServerAdapterSP adapter;
    bool isGlobalLocker = false;
    const char* failure = "";
};

/// Opens a database and makes the adapter of a client's view of it. It traces a failure.
CZelOpenedDatabase GetNovixDbAdapter(const std::string& a_sDbName, const CkrsetSP& a_spClientSet);

} // namespace vxzelserver
