#include "CKrmValidateNameUniqueness.h"

#include "CCommandBody.h"
#include "StorageCommands.h"
#include "addon/HxmKrmService.h"
#include "base/Text.h"
#include "base/Trace.h"
#include "db/Database.h"
#include "framework/Sessions.h"

#include <variant>

namespace
{

constexpr auto kTopic = "ObjectNameValidation";
constexpr auto kName = "CKrmValidateNameUniqueness::HandleRequest";

struct CQuestion
{
    const std::string& table;
    const std::string& name;
    const std::string& uid;
};

struct CVerdict
{
    enum class EKind
    {
        Unique,
        Taken,
        Unanswered
    };

    EKind kind = EKind::Unique;
    /// Why the name is taken, or the question unanswered.
    std::string reason;
};

CVerdict taken(std::string a_sReason)
{
    return {CVerdict::EKind::Taken, std::move(a_sReason)};
}

CVerdict unanswered(std::string a_sReason)
{
    return {CVerdict::EKind::Unanswered, std::move(a_sReason)};
}

CVerdict reportUnanswered(const char* a_szReason)
{
    vxError("%s: %s", kName, a_szReason);
    return unanswered(a_szReason);
}

std::string listMissingMembers(const CQuestion& a_oQuestion)
{
    std::vector<std::string> l_vMissing;
    if (a_oQuestion.table.empty())
        l_vMissing.emplace_back(" Table Name ");
    if (a_oQuestion.name.empty())
        l_vMissing.emplace_back(" Object Name ");
    if (a_oQuestion.uid.empty())
        l_vMissing.emplace_back(" Object Uid ");
    return vxJoin(l_vMissing, ",");
}

CVerdict askDatabase(const CQuestion& a_oQuestion, novix::CTransaction& a_oTransaction)
{
    const auto& [l_sTable, l_sName, l_sUid] = a_oQuestion;
    novix::CObj l_oBearer;
    try
    {
        a_oTransaction.Get(l_oBearer, l_sTable, l_sName);
    }
    catch (const novix::CNovixException& l_oException)
    {
        if (l_oException.GetCode() != novix::NOVI_E_NOT_FOUND)
        {
            ZEL_TRACE(1, "%s --> Description: %s", kName, l_oException.what());
            return unanswered(l_oException.ToString());
        }
        VX_TRACE(kTopic, 3, "%s--> Object with name '%s' does not exist in table '%s' ==> Unique (GOOD)", kName,
                 l_sName, l_sTable);
        return {};
    }

    const auto l_sBearerUid = vxStringFromGUID2(l_oBearer.GetUID());
    if (l_sBearerUid == l_sUid)
        return {};
    VX_TRACE(kTopic, 3, "%s--> Object with name '%s' on table '%s' already exists with uid %s [%s]", kName, l_sName,
             l_sTable, l_sBearerUid, l_sUid);
    return taken(vxFormat("%s already exists in table '%s'", l_sName, l_sTable));
}

/// A question that only the management web service can answer, with the proxy that asks it.
struct CWebQuestion
{
    std::string table;
    std::string name;
    std::string uid;
    std::shared_ptr<HxmKrmService> service;
};

using CAnswer = std::variant<CVerdict, CWebQuestion>;

CAnswer prepareWebService(const CQuestion& a_oQuestion, const CkrsetSP& a_spClientSet, const std::string& a_sDbName)
{
    std::uint16_t l_uPort = 0;
    std::string l_sAddress;
    if (vxFailed(GetHxmServerPort(l_uPort)) || vxFailed(GetHxmServerAddress(l_sAddress)))
        return reportUnanswered("Failed to connect to databse. Please make sure the server is up and running.");
    if (a_sDbName.empty())
        return reportUnanswered("Failed to extract dbname.");

    auto l_spService = std::make_shared<HxmKrmService>(l_sAddress, l_uPort);
    if (auto l_sToken = NOVIGetDbToken(a_spClientSet, a_sDbName))
        l_spService->setToken(std::move(*l_sToken));
    else
        vxError("%s: Failed to get NOVIDbToken.", kName);
    return CWebQuestion{a_oQuestion.table, a_oQuestion.name, a_oQuestion.uid, std::move(l_spService)};
}

CVerdict judgeWebAnswer(const CWebQuestion& a_oQuestion, vxStatus a_iStatus, bool a_bUnique)
{
    if (a_iStatus != vxS_OK)
    {
        auto l_oVerdict = reportUnanswered("Failed to run validateNameUniqness.");
        a_oQuestion.service->logFault(kName);
        return l_oVerdict;
    }

    auto l_sText = vxFormat(a_bUnique ? "object named: %s from table : %s is unique"
                                      : "object named: %s already exists in table : %s",
                            a_oQuestion.name, a_oQuestion.table);
    VX_TRACE(kTopic, 1, "%s--> %s ", kName, l_sText);
    return a_bUnique ? CVerdict() : taken(std::move(l_sText));
}

CAnswer decide(const CQuestion& a_oQuestion, const CkrsetSP& a_spClientSet, const std::string& a_sDbName)
{
    CSrvDbMgrSP l_spDatabase;
    if (vxFailed(NOVIGetDb(a_sDbName, l_spDatabase)))
    {
        VX_TRACE(kTopic, 1, "%s--> NOVIGetDb failed for '%s'", kName, a_sDbName);
        return unanswered("Failed to extract DB");
    }
    CNovixServerAdapterSP l_spAdapter;
    if (vxFailed(CNovixServerAdapter::Create(l_spAdapter, *l_spDatabase, a_spClientSet)))
    {
        ZEL_TRACE(1, "%s --> Adapter creation failed for '%s'", kName, a_sDbName);
        return unanswered("Failed to create novix DB adapter");
    }
    novix::CTransaction l_oTransaction;
    ResultCode l_eCode{};
    if (std::string l_sError;
        vxFailed(vxzelutils::InitNovixTransaction(l_spAdapter, l_oTransaction, l_eCode, l_sError)))
    {
        ZEL_TRACE(1, g_szTRACE_NO_TRANSACTION, kName);
        return unanswered(l_sError);
    }

    if (auto l_oVerdict = askDatabase(a_oQuestion, l_oTransaction); l_oVerdict.kind != CVerdict::EKind::Unique)
        return l_oVerdict;

    CTavTableMgrSP l_spTables;
    if (vxFailed(l_spDatabase->GetTableManager(a_spClientSet, l_spTables)))
    {
        VX_TRACE(kTopic, 1, "%s--> Failed to extract Table Manager ", kName);
        return unanswered("Failed to extract Table Manager");
    }
    CTableDescriptor l_oTable;
    if (vxFailed(l_spTables->GetTableDescriptor(a_oQuestion.table, l_oTable)) || !l_oTable.hasWebServiceNames)
        return {};
    return prepareWebService(a_oQuestion, a_spClientSet, l_spAdapter->GetDbName());
}

CAnswer answerCommand(const CkrsetSP& a_spClientSet, const CkrsetSP& a_spCommandSet)
{
    if (!a_spCommandSet || !krobj_getobj(*a_spCommandSet, g_szNOVI_CMD_BODY))
    {
        VX_TRACE(kTopic, 1, "%s --> Failed to get command body", kName);
        return unanswered("Missing Body in command set");
    }
    const CCommandBody l_oBody(a_spCommandSet);
    const CQuestion l_oQuestion{l_oBody.text(g_szNOVI_UTABLE), l_oBody.text(g_szNOVI_NAME),
                                l_oBody.text(g_szNOVI_REFUID)};
    if (const auto l_sMissing = listMissingMembers(l_oQuestion); !l_sMissing.empty())
        return unanswered(l_sMissing + " are missing input parameters.");
    return decide(l_oQuestion, a_spClientSet, l_oBody.text(g_szDATABASE));
}

/// Answers what SendReply answered.
vxStatus sendVerdict(IAppSendReply& a_oReply, const CVerdict& a_oVerdict)
{
    const auto& [l_eKind, l_sReason] = a_oVerdict;
    const auto l_spBody = krobj_new();
    const auto l_spReply = krobj_new();
    l_spReply->set(g_szNOVI_CMD_BODY, l_spBody);
    if (l_eKind == CVerdict::EKind::Unanswered)
    {
        VX_TRACE(kTopic, 1, "%s--> No answer: %s", kName, l_sReason);
        return a_oReply.SendReply(vxE_FAIL, l_spReply, true, {});
    }

    krobj_put(*l_spBody, "unique", l_eKind == CVerdict::EKind::Unique ? "true" : "false");
    if (l_eKind == CVerdict::EKind::Taken)
        krobj_put(*l_spBody, "reason", l_sReason);
    return a_oReply.SendReply(vxS_OK, l_spReply, true, {});
}

} // namespace

CKrmValidateNameUniqueness::CKrmValidateNameUniqueness()
{
    VX_TRACE(kTopic, 3, "CKrmValidateNameUniqueness::CKrmValidateNameUniqueness-->c'tor");
}

CKrmValidateNameUniqueness::~CKrmValidateNameUniqueness()
{
    VX_TRACE(kTopic, 3, "CKrmValidateNameUniqueness::CKrmValidateNameUniqueness-->d'tor");
}

vxStatus CKrmValidateNameUniqueness::Init(IKrmAddonSiteSP a_spSite)
{
    constexpr auto kInit = "CKrmValidateNameUniqueness::Init";
    VX_TRACE(kTopic, 3, "%s--> Enter", kInit);
    const vxStatus l_iStatus = a_spSite->GetEnvironment(m_pEnvironment);
    if (vxFailed(l_iStatus))
        VX_TRACE(kTopic, 0, "%s --> Cannot extract environment", kInit);
    else
        VX_TRACE(kTopic, 3, "%s --> CKrmValidateNameUniqueness initialized successfully ", kInit);
    return l_iStatus;
}

vxStatus CKrmValidateNameUniqueness::HandleRequest(const CkrsetSP& a_spClientSet, const CkrsetSP& a_spCommandSet)
{
    VX_TRACE(kTopic, 3, "%s--> Enter", kName);
    auto l_oAnswer = answerCommand(a_spClientSet, a_spCommandSet);
    IAppSendReplySP l_spReply;
    VX_RETURN_IF_FAILED(GetSendReplyObj(l_spReply));
    auto* const l_pQuestion = std::get_if<CWebQuestion>(&l_oAnswer);
    if (!l_pQuestion)
        return sendVerdict(*l_spReply, std::get<CVerdict>(l_oAnswer));

    // The service may take its time; the daemon serves the other clients meanwhile.
    l_spReply->Defer();
    const auto l_spService = l_pQuestion->service;
    const auto l_sName = l_pQuestion->name;
    const auto l_sUid = l_pQuestion->uid;
    l_spService->verifyNetObjNameUnique(
        l_sName, l_sUid, [l_oQuestion = std::move(*l_pQuestion), l_spReply](vxStatus a_iStatus, bool a_bUnique) {
            sendVerdict(*l_spReply, judgeWebAnswer(l_oQuestion, a_iStatus, a_bUnique));
        });
    return vxS_OK;
}
