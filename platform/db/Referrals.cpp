#include "db/Database.h"

#include "base/MemberNames.h"
#include "db/engine/Failure.h"
#include "db/engine/Fields.h"
#include "db/engine/Store.h"

#include <algorithm>

using namespace novix;
using namespace novix::engine;

namespace
{

constexpr char kStrongReferral[] = "reference";

std::vector<CObj> holdersByName(const View& view, const std::string& uid)
{
    std::vector<CObj> holders;
    for (const Id id : view.holdersOf(uid))
        holders.push_back(view.load(id));
    std::ranges::stable_sort(holders, {}, &CObj::GetName);
    return holders;
}

void addReferrals(const CObj& holder, const std::string& uid, INOVISharedResult& referrals)
{
    forEachField(holder, [&](PathKey, const CFieldDefinition& field, Items items) {
        const auto isTarget = [&](const CFieldValue& item) { return item.As<CRef>().uid == uid; };
        if (field.type != EFieldValueType::Reference || std::ranges::none_of(items, isTarget))
            return;

        auto record = CObj::NewRow();
        record.SetField(g_szNOVI_REFERRAL_OBJECT, CRef{holder.GetTableName(), holder.GetName(), holder.GetObjectUid()});
        record.SetField(g_szNOVI_REFERRAL_TYPE,
                        std::string(field.IsStrong() ? kStrongReferral : g_szNOVI_REFERRAL_MEMBER));
        record.SetField(g_szNOVI_LAST_ELEMENT,
                        std::uint32_t{field.isContainer && std::ranges::all_of(items, isTarget)});
        referrals.emplace_back(&record.GetNoviObject());
    });
}

} // namespace

vxStatus NOVISrvObj_GetReferrals(CSrvDbMgr& database, const CkrsetSP& clientSet, const krset& referenceSet,
                                 INOVISharedResult& referrals)
{
    referrals.clear();
    return statusOf([&] {
        const auto& uid = krobj_gettext(referenceSet, g_szNOVI_REFUID);
        checkUid(uid);
        for (const auto& holder : holdersByName(database.GetStore().viewOf(findSession(clientSet).get()), uid))
            addReferrals(holder, uid, referrals);
    });
}
