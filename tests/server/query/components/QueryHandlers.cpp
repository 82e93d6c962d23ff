// Query handlers that stand in for those from outside the server.

#include "CZelBaseReqHandler.h"
#include "CZelQueryFieldsAccumulator.h"
#include "CZelQueryHandlerBase.h"
#include "base/Module.h"

namespace
{

/// Gives one framework object, named after the handler, whose comment tells what the handler was given.
template <const char* kClassId, const char* kName>
class CObjectsHandler : public CZelQueryHandlerBase
{
public:
    static constexpr tag_vxGUID CLSID = vxGuid(kClassId);

    EResultKind getResultKind() const override { return EResultKind::Objects; }

    vxStatus fetchObjects(const CZelQueryRun& run, const vxzel::CZelString& className,
                          std::vector<vxzel::IZelObjectSP>& objects, IZelLiveQueryNotifMsgSender*,
                          CZelFailure&) override
    {
        std::string given = m_bPaged ? vxFormat("from %u", m_uOffset) : "all";
        for (const auto& [name, value] : run.variables)
            given += "; " + name + ": " + value;
        objects.push_back(run.execution.createZelObject(className));
        objects.back()->setName(kName);
        objects.back()->setFieldValue("comments", given);
        return vxS_OK;
    }
};

constexpr char kServices[] = "services";
constexpr char kCached[] = "cached";
constexpr char kWeb[] = "web";

/// Answers the request itself, on the next turn of the event loop.
class CLateHandler : public CZelQueryHandlerBase
{
public:
    static constexpr tag_vxGUID CLSID = vxGuid(g_szEXTERNAL_QUERY_HANDLER);

    EResultKind getResultKind() const override { return EResultKind::Objects; }
    bool isAsync() const override { return true; }

    vxStatus fetchObjects(const CZelQueryRun&, const vxzel::CZelString&, std::vector<vxzel::IZelObjectSP>&,
                          IZelLiveQueryNotifMsgSender*, CZelFailure&) override
    {
        T_env* loop = nullptr;
        m_spFramework->getEnvironment(loop);
        T_event_sched_e(loop, 0, [request = CZelBaseReqHandlerSP(m_oCaller.requestHandler)] {
            request->sendZelResult(CZelResultReply{.messageType = "late"});
        });
        return vxS_OK;
    }
};

/// The objects of the table that the variable "table" names, last name first, with "spare" hidden. Each has the schema
/// attributes of the field that the variable "describe" names as an administrative value. With the variable "cut_off"
/// it ends the request, so that the rows cannot be sent.
class CRowsHandler : public CZelQueryHandlerBase
{
public:
    static constexpr tag_vxGUID CLSID = vxGuid("{A0000000-A000-A000-A000-A00000000001}");

    vxStatus initTablesNames(const IZelQueryDefinitionSP& definition, vxzelserver::IZelQueryExecution&,
                             CZelFailure&) override
    {
        definition->setTablesNames({"hosts", "rulebases"});
        return vxS_OK;
    }

    vxStatus runQuery(const CZelQueryRun& run, novix::CQueryResult& result, CZelFailure& failure) override
    {
        if (run.variables.empty())
        {
            failure = {static_cast<ResultCode>(4242), "No table"};
            return vxE_INVALIDARG;
        }

        if (run.variables.back().name == "cut_off")
            m_oCaller.requestHandler->SendReplySet(vxE_FAIL, krobj_new(), true);

        auto rows = getTransaction().Query({.selections = {{.table = run.variables[0].value, .sortPaths = {"name"}}},
                                            .directions = {novix::ESortDirection::Descending}});
        for (novix::CObj row; !rows.IsDone(); result.Add(row))
        {
            rows.GetNext(row);
            if (row.GetName() == "spare")
                row.GetNoviObject().setVisibilityState(0);
            if (run.variables.back().name == "describe")
                describe(row, run.variables.back().value);
        }
        return vxS_OK;
    }

    bool complyWithQuery(const IZelQueryDefinitionSP&, vxzelserver::IZelQueryExecution&, const std::string&,
                         const CkrsetSP&) override
    {
        return true;
    }

private:
    static void describe(novix::CObj& row, const std::string& path)
    {
        CZelFlatObjectFieldProps attributes;
        CZelFieldAccumulator::getNovixFieldProps(row, path, attributes);
        row.SetAdminInfoValue("attributes", attributes.toString());
    }
};

/// The example of docs/components.md. It names no tables.
class CSitelessHosts : public CZelQueryHandlerBase
{
public:
    static constexpr tag_vxGUID CLSID = vxGuid("{A0000000-A000-A000-A000-A00000000002}");

    vxStatus runQuery(const CZelQueryRun&, novix::CQueryResult& result, CZelFailure&) override
    {
        auto hosts = getTransaction().Query({.selections = {{.table = "hosts"}}});
        for (novix::CObj host; !hosts.IsDone();)
        {
            hosts.GetNext(host);
            if (!host.HasField("site"))
                result.Add(host);
        }
        return vxS_OK;
    }
};

vxatlCComModule g_module{vxObjectEntry<CObjectsHandler<g_szHXM_QUERY_HANDLER, kServices>>(),
                         vxObjectEntry<CObjectsHandler<g_szCACHED_WEB_QUERY_HANDLER, kCached>>(),
                         vxObjectEntry<CObjectsHandler<g_szWEB_QUERY_HANDLER, kWeb>>(),
                         vxObjectEntry<CLateHandler>(),
                         vxObjectEntry<CRowsHandler>(),
                         vxObjectEntry<CSitelessHosts>()};

} // namespace

VX_EXPORT_MODULE(g_module)
