/*
 * Builds a module of three components with predictable behaviour: a query handler for hosts, and
 * two command handlers that write what they find into the host they received and reply with it.
 * The query handler reads hosts through the transaction and applies one selection rule both when
 * it runs a query and when it tests a single host. The command handlers keep the framework passed
 * to init and use it in handle, so init has to run first.
 */
#include "../Holdings.h"
#include "CZelQueryDefinition.h"
#include "CZelQueryHandlerBase.h"
#include "CZelServerNotificationManager.h"
#include "IZelCommandHandler.h"
#include "IZelQueryManager.h"
#include "IZelTransactionManager.h"
#include "base/Module.h"

namespace
{

/// Selects the hosts of the site in its variable, or all without one, and fails to test a host whose site is "faulty".
class CFaultyComplianceHandler : public CZelQueryHandlerBase
{
public:
    static constexpr tag_vxGUID CLSID = vxGuid("{A0000000-A000-A000-A000-A000000000F1}");

    vxStatus initTablesNames(const IZelQueryDefinitionSP& definition, vxzelserver::IZelQueryExecution&,
                             CZelFailure&) override
    {
        definition->setTablesNames({"hosts"});
        return vxS_OK;
    }

    vxStatus runQuery(const CZelQueryRun& run, novix::CQueryResult& result, CZelFailure&) override
    {
        auto hosts = getTransaction().Query({.selections = {{.table = "hosts"}}});
        // The cursor is tested before each GetNext, so an empty table gives an empty result.
        // Filtering happens here because the selection names only the table.
        for (novix::CObj host; !hosts.IsDone();)
        {
            hosts.GetNext(host);
            if (isSelected(host, run.variables))
                result.Add(host);
        }
        return vxS_OK;
    }

    // Loads the host by its uid and applies the same rule as runQuery, but takes the variables
    // from the definition instead of from the run.
    bool complyWithQuery(const IZelQueryDefinitionSP& definition, vxzelserver::IZelQueryExecution&,
                         const std::string& uid, const CkrsetSP&) override
    {
        novix::CObj host;
        getTransaction().GetByUid(host, uid);
        // This check comes before the selection, so a host of site "faulty" throws even when the
        // variables would not have selected it.
        if (host.GetField("site").ToString() == "faulty")
            throw novix::CNovixException(novix::NOVI_E_STORAGE, "the test failed");
        return isSelected(host, definition->getInputVariables());
    }

private:
    // Only the first variable counts, and its name is ignored: with a first value of "x", hosts
    // whose site is "x" are selected, whatever other variables follow.
    static bool isSelected(const novix::CObj& host, const std::vector<vxzel::tVariable>& variables)
    {
        return variables.empty() || host.GetField("site").ToString() == variables.front().value;
    }
};

/// Answers the host with "comments" saying whether it belongs to every host, asked with or, when its comments say
/// "alone", without the request's default transaction.
class CComplianceProbe : public vxatlCComCoClass<IZelCommandHandler>
{
public:
    static constexpr tag_vxGUID CLSID = vxGuid("{A0000000-A000-A000-A000-A000000000F2}");

    void init(IZelFrameworkSP framework) override { m_framework = std::move(framework); }

    void handle(vxzel::IZelObjectSP host, vxzel::IZelReplySP reply) override
    {
        // The transaction has to be dropped before the query manager is asked, or the test would
        // still run with it.
        if (host->getFieldValue("comments").getAsString() == "alone")
            m_framework->get(&IZelFramework::getTransactionManager)->dropTransaction();
        const auto allHosts = vxMake<CZelQueryDefinition>();
        allHosts->setTableName("hosts");
        std::string outcome;
        try
        {
            const auto queries = m_framework->get(&IZelFramework::getQueryManager);
            outcome = queries->complyWithQuery(allHosts, host->getUid(), nullptr, nullptr) ? "complies" : "does not";
        }
        catch (const vxzel::CZelException& failure)
        {
            // The failure's text becomes the answer, so the reply below is sent either way. Other
            // exception types pass through.
            outcome = failure.getUserMessage();
        }
        // The answer overwrites the field that chose the mode, so "comments" has to be read before
        // this.
        host->setFieldValue("comments", outcome);
        reply->sendReply(host, true);
    }

private:
    IZelFrameworkSP m_framework;
};

/// Answers the host with "comments" saying what each live notification manager holds, or where its tables disagree.
class CHoldingsProbe : public vxatlCComCoClass<IZelCommandHandler>
{
public:
    static constexpr tag_vxGUID CLSID = vxGuid("{A0000000-A000-A000-A000-A000000000F3}");

    void init(IZelFrameworkSP framework) override { m_framework = std::move(framework); }

    void handle(vxzel::IZelObjectSP host, vxzel::IZelReplySP reply) override
    {
        const auto server = m_framework->get(&IZelFramework::getNotificationManager);
        std::vector<std::string> managers;
        for (const auto& entry :
             dynamic_cast<const CZelServerNotificationManager&>(*server).getDBNotificationManagers())
        {
            const auto& manager = dynamic_cast<const CZelDBNotificationManager&>(*entry.second);
            // A manager that fails here gets the exception's text as its entry, and the loop goes
            // on to the next. The casts stand outside the try, so a manager of another type would
            // end the whole answer with std::bad_cast.
            try
            {
                managers.push_back(describe(manager.isPrivate(), !manager.hasLiveEntities(), manager.getHoldings()));
            }
            catch (const vxzel::CZelException& inconsistency)
            {
                managers.push_back(inconsistency.getFullDataAsString() + "\n");
            }
        }
        host->setFieldValue("comments", describe(managers));
        reply->sendReply(host, true);
    }

private:
    IZelFrameworkSP m_framework;
};

vxatlCComModule g_module{vxObjectEntry<CFaultyComplianceHandler>(), vxObjectEntry<CComplianceProbe>("test.comply"),
                         vxObjectEntry<CHoldingsProbe>("test.holdings")};

} // namespace

VX_EXPORT_MODULE(g_module)
