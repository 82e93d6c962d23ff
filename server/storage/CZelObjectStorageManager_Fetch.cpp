#include "CZelObjectStorageManager.h"

#include "CZelRowForms.h"
#include "IZelServerNotificationManager.h"
#include "base/ScopeExit.h"
#include "vxzel_internal_utils.h"

using vxzel::EZelExceptionCode;

namespace
{

constexpr auto kGetObject = "CZelObjectStorageManager::_getObject";
constexpr auto kGetContainer = "CZelObjectStorageManager::getObjContainerByUids";
constexpr auto kRegistrationFailed = "%s --> Caught exception while registrating object for notification [%s]";
constexpr bool kWithDigest = true;

void describe(CZelVirtualObjectInfo& a_oInfo, const vxzel::IZelObject& a_oObject, bool a_bWithDigest)
{
    a_oInfo.setClassName(a_oObject.getClassName());
    if (a_bWithDigest)
        a_oInfo.setMD5(vxzel::zelCreateObjMD5(a_oObject));
}

CZelFailure failureOf(const vxzel::CZelException& a_oException)
{
    ZEL_TRACE(1, kRegistrationFailed, kGetContainer, a_oException.getFullDataAsString());
    CZelFailure l_oFailure;
    l_oFailure.userText = g_szGENERAL_ERROR;
    l_oFailure.debugText = a_oException.getFullDataAsString();
    return l_oFailure;
}

/// The objects of stored rows, each made with its information by the handler of their class, and each stored row let
/// go of once its object is made. As a source, it makes their forms as a reply is written, a batch at a time: the
/// reply then never holds the forms of all its rows, nor the stored rows that it has written.
class CStoredRows final : public CZelRowForms
{
public:
    /// The information of each row is given, one for each row.
    CStoredRows(IZelOSMObjectHandlerSP a_spHandler, novix::CQueryResult a_oRows,
                std::vector<CZelVirtualObjectInfoSP> a_vInfos)
        : m_spHandler(std::move(a_spHandler)), m_oRows(std::move(a_oRows)), m_vInfos(std::move(a_vInfos))
    {}

    /// The information of each row is made as the row is, like `a_oModel`, and kept in the records. Rows that the
    /// database holds as their bytes are made into objects one at a time, as they are taken: a live query of every
    /// field over 100,000 hosts then peaks at 92 MiB over the daemon's memory before it, where it peaked at 148.
    CStoredRows(IZelOSMObjectHandlerSP a_spHandler, novix::CQueryResult a_oRows, CZelVirtualObjectInfo a_oModel,
                CZelVirtualObjectInfoRecordsSP a_spRecords)
        : m_spHandler(std::move(a_spHandler)), m_oRows(std::move(a_oRows)), m_oModel(std::move(a_oModel)),
          m_spRecords(std::move(a_spRecords))
    {}

    bool isDone() const override { return m_oRows.IsDone(); }

    vxStatus makeNext(vxzel::IZelObjectSP& a_spObject, CZelFailure& a_oFailure)
    {
        novix::CObj l_oRow;
        try
        {
            m_oRows.GetNext(l_oRow);
        }
        catch (const novix::CNovixException& l_oException)
        {
            // A row that the database made only now may be damaged.
            ZEL_TRACE(1, "%s --> %s", kGetContainer, l_oException.what());
            a_oFailure.code = ResultCode::ObjectNotRead;
            a_oFailure.debugText = l_oException.what();
            return vxE_FAIL;
        }
        CZelVirtualObjectInfoSP l_spInfo;
        if (m_spRecords)
        {
            l_spInfo = vxMake<CZelVirtualObjectInfo>(m_oModel);
            l_spInfo->setMainUid(l_oRow.GetObjectUid());
        }
        else
            l_spInfo = m_vInfos[m_uNext];
        VX_RETURN_IF_FAILED(m_spHandler->getObject(l_oRow, l_spInfo, a_spObject, a_oFailure));
        describe(*l_spInfo, *a_spObject, kWithDigest);
        if (m_spRecords)
            m_spRecords->keep(*l_spInfo);
        ++m_uNext;
        return vxS_OK;
    }

    vxzel::IZelObjectSP makeObject() override
    {
        vxzel::IZelObjectSP l_spObject;
        CZelFailure l_oFailure;
        vxStatus l_iStatus = vxS_OK;
        try
        {
            l_iStatus = makeNext(l_spObject, l_oFailure);
        }
        catch (const vxzel::CZelException& l_oException)
        {
            l_oFailure = failureOf(l_oException);
            l_iStatus = vxE_FAIL;
        }
        if (vxFailed(l_iStatus))
            throw l_oFailure.toException(EZelExceptionCode::ObjectStorageFailed);
        return l_spObject;
    }

private:
    IZelOSMObjectHandlerSP m_spHandler;
    novix::CQueryResult m_oRows;
    size_t m_uNext = 0;
    std::vector<CZelVirtualObjectInfoSP> m_vInfos;
    CZelVirtualObjectInfo m_oModel;
    CZelVirtualObjectInfoRecordsSP m_spRecords;
};

} // namespace

vxStatus CZelObjectStorageManager::getObjectByUid(std::string_view a_sUid, const CZelFetchOptions& a_oOptions,
                                                  CZelFetchedObject& a_oFetched, CZelFailure& a_oFailure)
{
    ZEL_TRACE_SCOPE("CZelObjectStorageManager::getObjectByUid");
    return _getObject({a_sUid}, a_oOptions, nullptr, a_oFetched, a_oFailure);
}

vxStatus CZelObjectStorageManager::getObjectByName(std::string_view a_sName, std::string_view a_sTable,
                                                   const CZelFetchOptions& a_oOptions, CZelFetchedObject& a_oFetched,
                                                   CZelFailure& a_oFailure)
{
    ZEL_TRACE(4, "CZelObjectStorageManager::getObjectByName --> Enter");
    return _getObject({.text = a_sName, .table = a_sTable, .byUid = false}, a_oOptions, nullptr, a_oFetched,
                      a_oFailure);
}

CZelFetchedObject CZelObjectStorageManager::getObjByUid(std::string_view a_sUid, const CZelFetchOptions& a_oOptions,
                                                        const CZelVirtualObjectInfoSP& a_spInfo)
{
    ZEL_TRACE_SCOPE("CZelObjectStorageManager::getObjByUid");
    CZelFetchedObject l_oFetched;
    CZelFailure l_oFailure;
    if (vxFailed(_getObject({a_sUid}, a_oOptions, a_spInfo, l_oFetched, l_oFailure)))
    {
        if (l_oFetched.locked)
            _virtualObjectUnLock(a_spInfo);
        throw l_oFailure.toException(EZelExceptionCode::Unspecified);
    }
    return l_oFetched;
}

CZelFetchedObject CZelObjectStorageManager::getObject(std::string_view a_sUid, const CZelFetchOptions& a_oOptions)
{
    constexpr auto kName = "CZelObjectStorageManager::getObject";
    ZEL_TRACE_SCOPE(kName);
    CZelFetchedObject l_oFetched;
    CZelFailure l_oFailure;
    if (vxFailed(_getObject({a_sUid}, a_oOptions, nullptr, l_oFetched, l_oFailure)))
    {
        ZEL_TRACE(1, "%s: OSM Failed get the object %s (%s, %s)", kName, a_sUid, l_oFailure.details,
                  l_oFailure.debugText);
        vxzel::errorMsgWithThrow(kName, EZelExceptionCode::Unspecified, "Failed to get object", l_oFailure.details,
                                 l_oFailure.debugText);
    }
    return l_oFetched;
}

void CZelObjectStorageManager::getObjContainerByUids(novix::CQueryResult& a_oRows,
                                                     const vxzel::CZelString& a_sClassName, bool a_bLock,
                                                     CZelVirtualObjectInfoRecordsSP* a_pRecords,
                                                     vxzel::CZelVectObjectContainer& a_oContainer,
                                                     std::vector<CZelVirtualObjectInfoSP>& a_vInfos)
{
    ZEL_TRACE_SCOPE(kGetContainer);
    const auto& l_sDbName = _getDbName();

    IZelOSMObjectHandlerSP l_spHandler;
    if (auto l_sClassName = a_sClassName; vxFailed(_getHandlerObjByType({}, l_sClassName, l_spHandler)))
    {
        const auto l_sText =
            vxFormat("%sNo appropriate handler was found for object type = %s", kGetContainer, a_sClassName);
        ZEL_TRACE(1, "%s", l_sText);
        throw vxzel::CZelException(EZelExceptionCode::ObjectStorageFailed, "OSM: No Handler for such object type", {},
                                   l_sText);
    }
    l_spHandler->init(m_spFramework);

    // The information on the rows of a live query outlives the reply. Made before the reply's objects, it stands
    // apart from them, and leaves their pages whole to go back once the reply has gone: a live query of all fields
    // over 100,000 hosts then keeps 72 MiB rather than 170. Each stored row goes as soon as its object is made, and the
    // forms that a reply keeps take its room; a live query whose rows are only sent takes them in once the reply has
    // gone, so that its tables do not fill the gaps between the forms (CZelQueryOutcome::liveRows), which kept 169 MiB.
    std::vector<CZelVirtualObjectInfoSP> l_vInfos;
    // Rows that nobody locks, and that are only sent, are made as the reply is written, a batch at a time, and their
    // information once it has gone: the most that a live query of all fields over 100,000 hosts needs is then little
    // more than its stored rows.
    if (a_pRecords && !a_bLock)
    {
        *a_pRecords = vxMake<CZelVirtualObjectInfoRecords>();
        a_oContainer.takeRowsAsWritten(std::make_unique<CStoredRows>(
            l_spHandler, std::move(a_oRows), CZelVirtualObjectInfo(l_sDbName, a_sClassName), *a_pRecords));
        return;
    }
    novix::CQueryResult l_oMade;
    for (novix::CObj l_oRow; !a_oRows.IsDone(); l_oMade.Add(std::move(l_oRow)))
    {
        a_oRows.GetNext(l_oRow);
        l_vInfos.push_back(vxMake<CZelVirtualObjectInfo>(l_sDbName, a_sClassName));
        l_vInfos.back()->setMainUid(l_oRow.GetObjectUid());
    }
    CStoredRows l_oRows(l_spHandler, std::move(l_oMade), l_vInfos);

    CZelFailure l_oFailure;
    const auto l_fAppendRow = [&](size_t a_uRow) {
        const CZelVirtualObjectInfoSP& l_spInfo = l_vInfos[a_uRow];
        vxzel::IZelObjectSP l_spObject;
        VX_RETURN_IF_FAILED(l_oRows.makeNext(l_spObject, l_oFailure));
        if (a_bLock)
        {
            ZEL_TRACE(3, "%s --> Locking object", kGetContainer);
            VX_RETURN_IF_FAILED(_virtualObjectLock(l_spInfo, l_oFailure));
        }
        a_vInfos.push_back(l_spInfo);
        a_oContainer.insertObjectAt(std::move(l_spObject), vxzel::AT_END_POS);
        return vxS_OK;
    };

    ScopeExit l_oUnlock([&] {
        if (a_bLock)
            _releaseWhatIsHeld(std::exchange(a_vInfos, {}));
    });
    vxStatus l_iStatus = vxS_OK;
    try
    {
        for (size_t l_uRow = 0; l_uRow < l_vInfos.size() && !vxFailed(l_iStatus); ++l_uRow)
            l_iStatus = l_fAppendRow(l_uRow);
    }
    catch (const vxzel::CZelException& l_oException)
    {
        l_oFailure = failureOf(l_oException);
        l_iStatus = vxE_FAIL;
    }
    if (vxFailed(l_iStatus))
        throw l_oFailure.toException(EZelExceptionCode::ObjectStorageFailed);
    l_oUnlock.dismiss();
}

vxStatus CZelObjectStorageManager::getObjectUsingNovix(const CObjectKey& a_oKey, novix::CObj& a_oStored,
                                                       CZelFailure& a_oFailure) const
{
    constexpr auto kName = "CZelObjectStorageManager::getObjectUsingNovix";
    ZEL_TRACE_SCOPE(kName);
    const auto l_fFail = [&](vxStatus a_iCause, std::string a_sText) {
        if (a_iCause == novix::NOVI_E_NOT_FOUND)
            ZEL_TRACE(1, "%s --> Object not found in NOVI", kName);
        a_oFailure.code = ResultCode::ObjectNotRead;
        a_oFailure.debugText = std::move(a_sText);
        ZEL_TRACE(1, "%s --> Description: %s", kName, a_oFailure.debugText);
        return vxE_FAIL;
    };

    try
    {
        // Every new object is first looked for by its UID, which must not cost an exception.
        if (!a_oKey.byUid)
            _getNovixTransaction().Get(a_oStored, a_oKey.table, a_oKey.text);
        else if (!_getNovixTransaction().FindByUid(a_oStored, a_oKey.text))
            return l_fFail(novix::NOVI_E_NOT_FOUND, vxFormat("There is no object with the UID '%s'", a_oKey.text));
        return vxS_OK;
    }
    catch (const novix::CNovixException& l_oException)
    {
        return l_fFail(l_oException.GetCode(), l_oException.ToString());
    }
}

vxStatus CZelObjectStorageManager::_getObject(const CObjectKey& a_oKey, const CZelFetchOptions& a_oOptions,
                                              CZelVirtualObjectInfoSP a_spInfo, CZelFetchedObject& a_oFetched,
                                              CZelFailure& a_oFailure)
{
    ZEL_TRACE_SCOPE(kGetObject);
    VX_RETURN_IF_FAILED(_requireInitialized("_getObject --> Object storage manager is not initialized", a_oFailure));

    novix::CObj l_oStored;
    if (const vxStatus l_iStatus = getObjectUsingNovix(a_oKey, l_oStored, a_oFailure); vxFailed(l_iStatus))
    {
        ZEL_TRACE(1, "%s --> Object could not be extracted for UID/Name [%s]", kGetObject, a_oKey.text);
        return l_iStatus;
    }
    ZEL_TRACE(4, "%s --> Object with UID/Name [%s] exists in NOVI DB", kGetObject, a_oKey.text);

    // The digest of a get's content costs a twentieth of it, and only the live object's changes compare with it.
    const bool l_bWithDigest = a_spInfo || a_oOptions.live;
    if (!a_spInfo)
        a_spInfo = _newInfo();
    const vxStatus l_iBuilt =
        _buildObject(l_oStored, a_oOptions.className, a_spInfo, l_bWithDigest, a_oFetched.object, a_oFailure);
    VX_RETURN_IF_FAILED(l_iBuilt);

    if (a_oOptions.lockMode != EZelLockMode::ReadOnly)
    {
        ZEL_TRACE(3, "%s --> Locking object", kGetObject);
        VX_RETURN_IF_FAILED(_virtualObjectLock(a_oOptions.lockMode, a_spInfo, a_oFetched.locked, a_oFailure));
    }
    if (a_oOptions.live)
        VX_RETURN_IF_FAILED(_registerLiveObject(a_spInfo, a_oOptions.sender, a_oFetched, a_oFailure));
    return l_iBuilt;
}

vxStatus CZelObjectStorageManager::_buildObject(const novix::CObj& a_oStored, std::string_view a_sClassName,
                                                const CZelVirtualObjectInfoSP& a_spInfo, bool a_bWithDigest,
                                                vxzel::IZelObjectSP& a_spObject, CZelFailure& a_oFailure) const
{
    vxzel::CZelString l_sClassName(a_sClassName);
    IZelOSMObjectHandlerSP l_spHandler;
    vxStatus l_iStatus = _getHandlerObjByType(a_oStored.GetClassNameA(), l_sClassName, l_spHandler);
    if (vxFailed(l_iStatus))
    {
        ZEL_TRACE(1, "%s --> No appropriate handler was found", kGetObject);
        a_oFailure.code = ResultCode::NoObjectHandler;
        return l_iStatus;
    }
    l_spHandler->init(m_spFramework);

    a_spInfo->init(a_oStored.GetObjectUid(), std::move(l_sClassName));
    l_iStatus = l_spHandler->getObject(a_oStored, a_spInfo, a_spObject, a_oFailure);
    if (vxFailed(l_iStatus))
    {
        ZEL_TRACE(1, "%s --> Failed to extract object using plug-in", kGetObject);
        return l_iStatus;
    }
    ZEL_TRACE(1, "%s --> object extracted successfully", kGetObject);

    auto* const l_pObject = smartPointerCast<vxzel::CZelObject>(a_spObject);
    if (!l_pObject)
        vxzel::errorMsgWithThrow(kGetObject, EZelExceptionCode::ObjectStorageFailed, "The handler gave no object");
    l_pObject->setModified(false);
    describe(*a_spInfo, *l_pObject, a_bWithDigest);
    return l_iStatus;
}

vxStatus CZelObjectStorageManager::_readInfo(std::string_view a_sUid, std::string_view a_sClassName,
                                             const CZelVirtualObjectInfoSP& a_spInfo, CZelFailure& a_oFailure)
{
    CZelFetchedObject l_oFetched;
    return _getObject({a_sUid}, {.className = a_sClassName}, a_spInfo, l_oFetched, a_oFailure);
}

vxStatus CZelObjectStorageManager::_registerLiveObject(const CZelVirtualObjectInfoSP& a_spInfo,
                                                       IZelLiveObjectNotifMsgSender* a_pSender,
                                                       CZelFetchedObject& a_oFetched, CZelFailure& a_oFailure)
{
    try
    {
        if (!a_pSender)
            throw vxzel::CZelException(EZelExceptionCode::SenderNotFound, "A live object needs a message sender");
        m_spNotificationManager->addLiveObject(a_spInfo, a_pSender, _getDbName(), a_oFetched.liveId);
        smartPointerCast<vxzel::CZelObject>(a_oFetched.object)->setLiveId(a_oFetched.liveId);
        return vxS_OK;
    }
    catch (const vxzel::CZelException& l_oException)
    {
        ZEL_TRACE(1, kRegistrationFailed, kGetObject, l_oException.getFullDataAsString());
        a_oFailure.code = ResultCode::LiveRegistrationFailed;
        a_oFailure.debugText = l_oException.getFullDataAsString();
        return vxE_FAIL;
    }
}
