#include "CZelObjectStorageManager.h"
#include "CZelVirtualObjectLockerFacade.h"
#include "CZelWhereUsedReqHandler.h"
#include "IZelCommandHandler.h"
#include "IZelOSMObjectHandler.h"
#include "IZelSessionsChannelsManager.h"
#include "IZelTransactionManager.h"
#include "base/Module.h"
#include "base/Text.h"
#include "db/Database.h"
#include "framework/Sessions.h"

/// Records an object to be validated before its session is saved, which no operation of the server does.
struct CZelSessionsTestPeer
{
    static void record(IZelObjectStorageManager& storage, const CkrsetSP& clientSet, const std::string& uid)
    {
        const auto& entries = static_cast<CZelObjectStorageManager&>(storage).m_moSessValidationEntries;
        entries.at(vxzelutils::getClientSetSessionId(clientSet))->m_moObjects[uid] = vxMake<CZelVirtualObjectInfo>();
    }
};

namespace
{

/// A bundle's parts are its dependents. One named "mute" cannot be deleted, and does not say why.
class BundleHandler : public vxatlCComCoClass<IZelOSMObjectHandler>
{
public:
    static constexpr tag_vxGUID CLSID = vxGuid("{0B5D1E00-0000-4000-8000-000000000001}");

    vxStatus init(const IZelFrameworkSP& framework) override
    {
        VX_RETURN_IF_FAILED(vxCreateInstance(CLSID_ZelDefaultObjectHandler, m_plain));
        return m_plain->init(framework);
    }

    vxStatus getObject(const novix::CObj& stored, const CZelVirtualObjectInfoSP& info, vxzel::IZelObjectSP& object,
                       CZelFailure& failure) override
    {
        if (stored.HasField("parts"))
            for (const auto& part : stored.GetField("parts").As<novix::CCont>())
                info->addDependent(part.ToString());
        return m_plain->getObject(stored, info, object, failure);
    }

    vxStatus updateObject(vxzel::IZelObjectSP& object, CZelFailure& failure) override
    {
        return m_plain->updateObject(object, failure);
    }

    vxStatus deleteObject(const novix::CObj& stored, CZelFailure& failure) override
    {
        return stored.GetName() == "mute" ? vxE_FAIL : m_plain->deleteObject(stored, failure);
    }

private:
    IZelOSMObjectHandlerSP m_plain;
};

/// Answers with the "rank" of the object.
struct RankTrigger : vxatlCComObjectRootEx<vxzelserver::IZelOSMPreObjectUpdateTriggerHandler>
{
    vxzelserver::EZelTriggerResult handlePreUpdate(const vxzel::IZelObjectSP& object) override
    {
        return static_cast<vxzelserver::EZelTriggerResult>(object->getFieldValue("rank").getAsInt32());
    }
};

/// A daemon that permits only so many disconnections, and then fails to make any.
struct StubbornDaemon : vxatlCComObjectRootEx<IZelSessionsChannelsManager>
{
    int permissions = 0;
    int attempts = 0;

    vxStatus checkDisconnectPermission(const CkrsetSP&, unsigned, _PlexaSession*, std::string&) override
    {
        return permissions-- > 0 ? vxS_OK : vxE_FAIL;
    }

    vxStatus disconnectSession(_PlexaSession*, const CkrsetSP&, std::string&) override
    {
        ++attempts;
        return vxE_FAIL;
    }

    IZelLiveObjectNotifMsgSenderSP getLiveObjectNotifChannel(const CkrsetSP&) override { return {}; }
    IZelLiveObjectNotifMsgSenderSP findLiveObjectNotifChannel(const CkrsetSP&) override { return {}; }
    vxStatus getEnvironment(T_env*&) override { return vxE_NOTIMPL; }
    vxStatus getZelClient(vxzel::IZelClientSP&) override { return vxE_NOTIMPL; }
    void setLiveObjectNotifChannel(const CkrsetSP&, const IZelLiveObjectNotifMsgSenderSP&) override {}
};

/// A plug-in command that calls what only components can. It runs the "operation" of its argument on the "target",
/// and sends the argument back with the outcome in "text".
class Probe : public vxatlCComCoClass<IZelCommandHandler>
{
public:
    static constexpr tag_vxGUID CLSID = vxGuid("{0B5D1E00-0000-4000-8000-000000000002}");

    void init(IZelFrameworkSP framework) override
    {
        framework->getObjectStorageManager(m_storage);
        framework->getTransactionManager(m_transactions);
    }

    void handle(vxzel::IZelObjectSP probe, vxzel::IZelReplySP reply) override
    {
        const auto field = [&](const char* name) { return probe->getFieldValue(name).getAsString(); };
        probe->setFieldValue("text", run(field("operation"), field("target"), field("text")));
        m_transactions->commitTransaction();
        reply->sendReply(probe, true);
    }

private:
    std::string run(const std::string& operation, const std::string& target, const std::string& text)
    {
        if (operation == "trigger")
            m_storage->registerTriggerHandler(vxMake<RankTrigger>(), target);
        else if (operation == "fetch")
            return fetch(target, static_cast<EZelLockMode>(std::stoi(text)));
        else if (operation == "update")
            return outcome(m_storage->updateObject(target, text, EZelAfterUpdate::Unlock, m_failure));
        else if (operation == "validated_update")
            return validatedUpdate(target, text);
        else if (operation == "record")
            CZelSessionsTestPeer::record(*m_storage, clientSet(), target);
        else if (operation == "steps")
            return steps(target, text);
        else if (operation == "where_used")
            return vxJoin(CZelWhereUsedReqHandler::whereUsed(target, "demo", clientSet(), true), " ");
        else if (operation == "kick")
            return kick(target, std::stoi(text));
        return {};
    }

    std::string fetch(const std::string& uid, EZelLockMode mode)
    {
        CZelFetchedObject fetched;
        const vxStatus status = m_storage->getObjectByUid(uid, {.lockMode = mode}, fetched, m_failure);
        return outcome(status) + (fetched.locked ? ", locked" : "");
    }

    std::string validatedUpdate(const std::string& className, const std::string& xml)
    {
        const auto input = vxzel::vxzelCreateValidationInputParameters();
        vxzel::IZelResultContainerSP results;
        return m_storage->updateObject(className, xml, input, results, EZelAfterUpdate::Unlock)->getName();
    }

    /// One step of a locker for each letter, a capital for the roll-back; a "!" for each that completes a run.
    std::string steps(const std::string& uid, std::string letters)
    {
        using Locker = CZelVirtualObjectLockerFacade;
        const std::map<char, bool (Locker::*)(novix::CTransaction&)> operations{
            {'l', &Locker::lock}, {'L', &Locker::lockRollBack}, {'u', &Locker::unlock}, {'U', &Locker::unlockRollBack}};
        const auto info = vxMake<CZelVirtualObjectInfo>();
        m_storage->getObjByUid(uid, {}, info);
        Locker locker(info);
        for (char& letter : letters)
            letter =
                (locker.*operations.at(letter))(m_transactions->getTransaction()->getNovixTransaction()) ? '!' : '.';
        return letters;
    }

    std::string kick(const std::string& uid, int permissions)
    {
        CNovixServerAdapterSP adapter;
        novix::CTransaction transaction;
        CZelBaseReqHandler::createNovixTransaction(clientSet(), "demo", adapter, transaction);
        StubbornDaemon daemon;
        daemon.permissions = permissions;
        const vxStatus status = m_storage->kickObjectLockers(uid, adapter, "", clientSet(), daemon, m_failure);
        return vxFormat("%s, %d tried", outcome(status), daemon.attempts);
    }

    std::string outcome(vxStatus status) const
    {
        return vxFormat("%s %u", vxFailed(status) ? "failed" : "done", m_failure.code);
    }

    CkrsetSP clientSet() const { return m_transactions->getTransaction()->getClientSet(); }

    IZelObjectStorageManagerSP m_storage;
    vxzelserver::IZelTransactionManagerSP m_transactions;
    CZelFailure m_failure;
};

vxatlCComModule g_module{vxObjectEntry<BundleHandler>(), vxObjectEntry<Probe>("test.probe")};

} // namespace

VX_EXPORT_MODULE(g_module)
