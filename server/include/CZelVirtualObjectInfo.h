#pragma once

#include "CZelSharedText.h"
#include "framework/Object.h"

#include <array>
#include <deque>
#include <memory>

class CZelResultSetElement;
class CZelVirtualObjectInfo;
struct IZelVirtualObjectListener;

using CZelVirtualObjectInfoSP = vxatlCComPtr<CZelVirtualObjectInfo>;

namespace novix
{
class CTransaction;
}

/// What the server knows of a framework object that it keeps in step with the database: the database objects that it
/// was made from, a digest of its content, and who wants to hear when it changes.
class CZelVirtualObjectInfo final : public vxatlCComObjectRootEx<>
{
public:
    /// Tells a main UID from a database name in a constructor call.
    struct MainUid
    {
        vxzel::CZelString text;
    };

    CZelVirtualObjectInfo();
    CZelVirtualObjectInfo(std::string_view a_sDbName, std::string_view a_sClassName);
    CZelVirtualObjectInfo(MainUid a_oMainUid, std::string_view a_sClassName);
    CZelVirtualObjectInfo(const CZelVirtualObjectInfo&);
    CZelVirtualObjectInfo& operator=(const CZelVirtualObjectInfo&);
    ~CZelVirtualObjectInfo() override;

    void init(vxzel::CZelString a_sMainUid, std::string_view a_sClassName);

    const vxzel::CZelString& getMainUid() const { return m_oMainUid.get(); }
    /// The text itself, for the tables that name the object by it.
    const CZelSharedText& getSharedMainUid() const { return m_oMainUid; }
    void setMainUid(vxzel::CZelString a_sMainUid) { m_oMainUid = CZelSharedText::own(std::move(a_sMainUid)); }

    const vxzel::CZelString& getClassName() const { return m_oClassName.get(); }
    void setClassName(std::string_view a_sClassName) { m_oClassName = CZelSharedText(a_sClassName); }

    const std::string& getDbName() const { return m_oDbName.get(); }
    void setDbName(std::string_view a_sDbName) { m_oDbName = CZelSharedText(a_sDbName); }

    std::string getMD5() const;
    void setMD5(std::string_view a_sMD5);

    /// The other objects whose fields were copied into this one, in the order added. A UID may repeat.
    const std::vector<std::string>& getDependentVector() const;
    void addDependent(std::string a_sUid);
    void setDependents(std::vector<std::string> a_vUids);

    /// The elements that define the fields of a query's or a dereference's row. getResultSet throws when it has none.
    bool hasResultSet() const;
    const std::vector<CZelResultSetElement>& getResultSet() const;
    void setResultSet(const std::vector<CZelResultSetElement>& a_vResultSet);

    /// There is at most one listener: registering a second throws, as does unregistering when there is none.
    void registerListener(const vxatlCComPtr<IZelVirtualObjectListener>& a_spListener);
    void unregisterListener(const vxatlCComPtr<IZelVirtualObjectListener>& a_spListener);
    bool hasRegisteredListeners() const { return static_cast<bool>(m_spListener); }

    // For the notification manager. Each calls the listener, which may add to `a_vDropList`.
    void _delete(std::vector<vxzel::CZelString>& a_vDropList);
    void _notify(novix::CTransaction& a_oTransaction, const vxzel::IZelObjectSP& a_spObject,
                 std::vector<vxzel::CZelString>& a_vDropList, const CkrsetSP& a_spChange);
    /// First takes over the MD5, the main UID and the dependents of `a_spReloaded`.
    void _update(novix::CTransaction& a_oTransaction, const vxzel::IZelObjectSP& a_spObject,
                 const CZelVirtualObjectInfoSP& a_spReloaded, std::vector<vxzel::CZelString>& a_vDropList,
                 const CkrsetSP& a_spChange);

private:
    friend class CZelVirtualObjectInfoRecords;
    struct CResultSet;

    /// A copy has dependents of its own. Most objects have none, and then hold no vector.
    struct CDependents
    {
        CDependents() = default;
        CDependents(const CDependents& a_oOther);
        CDependents& operator=(const CDependents& a_oOther);

        std::unique_ptr<std::vector<std::string>> m_pUids;
    };

    // A digest in lower-case hexadecimal, as the server makes them, is kept as its bytes; any other text as it is.
    // First, so that the flag takes the room that the reference count leaves.
    bool m_bMD5IsHex = false;
    std::array<unsigned char, 16> m_aMD5{};
    CZelSharedText m_oMainUid;
    // The rows of one query are of one class, and in one database.
    CZelSharedText m_oClassName;
    CDependents m_oDependents;
    CZelSharedText m_oMD5Text;
    CZelSharedText m_oDbName;
    vxatlCComPtr<IZelVirtualObjectListener> m_spListener;
    /// Null without one. The rows of a query share it.
    vxatlCComPtr<CResultSet> m_spResultSet;
};

/// What the information of many rows says, kept row by row as the rows are made, until their own information is made
/// of it. Information that is made while a long reply is made lies between the reply's blocks, and would keep their
/// pages after the reply has gone; made of this once they have gone, it fills their room. This takes its own room
/// only as the rows are made, where information made before them would add to the most that the reply needs: 21 MiB
/// for 100,000 hosts.
class CZelVirtualObjectInfoRecords final : public vxatlCComObjectRootEx<>
{
public:
    /// Keeps all that the information says but its listener, which it must not have.
    void keep(const CZelVirtualObjectInfo& a_oInfo);
    size_t size() const { return m_dRecords.size(); }
    /// The information of each row kept, in order; the records are let go of.
    std::vector<CZelVirtualObjectInfoSP> take();

private:
    /// In a deque, whose blocks are small: they take the room that the rows leave as they go.
    std::deque<CZelVirtualObjectInfo> m_dRecords;
    std::deque<vxzel::CZelString> m_dMainUids;
};

using CZelVirtualObjectInfoRecordsSP = vxatlCComPtr<CZelVirtualObjectInfoRecords>;
