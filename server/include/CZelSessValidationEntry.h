#pragma once

#include "CZelVirtualObjectInfo.h"
#include "IZelFramework.h"
#include "db/Transaction.h"

#include <map>

/// Binds a client's connection to its edit session, and holds the objects to validate before that session is saved.
/// No operation records any, so every validation passes.
class CZelSessValidationEntry final : public vxatlCComObjectRootEx<>
{
public:
    explicit CZelSessValidationEntry(std::string a_sClientSessionID) : m_sClientSessionID(std::move(a_sClientSessionID))
    {}

    /// It is set once: another id throws DataInconsistency.
    void setServerSessionID(const std::string& a_sServerSessionID);
    const std::string& getServerSessionID() const { return m_sServerSessionID; }

    bool hasObjects() const { return !m_moObjects.empty(); }
    void clearObjects() { m_moObjects.clear(); }

    /// Reads each recorded object again and lets it validate itself. One that cannot be read is passed over.
    void validate(const CNovixServerAdapterSP& a_spAdapter, const IZelFrameworkSP& a_spFramework,
                  const vxzel::CZelValidationInputParametersSP& a_spInput,
                  vxzel::IZelResultContainerSP& a_spResults) const;

private:
    friend struct CZelSessionsTestPeer;

    /// By main UID.
    std::map<std::string, CZelVirtualObjectInfoSP> m_moObjects;
    std::string m_sClientSessionID;
    std::string m_sServerSessionID;
};

using CZelSessValidationEntrySP = vxatlCComPtr<CZelSessValidationEntry>;
