#include "IZelCommandHandler.h"
#include "IZelTransactionManager.h"
#include "base/Module.h"
#include "framework/Client.h"
#include "framework/Conversion.h"

namespace
{

/// The reply of the request that last asked to be kept open.
vxzel::IZelReplySP g_kept;

/// Takes a host, and behaves as the host's comments say.
class CProbe : public vxatlCComCoClass<IZelCommandHandler>
{
public:
    static constexpr tag_vxGUID CLSID = vxGuid("{0F6A2C54-31D7-4B8E-A1C3-5E9D7B204A61}");

    void init(IZelFrameworkSP framework) override { m_framework = std::move(framework); }

    void handle(vxzel::IZelObjectSP host, vxzel::IZelReplySP reply) override
    {
        const std::string behaviour = host ? host->getFieldValue("comments").getAsString() : "";
        if (behaviour.starts_with("throw"))
        {
            store(*host);
            fail(behaviour, *reply);
        }
        else if (behaviour == "echo twice")
        {
            reply->sendReply(host, true);
            reply->sendReply(host, true);
        }
        else if (behaviour == "mark")
            reply->markReplied(nullptr, true);
        else if (behaviour == "keep")
            keep(*host, reply);
        else if (behaviour == "end kept and commit")
        {
            store(*host);
            std::exchange(g_kept, nullptr)->sendReply(nullptr, true);
            transactions()->commitTransaction();
        }
        else if (behaviour == "flood kept")
        {
            for (int i = 0; i < host->getFieldValue("rank").getAsInt32(); ++i)
                g_kept->sendReply(host, false);
        }
        else if (behaviour == "forget kept")
            g_kept = nullptr;
    }

private:
    vxzelserver::IZelTransactionManagerSP transactions() const
    {
        return m_framework->get(&IZelFramework::getTransactionManager);
    }

    void store(const vxzel::IZelObject& host) const
    {
        const auto transaction = transactions()->getTransaction();
        transaction->updateObject(vxzel::Vxzel2Novix(transaction->getNovixTransaction(), host));
    }

    void fail(const std::string& behaviour, vxzel::IZelReply& reply) const
    {
        if (behaviour == "throw framework")
            throw vxzel::CZelException(vxzel::EZelExceptionCode::IllegalState, "the probe's own");
        if (behaviour == "throw database")
            throw novix::CNovixException(novix::NOVI_E_INVALID, "the probe's own");
        if (behaviour == "throw pointer")
            reply.sendReply(m_framework->get(&IZelFramework::getZelClient)->createObject("host_group"), true);
        throw 42;
    }

    /// Leaves work uncommitted and the request open, and reports on the next turn whether a transaction is left over.
    void keep(const vxzel::IZelObject& host, const vxzel::IZelReplySP& reply) const
    {
        store(host);
        g_kept = reply;
        reply->sendReply(nullptr, false);

        T_env* loop = nullptr;
        m_framework->getEnvironment(loop);
        T_event_sched_e(loop, 0, [reply, report = host.copy(), transactions = transactions()] {
            report->setName(transactions->hasTransaction() ? "transaction left over" : "no transaction");
            reply->sendReply(report, false);
        });
    }

    IZelFrameworkSP m_framework;
};

vxatlCComModule g_module{vxObjectEntry<CProbe>("test.probe")};

} // namespace

VX_EXPORT_MODULE(g_module)
