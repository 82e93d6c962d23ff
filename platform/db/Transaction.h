#pragma once

#include "db/Query.h"
#include "db/SharedObject.h"

#include <memory>

class CNovixServerAdapter;
class CSrvDbMgr;

namespace novix
{

namespace engine
{
struct Session;
class Store;
class View;
} // namespace engine

/// One client's view of one database: the saved state under that client's draft.
struct INovixDbAdapter : vxIUnknown
{
    virtual const std::string& GetDbName() const = 0;
};

/// Reads a view, and takes and releases its session's locks. Every failure is a CNovixException.
/// Any number of transactions may be open at once, and each sees the writes of its session's started CRealTransaction.
class CTransaction
{
public:
    CTransaction();
    CTransaction(const CTransaction&) = delete;
    CTransaction& operator=(const CTransaction&) = delete;
    virtual ~CTransaction();

    void Init(INovixDbAdapter* adapter);
    INovixDbAdapter* GetDbAdapter() const;

    /// Reads by `uid` when one is given, else by table and name. Throws NOVI_E_NOT_FOUND.
    void Get(CObj& object, std::string_view table, std::string_view name, std::string_view uid = {});
    void GetByUid(CObj& object, std::string_view uid);
    void GetNameByUid(std::string& table, std::string& name, std::string_view uid);

    /// GetByUid for a caller to whom a missing object is no failure: false, and `object` untouched.
    bool FindByUid(CObj& object, std::string_view uid);

    CQueryResult Query(const CQuery& query);

    /// The type of the values to which a path leads from the objects of a table; None unless there is exactly one.
    EFieldValueType GetFieldType(std::string_view table, std::string_view path) const;

    /// vxS_OK when the object satisfies the condition, vxS_FALSE when it does not or, if `table` is given, when it is
    /// in another table.
    vxStatus ComplyWithQuery(std::string_view uid, std::string_view condition, EConditionForm form,
                             std::string_view table = {});

    /// Locks belong to the session: they take effect at once and need no commit.
    void Lock(std::string_view uid);
    void Unlock(std::string_view uid);

    /// Whether this kind of connection may write the table at all.
    bool IsWritable(std::string_view table) const;

    /// A new object of the class, in memory only, with no UID, name or field set.
    CObj NewObject(std::string_view className) const;
    void WrapNoviObject(CObj& object, INOVISharedObjSP serverObject) const;

    /// A transaction that only reads refuses to delete, and has nothing to commit.
    virtual void Delete(const CObj& object);
    virtual void Commit();

protected:
    engine::Store& store() const;

    /// Null for a view without a session, and once the session is gone.
    std::shared_ptr<const engine::Session> session() const;

private:
    const CNovixServerAdapter& adapter() const;
    engine::View view() const;

    vxatlCComPtr<CNovixServerAdapter> m_adapter;
};

/// A transaction that also writes. Destroying one that is started and not committed aborts it.
class CRealTransaction : public CTransaction
{
public:
    CRealTransaction();
    ~CRealTransaction() override;

    void start();

    /// Creates the object, or replaces the whole of the one with its UID. A refused write changes nothing.
    void updateObject(const CObj& object);
    void Delete(const CObj& object) override;

    /// Moves the writes into the session's draft; those of an exclusive connection into the saved state.
    void Commit() override;

    /// Puts every object that was written back as it was, its lock included.
    void abort();

private:
    void checkStarted() const;

    bool m_isStarted = false;
};

} // namespace novix

class CNovixServerAdapter : public vxatlCComObjectRootEx<novix::INovixDbAdapter>
{
public:
    CNovixServerAdapter(CSrvDbMgr& database, const CkrsetSP& viewSet);
    ~CNovixServerAdapter() override;

    /// An adapter for the view that `viewSet` identifies: a client set, or the change record that a listener was given.
    static vxStatus Create(vxatlCComPtr<CNovixServerAdapter>& adapter, CSrvDbMgr& database, const CkrsetSP& viewSet);

    const std::string& GetDbName() const override;

private:
    friend class novix::CTransaction;

    vxatlCComPtr<CSrvDbMgr> m_database;
    std::weak_ptr<const novix::engine::Session> m_session;
};

using CNovixServerAdapterSP = vxatlCComPtr<CNovixServerAdapter>;
