#include "CZelQueryHandlerBase.h"
#include "base/Module.h"

namespace
{

/// Selects every host, and fails to test one whose site is "faulty".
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

    vxStatus runQuery(const CZelQueryRun&, novix::CQueryResult& result, CZelFailure&) override
    {
        result = getTransaction().Query({.selections = {{.table = "hosts"}}});
        return vxS_OK;
    }

    bool complyWithQuery(const IZelQueryDefinitionSP&, vxzelserver::IZelQueryExecution&, const std::string& uid,
                         const CkrsetSP&) override
    {
        novix::CObj host;
        getTransaction().GetByUid(host, uid);
        if (host.GetField("site").ToString() == "faulty")
            throw novix::CNovixException(novix::NOVI_E_STORAGE, "the test failed");
        return true;
    }
};

vxatlCComModule g_module{vxObjectEntry<CFaultyComplianceHandler>()};

} // namespace

VX_EXPORT_MODULE(g_module)
