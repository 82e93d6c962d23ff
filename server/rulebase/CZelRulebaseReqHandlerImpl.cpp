/*
 * Writes a rulebase result into a reply, with the elis and the entities as two separate lists.
 */
#include "CZelRulebaseReqHandlerImpl.h"

#include "RulebaseModel.h"
#include "framework/RecordSets.h"

namespace vxzelserver
{

// Needs a result whose rulebase is set, and adds to the caller's reply without clearing it.
void putRulebase(krset& a_oReply, const CZelRulebaseResult& a_oResult)
{
    krobj_put(a_oReply, "live_id", a_oResult.liveId);
    a_oReply.set("rulebase_obj", vxzel::zelObject2krset(*a_oResult.rulebase->getObject()));
    a_oReply.set(g_szELI, vxzel::zelVectObjContainer2krset(*a_oResult.rulebase->getEliContainer()));
    a_oReply.set(g_szDATA, vxzel::zelVectObjContainer2krset(*a_oResult.rulebase->getEntityContainer()));
}

} // namespace vxzelserver
