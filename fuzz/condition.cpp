// Feeds any bytes to the database as a condition in both forms. Where one is accepted, the query, the count and the
// test of each object must agree, and the negation must select the other rows. Without a pattern, both forms agree.

#include "db/DatabaseServer.h"
#include "db/Transaction.h"
#include "support/TempFolder.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

using namespace novix;
using namespace std::string_literals;

namespace
{

// uidOf appends the number as the last digit of a UID, so there can be at most ten hosts.
constexpr int kHosts = 6;

// "host" and "odd" share the table "hosts" but declare "rank" and "active" with different types,
// so one condition meets both types in a column. A location can hold another location, which
// allows paths of any depth.
std::vector<CClassDefinition> classesOf(const std::string&)
{
    using Type = EFieldValueType;
    const CFieldDefinition site{"site"};
    const CFieldDefinition location{.name = "location", .type = Type::Object, .className = "location"};
    const CFieldDefinition peers{"peers", Type::Reference, true};
    return {{"host", "", "hosts", false, {site, location, peers, {"rank", Type::Int32}, {"active", Type::Bool}}},
            {"odd", "", "hosts", false, {site, location, peers, {"rank"}, {"active", Type::UInt64}}},
            {"location", "", "", false, {{"room"}, location}}};
}

std::string uidOf(int host)
{
    return "{00000000-0000-0000-0000-00000000000" + std::to_string(host) + "}";
}

/// Half of the hosts are saved, and the others lie in the draft.
class Hosts
{
public:
    Hosts()
    {
        m_server.CreateIfMissing(g_szDEFAULT_DATABASE);
        const auto database = m_server.Open(g_szDEFAULT_DATABASE);
        const auto clientSet = m_server.Connect({});
        CNovixServerAdapterSP adapter;
        CNovixServerAdapter::Create(adapter, *database, clientSet);
        m_transaction.Init(adapter.get());

        CTavTableMgrSP tables;
        database->GetPrivateTableManager(tables);
        std::string reason;
        for (int host = 0; host < kHosts; ++host)
        {
            put(host);
            // Hosts 0, 1 and 2 are each saved right after they are put; 3, 4 and 5 come after the
            // last save and stay in the draft.
            if (host < kHosts / 2)
                tables->SaveSession(clientSet, reason);
        }
    }

    /// The UIDs of the rows, sorted; nothing for a condition that is refused.
    std::optional<std::vector<std::string>> select(const std::string& condition, EConditionForm form)
    {
        CQueryResult rows;
        try
        {
            rows = m_transaction.Query({{{"hosts", condition, form}}});
        }
        catch (const CNovixException& exception)
        {
            // Only these two codes mean that the condition was refused. Anything else goes on to
            // the fuzzer as a failure.
            if (exception.GetCode() != NOVI_E_BAD_CONDITION && exception.GetCode() != NOVI_E_INVALID)
                throw;
            return std::nullopt;
        }

        std::vector<std::string> uids;
        // The body fetches a row before the loop's last clause reads its UID, so an empty result
        // adds nothing.
        for (CObj row; !rows.IsDone(); uids.push_back(row.GetObjectUid()))
            rows.GetNext(row);
        return uids;
    }

    /// What select gives.
    std::optional<std::vector<std::string>> check(const std::string& condition, EConditionForm form)
    {
        const auto selected = select(condition, form);
        if (!selected)
            return selected;

        std::vector<std::string> complying;
        std::vector<std::string> others;
        // Going by number puts both lists in ascending order of UID, the order in which they are
        // compared with the selected rows.
        for (int host = 0; host < kHosts; ++host)
            (m_transaction.ComplyWithQuery(uidOf(host), condition, form) == vxS_OK ? complying : others)
                .push_back(uidOf(host));

        CObj count;
        // The last member asks for the count, which comes as a single object instead of the rows.
        m_transaction.Query({{{"hosts", condition, form, {}, true}}}).GetNext(count);
        // If hosts 0 and 2 comply, the query must give just these in this order, the count must be
        // 2, and the negation must give 1, 3, 4 and 5. The parentheses make NOT cover a whole "a
        // OR b". A negation that is refused passes, since value_or then compares the others with
        // themselves.
        if (*selected != complying || count.GetField(g_szCOUNT_FIELD).As<std::uint64_t>() != complying.size() ||
            select("NOT (" + condition + ")", form).value_or(others) != others)
            std::abort();
        return selected;
    }

private:
    void put(int number)
    {
        // Neighbours hold equal ranks in different types: host 2 has the number 2 and host 3 the
        // text "2".
        const bool isOdd = number % 2 != 0;
        CObj host = m_transaction.NewObject(isOdd ? "odd" : "host");
        CObj location = host.NewOwnedObject("location");
        // The room's length is the host's number, so host 0 has an empty one and host 3 has "aaa".
        location.SetField("room", std::string(number, 'a'));
        host.SetObjectUid(uidOf(number));
        host.SetName("h" + std::to_string(number));
        host.SetField("location", location);
        // Hosts 4 and 5 hold a percent sign and a backslash, so that characters special to
        // patterns also occur in the data.
        host.SetField("site", number < 4 ? "a"s : "%\\"s);
        host.SetField("rank", isOdd ? CFieldValue(std::to_string(number - 1)) : CFieldValue(number));
        host.SetField("active", isOdd ? CFieldValue(std::uint64_t{1}) : CFieldValue(number > 0));
        // Host 0 refers to itself twice, which covers duplicates in a list; the others refer to
        // host 0 and to themselves.
        host.SetField("peers", CCont{CRef{.uid = uidOf(0)}, CRef{.uid = uidOf(number)}});

        m_transaction.start();
        m_transaction.updateObject(host);
        m_transaction.Commit();
    }

    // The transaction works on the server and the server on the folder, so they are declared in
    // this order and destroyed in reverse.
    TempFolder m_folder;
    CDatabaseServer m_server{{m_folder.path(), classesOf}};
    CRealTransaction m_transaction;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    // The checks only query, so the hosts are built once and serve all inputs.
    static Hosts hosts;
    const std::string condition(data, data + size);
    const auto inFirstForm = hosts.check(condition, EConditionForm::TableQuery);
    const auto inSecondForm = hosts.check(condition, EConditionForm::PostProcessing);

    // The forms differ only in their patterns, which need a percent sign or an ESCAPE clause.
    std::string lowerCase = condition;
    // The parameter is unsigned because tolower is undefined for negative values, which bytes
    // above 127 can have as plain char.
    std::ranges::transform(lowerCase, lowerCase.begin(), [](unsigned char c) { return std::tolower(c); });
    // Comparing the optionals also compares refusals: a condition that one form refuses and the
    // other accepts with no rows is a difference.
    if (lowerCase.find('%') == lowerCase.npos && lowerCase.find("escape") == lowerCase.npos &&
        inFirstForm != inSecondForm)
        std::abort();
    return 0;
}
