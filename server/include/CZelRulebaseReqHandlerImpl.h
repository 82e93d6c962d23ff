#pragma once

#include "CZelReqHandlerImpl.h"
#include "IZelRulebaseStorageManager.h"
#include "IZelServerNotificationManager.h"
#include "IZelTransactionManager.h"
#include "base/ScopeExit.h"
#include "base/Text.h"

namespace vxzelserver
{

/// Adds "live_id", "rulebase_obj", "eli" and "data" to a reply.
void putRulebase(krset& a_oReply, const CZelRulebaseResult& a_oResult);

/// What the handlers of the rulebase commands share. They leave every exception to the request frame.
template <class Handler>
class CZelRulebaseReqHandlerImpl : public CZelReqHandlerImpl<Handler>
{
public:
    using CZelReqHandlerImpl<Handler>::CZelReqHandlerImpl;

    static void traceCreated() { traceLifetime(""); }
    static void traceDestroyed() { traceLifetime("~"); }

protected:
    // What these two codes mean in the rulebase commands.
    static constexpr ResultCode kIllegalMember = ResultCode::MissingObject;
    static constexpr ResultCode kMissingParameter = ResultCode::MissingObjectType;

    static constexpr char kLiveObject[] = "live_object";

    /// Negative for a text that is no position.
    static std::int32_t toPosition(std::string_view a_sText)
    {
        return vxParseNumber<std::int32_t>(a_sText).value_or(-1);
    }

    vxStatus sendObject(CkrsetSP a_spReply) { return this->sendZelResult(CZelResultReply{std::move(a_spReply)}); }

    vxStatus commitAndSendObject(CkrsetSP a_spReply)
    {
        this->m_spTransactionManager->commitTransaction();
        return sendObject(std::move(a_spReply));
    }

    /// When the commit fails the client never learns the live id, so the subscription is ended for it.
    vxStatus commitAndSendRulebase(const CZelRulebaseResult& a_oResult, CkrsetSP a_spReply)
    {
        ScopeExit l_oUnsubscribe([&] {
            if (!a_oResult.liveId.empty())
                this->m_spNotificationManager->unsubscribeFromNotifications(this->getClientSet(), a_oResult.liveId);
        });
        putRulebase(*a_spReply, a_oResult);
        const vxStatus l_iStatus = commitAndSendObject(std::move(a_spReply));
        l_oUnsubscribe.dismiss();
        return l_iStatus;
    }

private:
    static void traceLifetime(const char* a_szMark)
    {
        if (!TdCheckLevelF(SRV_DEBUG_LEVEL))
            return;
        const std::string l_sName = vxFormat("%s::%s%s", Handler::kClass, a_szMark, Handler::kClass);
        ZEL_TRACE_SCOPE(l_sName.c_str());
    }
};

} // namespace vxzelserver
