/*
 * Runs a client's reads, locks and writes against the store of the database that its adapter
 * names. Nothing is cached here: store(), session() and view() are worked out anew for each call
 * from the one adapter that Init() sets, so Init() has to come first. The reading class passes its
 * work to a fresh view. The writing class adds a started flag, and hands the store its own address
 * with each write, so that commit and abort can name the same transaction.
 */
#include "db/Transaction.h"

#include "db/engine/Failure.h"
#include "db/engine/Path.h"
#include "db/engine/Select.h"
#include "db/engine/Store.h"

using namespace novix::engine;

namespace novix
{

CTransaction::CTransaction() = default;
CTransaction::~CTransaction() = default;

void CTransaction::Init(INovixDbAdapter* adapter)
{
    // The cast also gives null for a null adapter, so both cases end in the same failure, before
    // anything has changed.
    auto* serverAdapter = dynamic_cast<CNovixServerAdapter*>(adapter);
    if (!serverAdapter)
        fail(NOVI_E_INVALID, "A transaction needs an adapter of the database");
    // The old store must be told before m_adapter changes, because store() finds it through
    // m_adapter. Setting the same adapter again aborts nothing.
    if (m_adapter && m_adapter.get() != serverAdapter)
        store().abort(this);
    m_adapter = serverAdapter;
}

INovixDbAdapter* CTransaction::GetDbAdapter() const
{
    return m_adapter.get();
}

void CTransaction::Get(CObj& object, std::string_view table, std::string_view name, std::string_view uid)
{
    // A given UID wins: table and name are then not looked at, even if they belong to another
    // object.
    object = uid.empty() ? view().get(table, name) : view().get(uid).object;
}

void CTransaction::GetByUid(CObj& object, std::string_view uid)
{
    object = view().get(uid).object;
}

void CTransaction::GetNameByUid(std::string& table, std::string& name, std::string_view uid)
{
    // The read comes first, so a failure leaves both results as they were.
    const auto object = view().get(uid).object;
    table = object.GetTableName();
    name = object.GetName();
}

bool CTransaction::FindByUid(CObj& object, std::string_view uid)
{
    auto row = view().find(uid);
    if (row)
        object = std::move(row->object);
    return row.has_value();
}

CQueryResult CTransaction::Query(const CQuery& query)
{
    return select(view(), query);
}

EFieldValueType CTransaction::GetFieldType(std::string_view table, std::string_view path) const
{
    // A table without classes answers None here and never reaches the path look-up.
    if (store().classes().GetClassesOfTable(table).empty())
        return EFieldValueType::None;
    const View objects = view();
    const auto found = Path::find(objects, table, path);
    return found ? found->type() : EFieldValueType::None;
}

vxStatus CTransaction::ComplyWithQuery(std::string_view uid, std::string_view condition, EConditionForm form,
                                       std::string_view table)
{
    return complies(view(), uid, condition, form, table) ? vxS_OK : vxS_FALSE;
}

void CTransaction::Lock(std::string_view uid)
{
    store().lock(session(), uid);
}

void CTransaction::Unlock(std::string_view uid)
{
    store().unlock(session(), uid);
}

bool CTransaction::IsWritable(std::string_view table) const
{
    // Both must hold: the session's right to write, and a table that has at least one class in the
    // schema.
    return store().mayWrite(session().get()) && !store().classes().GetClassesOfTable(table).empty();
}

CObj CTransaction::NewObject(std::string_view className) const
{
    const auto object = vxMake<CSrvObj>();
    object->Reset(store().classes(), className, false);
    return CObj(object);
}

void CTransaction::WrapNoviObject(CObj& object, INOVISharedObjSP serverObject) const
{
    // Refused before the assignment, so the caller's object keeps its old value.
    if (!serverObject)
        fail(NOVI_E_INVALID, "There is no object to wrap");
    object = CObj(std::move(serverObject));
}

void CTransaction::Delete(const CObj&)
{
    fail(NOVI_E_READ_ONLY, "A reading transaction cannot delete");
}

void CTransaction::Commit() {}

const CNovixServerAdapter& CTransaction::adapter() const
{
    // Every use of the store or the session passes through here, which turns a call before Init()
    // into an exception instead of a null dereference.
    if (!m_adapter)
        fail(NOVI_E_INVALID, "The transaction has no database");
    return *m_adapter;
}

Store& CTransaction::store() const
{
    return adapter().m_database->GetStore();
}

SessionSP CTransaction::session() const
{
    // The adapter holds the session weakly. One that is still in memory but no longer connected
    // counts as gone too, so callers need to check only for null.
    auto session = adapter().m_session.lock();
    return session && session->isConnected ? session : nullptr;
}

View CTransaction::view() const
{
    return store().viewOf(session().get());
}

CRealTransaction::CRealTransaction() = default;

CRealTransaction::~CRealTransaction()
{
    // An exception that leaves a destructor ends the program, so abort() runs inside the guard.
    // The adapter is still there for it: the base class's members are destroyed after this body.
    vxGuard("aborting a transaction", [&] { abort(); });
}

void CRealTransaction::start()
{
    if (!GetDbAdapter())
        fail(NOVI_E_INVALID, "A transaction cannot start without a database");
    // Only the flag changes; the store first hears of the transaction with its first write.
    m_isStarted = true;
}

void CRealTransaction::updateObject(const CObj& object)
{
    checkStarted();
    store().update(session(), this, object);
}

void CRealTransaction::Delete(const CObj& object)
{
    checkStarted();
    // Checked first because the UID is read from the object below.
    if (object.IsNull())
        fail(NOVI_E_INVALID, "There is no object to delete");
    store().remove(session(), this, object.GetObjectUid());
}

void CRealTransaction::Commit()
{
    // The flag is cleared before the store is called, so a second Commit(), or the abort() of the
    // destructor, does nothing.
    if (std::exchange(m_isStarted, false))
        store().commit(this);
}

void CRealTransaction::abort()
{
    if (std::exchange(m_isStarted, false))
        store().abort(this);
}

void CRealTransaction::checkStarted() const
{
    if (!m_isStarted)
        fail(NOVI_E_READ_ONLY, "The transaction is not started");
}

} // namespace novix

CNovixServerAdapter::CNovixServerAdapter(CSrvDbMgr& database, const CkrsetSP& viewSet)
    : m_database(&database), m_session(findSession(viewSet))
{}

CNovixServerAdapter::~CNovixServerAdapter() = default;

vxStatus CNovixServerAdapter::Create(CNovixServerAdapterSP& adapter, CSrvDbMgr& database, const CkrsetSP& viewSet)
{
    adapter = vxMake<CNovixServerAdapter>(database, viewSet);
    return vxS_OK;
}

const std::string& CNovixServerAdapter::GetDbName() const
{
    return m_database->GetStore().name();
}
