#pragma once

#include "db/DatabaseServer.h"
#include "db/Transaction.h"
#include "support/TempFolder.h"

#include <gmock/gmock.h>

#include <initializer_list>

using Names = std::vector<std::string>;
using Fields = std::initializer_list<std::pair<const char*, novix::CFieldValue>>;

std::vector<CClassDefinition> sampleClasses();

/// A UID that depends on the text alone.
std::string uidOf(std::string_view text);
novix::CFieldValue refTo(std::string_view name);
Names namesOf(novix::CQueryResult result);

/// The code of the CNovixException that `work` throws, or vxS_OK.
vxStatus failureOf(const std::function<void()>& work);

/// One connection, with a transaction that is always started. Objects are known by their first names: see uidOf.
class Client
{
public:
    Client(CDatabaseServer& server, std::string user, EConnectionMode mode = EConnectionMode::Edit);
    ~Client() { disconnect(); }

    novix::CObj make(const char* className, const std::string& name, Fields fields = {}) const;
    void put(const char* className, const std::string& name, Fields fields = {});
    void remove(const std::string& name) { transaction.Delete(get(name)); }
    novix::CObj get(const std::string& name);
    Names select(const std::string& condition, const char* table = "hosts",
                 novix::EConditionForm form = novix::EConditionForm::TableQuery);

    void commit();
    void abort();
    /// Commits first.
    vxStatus save();
    void rollBack() { tables->DeleteUnsavedSession(clientSet); }
    void disconnect() { m_server.Disconnect(clientSet); }

    CSrvDbMgrSP database;
    CTavTableMgrSP tables;
    CkrsetSP clientSet;
    novix::CRealTransaction transaction;
    std::string reason;

private:
    CDatabaseServer& m_server;
};

/// Writes down what it hears, as "create web1".
class Listener
{
public:
    /// Without a client, its view is the saved state.
    explicit Listener(CSrvDbMgr& database, const Client* client = nullptr);
    ~Listener() { m_tables->GetNotifyManager()->RemoveListener(m_id); }

    Names take() { return std::exchange(m_heard, {}); }

    CkrsetSP lastChangeSet;

private:
    CTavTableMgrSP m_tables;
    std::uint32_t m_id = 0;
    Names m_heard;
};

/// Where a test puts its objects: saved, in a draft, or in a draft over saved ones.
enum class Placement
{
    Saved,
    Drafted,
    Mixed
};

std::string nameOfPlacement(const testing::TestParamInfo<Placement>& test);

class DatabaseTest : public testing::Test
{
protected:
    DatabaseTest() { restart(); }

    /// No Client may be left.
    void restart();
    std::string holderOf(const std::string& uid);

    TempFolder folder;
    std::vector<CClassDefinition> classes = sampleClasses();
    int saves = 0;
    std::optional<CDatabaseServer> server;
};
