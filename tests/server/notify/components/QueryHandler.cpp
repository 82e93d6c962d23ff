#include "CZelQueryHandlerBase.h"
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
        for (novix::CObj host; !hosts.IsDone();)
        {
            hosts.GetNext(host);
            if (isSelected(host, run.variables))
                result.Add(host);
        }
        return vxS_OK;
    }

    bool complyWithQuery(const IZelQueryDefinitionSP& definition, vxzelserver::IZelQueryExecution&,
                         const std::string& uid, const CkrsetSP&) override
    {
        novix::CObj host;
        getTransaction().GetByUid(host, uid);
        if (host.GetField("site").ToString() == "faulty")
            throw novix::CNovixException(novix::NOVI_E_STORAGE, "the test failed");
        return isSelected(host, definition->getInputVariables());
    }

private:
    static bool isSelected(const novix::CObj& host, const std::vector<vxzel::tVariable>& variables)
    {
        return variables.empty() || host.GetField("site").ToString() == variables.front().value;
    }
};

vxatlCComModule g_module{vxObjectEntry<CFaultyComplianceHandler>()};

} // namespace

VX_EXPORT_MODULE(g_module)
