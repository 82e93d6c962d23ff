#include "CZelGetObjReqHandler.h"

#include "IZelObjectStorageManager.h"
#include "IZelSessionsChannelsManager.h"
#include "StorageCommands.h"
#include "framework/RecordSets.h"

namespace
{

constexpr auto kName = "CZelGetObjReqHandler::innerHandleRequest";

/// A member whose text must begin with a digit, and how it is refused.
struct CDigitMember
{
    const char* name;
    ResultCode code;
    const char* traceMissing;
    const char* traceIllegal;

    const char* traceFor(const CCommandBody& a_oBody) const
    {
        return a_oBody.text(name).empty() ? traceMissing : traceIllegal;
    }
};

constexpr CDigitMember kLock{g_szLOCK, ResultCode::IllegalLockValue, "%s --> Failed to extract Lock property from body",
                             "%s --> Illegal value for Lock property"};
constexpr CDigitMember kLive{"live_object", ResultCode::IllegalLiveValue,
                             "%s --> Failed to extract live object property from command",
                             "%s --> Illegal value for live object property"};
constexpr CDigitMember kDereferenceAll{"deref_all", ResultCode::IllegalDereferenceValue,
                                       "%s -->Failed to extract dereference all property from command",
                                       "%s --> Illegal value for dereference all property"};

const char* lockModeName(int a_iMode)
{
    return a_iMode == 1 ? "Writable" : a_iMode == 2 ? "Try writable" : "Read-Only";
}

} // namespace

vxStatus CZelGetObjReqHandler::innerHandleRequest(CkrsetSP a_spRequest)
{
    ZEL_TRACE(3, "%s-->Enter", kName);
    const CCommandBody l_oBody(a_spRequest);

    const auto& l_sUid = l_oBody.text(g_szNOVI_REFUID);
    const auto& l_sName = l_oBody.text(g_szNOVI_NAME);
    const auto& l_sTable = l_oBody.text(g_szNOVI_UTABLE);
    if (!l_sUid.empty())
        ZEL_TRACE(4, "%s --> UID [%s]", kName, l_sUid);
    else if (!l_sName.empty() && !l_sTable.empty())
        ZEL_TRACE(4, "%s --> Name [%s] Table [%s]", kName, l_sName, l_sTable);
    else
        return refuse(ResultCode::MissingObjectKey, "%s --> Failed to extract UID or Name and Table pair from body",
                      kName);

    const auto l_iLock = l_oBody.leadingDigit(kLock.name);
    if (!l_iLock)
        return refuse(kLock.code, kLock.traceFor(l_oBody), kName);
    const bool l_bLockAsked = *l_iLock == 1 || *l_iLock == 2;
    ZEL_TRACE(4, "%s --> Object should %s locked (%s)", kName, l_bLockAsked ? "be" : "NOT be", lockModeName(*l_iLock));

    const auto l_iLive = l_oBody.leadingDigit(kLive.name);
    if (!l_iLive)
        return refuse(kLive.code, kLive.traceFor(l_oBody), kName);
    const auto l_iDereferenceAll = l_oBody.leadingDigit(kDereferenceAll.name);
    if (!l_iDereferenceAll)
        return refuse(kDereferenceAll.code, kDereferenceAll.traceFor(l_oBody), kName);
    if (!l_oBody.hasText(g_szVIRTUAL_OBJECT_CLASS_NAME))
        return refuse(ResultCode::MissingClassName, g_szTRACE_NO_CLASS_NAME, kName);

    // The request's transaction holds an adapter of its database already; making another only to see that it can be
    // made took a get of one object 1.2% of its instructions.
    ZEL_TRACE(4, "%s --> DB Name [%s]", kName, getDbName());

    const auto l_spChannel = m_spSessionsChannelsManager->getLiveObjectNotifChannel(getClientSet());
    const CZelFetchOptions l_oOptions{.className = l_oBody.text(g_szVIRTUAL_OBJECT_CLASS_NAME),
                                      .live = l_iLive == 1,
                                      .dereferenceAll = l_iDereferenceAll == 1,
                                      .sender = l_spChannel.get()};
    CZelFetchedObject l_oFetched;
    CZelFailure l_oFailure;
    auto& l_oStorage = *m_spObjectStorageManager;
    if (vxFailed(l_sUid.empty() ? l_oStorage.getObjectByName(l_sName, l_sTable, l_oOptions, l_oFetched, l_oFailure)
                                : l_oStorage.getObjectByUid(l_sUid, l_oOptions, l_oFetched, l_oFailure)))
        return refuse(l_oFailure, "%s --> Failed to Get object from Object Storage Manager", kName);
    ZEL_TRACE(4, "%s --> ZEL Object extracted successfully from OSM", kName);
    return _sendObject(l_oFetched, l_bLockAsked);
}

vxStatus CZelGetObjReqHandler::_sendObject(const CZelFetchedObject& a_oFetched, bool a_bLockAsked)
{
    CkrsetSP l_spObjectSet;
    try
    {
        l_spObjectSet = vxzel::zelObject2krset(*a_oFetched.object);
    }
    catch (const vxzel::CZelException& l_oException)
    {
        ZEL_TRACE(4, "%s --> Caught ZEL Exception while extracting XML [%s]", kName,
                  l_oException.getFullDataAsString());
        return sendFailure({ResultCode::FrameworkException});
    }

    ZEL_TRACE(4, "%s --> Conversion to Set completed successfully \n", kName);
    return sendZelResult(CZelObjectReply{.objectType = a_oFetched.object->getClassName(),
                                         .object = std::move(l_spObjectSet),
                                         .messageType = g_szMESSAGE_TYPE_RESULT,
                                         .liveId = a_oFetched.liveId,
                                         .lock = a_bLockAsked ? "1" : "0"});
}
