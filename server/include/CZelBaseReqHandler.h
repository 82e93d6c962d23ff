#pragma once

#include "CCommandBody.h"
#include "CZelFailure.h"
#include "CZelReplies.h"
#include "IZelFramework.h"
#include "addon/RequestHandler.h"
#include "base/Trace.h"
#include "db/Transaction.h"
#include "framework/Validation.h"

class CZelBaseReqHandler;
using CZelBaseReqHandlerSP = vxatlCComPtr<CZelBaseReqHandler>;

/// The frame around every command; a handler derives from it through CZelReqHandlerImpl.
///
/// Before `innerHandleRequest` runs, the frame has checked that the request has a body with a database name, and has
/// made the default transaction on that database. Work that is to be kept must be committed before the final reply:
/// that reply, an exception and the end of the call each roll the transaction back. Any exception is answered with the
/// general error. A handler may reply for as long as somebody holds it.
class CZelBaseReqHandler : public CSrvKrmHandlerEx
{
public:
    explicit CZelBaseReqHandler(IZelFrameworkSP a_spFramework);

    vxStatus handleRequest(CkrsetSP a_spRequest) final;
    virtual vxStatus innerHandleRequest(CkrsetSP a_spRequest) = 0;

    /// A new handler of the same class on the same framework.
    virtual CZelBaseReqHandlerSP clone() const = 0;

    // Each form answers whether the daemon took the reply.
    vxStatus sendZelResult(const CZelFailure& a_oOutcome, const vxzel::IZelResultContainerSP& a_spContainer = {},
                           bool a_bFinal = true);
    vxStatus sendZelResult(const CZelObjectReply& a_oReply);
    vxStatus sendZelResult(const CZelResultReply& a_oReply);
    vxStatus sendZelResult(const CZelMessageReply& a_oReply);

    /// The final reply with result code 0.
    vxStatus sendSuccess(const vxzel::IZelResultContainerSP& a_spContainer = {});

    /// The final reply of every failure. One without a code goes out as the general error, with its texts.
    vxStatus sendFailure(CZelFailure a_oFailure);

    /// Adds the schema of a dynamic class to `a_spSchemas`, which it makes when needed, unless the client holds it.
    /// The client holds it once a result has carried it.
    /// When it fails it has sent the final reply.
    vxStatus setObjScheme(const vxzel::CZelString& a_sSchemaName, CkrsetSP& a_spSchemas);

    const CkrsetSP& getClientSet() const { return m_clientSet; }
    const vxzel::IZelClientSP& getZelClient() const { return m_spZelClient; }

    /// The id of the client's edit session, or empty.
    std::string getSessionID() const;
    std::string getSoapToken() const;
    /// The id of the client's connection.
    const std::string& getPlexaSessionID() const;
    /// False once getNovixDbAdapter has found that the client holds the database's global lock.
    bool isPrivateDB() const { return !m_bGlobalLocker; }

    /// Starts a transaction of the caller's own, apart from the default one.
    static vxStatus createNovixTransaction(const CkrsetSP& a_spClientSet, const std::string& a_sDbName,
                                           CNovixServerAdapterSP& a_spAdapter, novix::CTransaction& a_oTransaction);

protected:
    ~CZelBaseReqHandler();

    /// Traces a line at level 1 and sends the failure: `refuse(ResultCode::MissingUid, "%s --> ...", kName)`.
    template <class... Arguments>
    vxStatus refuse(CZelFailure a_oFailure, const char* a_szFormat, const Arguments&... a_arguments)
    {
        ZEL_TRACE(1, a_szFormat, vxFormatArgument(a_arguments)...);
        return sendFailure(std::move(a_oFailure));
    }

    template <class... Arguments>
    vxStatus refuse(ResultCode a_eCode, const char* a_szFormat, const Arguments&... a_arguments)
    {
        return refuse(CZelFailure{a_eCode}, a_szFormat, a_arguments...);
    }

    /// The database that the request's body names.
    const std::string& getDbName() const { return m_sDbName; }

    /// The client's view of that database; empty when it cannot be had, which refuseWithoutAdapter answers.
    CNovixServerAdapterSP getNovixDbAdapter();
    vxStatus refuseWithoutAdapter(const char* a_szName);

    /// Replaces the default transaction. When it fails it has sent the final reply.
    vxStatus createTransaction(bool a_bWriting);

    /// Commits the default transaction and answers 0.
    vxStatus commitAndSendSuccess(const vxzel::IZelResultContainerSP& a_spContainer = {});

    IZelFrameworkSP m_spFramework;
    IZelObjectStorageManagerSP m_spObjectStorageManager;
    vxzelserver::IZelServerConfigManagerSP m_spServerConfigManager;
    IZelQueryManagerSP m_spQueryManager;
    IZelServerNotificationManagerSP m_spNotificationManager;
    vxzel::IZelClientSP m_spZelClient;
    IZelSessionsChannelsManagerSP m_spSessionsChannelsManager;
    vxzelserver::IZelRulebaseStorageManagerSP m_spRulebaseStorageManager;
    vxzelserver::IZelTransactionManagerSP m_spTransactionManager;

private:
    vxStatus _runRequest(const CkrsetSP& a_spRequest);
    vxStatus getClientSetDbName(const krset& a_oBody);
    vxStatus cleanupFailedTransaction(std::string a_sFailure);
    vxStatus _refuseWithoutTransaction();
    CkrsetSP _beginReply() const;
    vxStatus _sendReply(CkrsetSP a_spReply, CkrsetSP a_spBody, ResultCode a_eCode, bool a_bFinal);

    std::string m_sDbName;
    bool m_bGlobalLocker = false;
    /// The default transaction is this handler's only while its own request runs.
    bool m_bRunning = false;
};
