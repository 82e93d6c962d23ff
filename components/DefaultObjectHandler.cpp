/*
 * Reads, stores and deletes objects by way of the framework's client and the current transaction.
 * `init` must succeed first, since it fetches the client and the transaction manager that the
 * other methods use. Each operation runs inside `attempt`, which turns database and framework
 * exceptions into a status and a filled failure. Reading picks the class to show with
 * `classToShow`, and storing builds the database object with `toStored`; both compare classes
 * through `classInfo`.
 */
#include "DefaultObjectHandler.h"

#include "framework/Conversion.h"
#include "vxzel_internal_utils.h"

namespace
{

/// Names an object in an error.
struct Subject
{
    // Views, not copies: the strings they point to must outlive the subject.
    std::string_view className;
    std::string_view name;
    std::string_view uid;
};

Subject subjectOf(const novix::CObj& stored)
{
    return {stored.GetClassNameA(), stored.GetName(), stored.GetObjectUid()};
}

/// Runs `work`, and turns what it throws into a status and a failure with `code`.
template <class Work>
vxStatus attempt(const char* verb, const Subject& subject, ResultCode code, CZelFailure& failure, Work work)
{
    const auto fail = [&](vxStatus status, const std::string& reason) {
        failure.code = code;
        failure.debugText =
            vxFormat("Cannot %s %s '%s' %s: %s", verb, subject.className, subject.name, subject.uid, reason);
        // The details of a locked object are left to the storage manager, which names the holder there.
        if (status != novix::NOVI_E_LOCKED && status != novix::NOVI_E_LOCKED_FOR_UPDATE)
            failure.details = failure.debugText;
        return status;
    };

    try
    {
        work();
        return vxS_OK;
    }
    catch (const novix::CNovixException& exception)
    {
        // The database's own code is passed on, so the caller can still tell a locked object from
        // other failures.
        return fail(exception.GetCode(), exception.ToString());
    }
    catch (const vxzel::CZelException& exception)
    {
        const auto& details = exception.getDetails();
        // This exception gives no status of its own here, hence the general one. The colon is left
        // out when there are no details.
        return fail(vxE_FAIL, exception.getUserMessage() + (details.empty() ? "" : ": " + details));
    }
}

} // namespace

vxStatus CZelDefaultObjectHandler::init(const IZelFrameworkSP& framework)
{
    VX_RETURN_IF_FAILED(framework->getZelClient(m_client));
    return framework->getTransactionManager(m_transactions);
}

vxStatus CZelDefaultObjectHandler::getObject(const novix::CObj& stored, const CZelVirtualObjectInfoSP& info,
                                             vxzel::IZelObjectSP& object, CZelFailure& failure)
{
    return attempt("read", subjectOf(stored), ResultCode::ObjectNotRead, failure, [&] {
        object = m_client->createBlankObject(classToShow(stored, info->getClassName()));
        vxzel::UpdateZelMetaInfo(stored, *object);
        vxzel::UpdateZelFields(stored, *object);
    });
}

vxStatus CZelDefaultObjectHandler::updateObject(vxzel::IZelObjectSP& object, CZelFailure& failure)
{
    const Subject subject{object->getClassName(), object->getName(), object->getUid()};
    return attempt("store", subject, ResultCode::ObjectNotStored, failure, [&] {
        const auto transaction = m_transactions->getTransaction();
        transaction->updateObject(toStored(transaction->getNovixTransaction(), *object));
    });
}

vxStatus CZelDefaultObjectHandler::deleteObject(const novix::CObj& stored, CZelFailure& failure)
{
    return attempt("delete", subjectOf(stored), ResultCode::ObjectNotDeleted, failure,
                   [&] { m_transactions->getTransaction()->deleteObject(stored); });
}

// Say B derives from A, and V is a class with primary class A. For a stored B, asking for A gives
// B, asking for V gives V, and asking for an unrelated class throws, which `getObject` reports as
// ObjectNotRead. The result may refer to `asked`, which must live as long as it is used.
const std::string& CZelDefaultObjectHandler::classToShow(const novix::CObj& stored, const std::string& asked) const
{
    const auto& own = stored.GetClassNameA();
    if (asked.empty() || asked == own)
        return own;

    const auto ownClass = classInfo(own);
    if (ownClass->isDerivedFrom(asked))
        return own;
    if (ownClass->isDerivedFrom(classInfo(asked)->getPrimaryClassName()))
        return asked;
    throw vxzel::CZelException(vxzel::EZelExceptionCode::InvalidCast, "it is no " + asked);
}

novix::CObj CZelDefaultObjectHandler::toStored(novix::CTransaction& transaction, const vxzel::IZelObject& object) const
{
    const auto& primaryClass = object.getClassInfo()->getPrimaryClassName();
    novix::CObj stored;
    // The lookup runs only for a class that is not its own primary class, and fills `stored`. An
    // object that is not found is converted whole, as a new one.
    if (primaryClass == object.getClassName() || !transaction.FindByUid(stored, object.getUid()))
        return vxzel::Vxzel2Novix(transaction, object);

    // Checked before any field is copied, so that an object is never laid over a stored one of an
    // unrelated class. A stored class derived from the primary class is accepted and stays as it
    // is.
    if (!classInfo(stored.GetClassNameA())->isDerivedFrom(primaryClass))
        throw vxzel::CZelException(vxzel::EZelExceptionCode::InvalidCast,
                                   "its UID is that of a " + stored.GetClassNameA());
    vxzel::UpdateFromVxzelToNovix(stored, object);
    return stored;
}

vxzel::IZelClassInfoSP CZelDefaultObjectHandler::classInfo(std::string_view name) const
{
    // The lookup goes through the concrete client, so `m_client` must hold a CZelClient.
    return smartPointerCast<vxzel::CZelClient>(m_client)->getClassInfo(name);
}
