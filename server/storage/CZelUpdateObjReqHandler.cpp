#include "CZelUpdateObjReqHandler.h"

#include "IZelObjectStorageManager.h"
#include "IZelRulebaseStorageManager.h"
#include "StorageCommands.h"
#include "framework/RecordSets.h"

namespace
{

constexpr char kUnlock[] = "unlock";

CZelFailure badEntry(ResultCode a_eCode, const char* a_szTrace, const vxzel::CZelString& a_sWhy = {})
{
    ZEL_TRACE(1, a_szTrace, "CZelUpdateObjReqHandler::HandleRequest");
    return {.code = a_eCode, .debugText = a_sWhy};
}

} // namespace

vxStatus CZelUpdateObjReqHandler::innerHandleRequest(CkrsetSP a_spRequest)
{
    ZEL_TRACE(3, "CZelUpdateObjReqHandler::innerHandleRequest-->Enter");
    const CCommandBody l_oBody(a_spRequest);
    const auto l_spInput = readValidationInput(l_oBody);

    if (const auto l_spEntries = l_oBody.set("all_objects"))
    {
        // A text has no entries, and to store none of them would pass for success.
        if (l_spEntries->isText() && !l_spEntries->name().empty())
            return sendFailure(badEntry(ResultCode::MissingObjectType, g_szTRACE_NO_OBJECT_TYPE));
        for (const auto& l_oEntry : l_spEntries->members())
            if (auto l_oFailure = _storeEntry(CCommandBody::over(l_oEntry.value), l_spInput))
                return sendFailure(std::move(*l_oFailure));
    }
    return commitAndSendSuccess();
}

std::optional<CZelFailure> CZelUpdateObjReqHandler::_storeEntry(const CCommandBody& a_oEntry,
                                                                const vxzel::CZelValidationInputParametersSP& a_spInput)
{
    const auto& l_sClassName = a_oEntry.text(g_szOBJECT_TYPE);
    if (l_sClassName.empty())
        return badEntry(ResultCode::MissingObjectType, g_szTRACE_NO_OBJECT_TYPE);
    const auto l_iUnlock = a_oEntry.hasText(kUnlock) ? a_oEntry.leadingDigit(kUnlock) : 1;
    if (!l_iUnlock)
        return badEntry(ResultCode::IllegalLockValue, "%s --> Illegal value for Unlock property");
    const auto l_spObjectSet = a_oEntry.set(g_szOBJECT);
    if (!l_spObjectSet)
        return badEntry(ResultCode::MissingObject, g_szTRACE_NO_OBJECT);

    const auto l_eAfter = l_iUnlock == 1 ? EZelAfterUpdate::Unlock : EZelAfterUpdate::KeepLock;
    vxzel::CZelString l_sXml;
    vxzel::CZelString l_sWhy;
    vxzel::IZelResultContainerSP l_spResults;
    try
    {
        // The object's own class decides, for the entry may name only a base of it.
        auto l_spObject = m_spZelClient->createObjectFromSet(*l_spObjectSet, l_sClassName);
        if (!l_spObject->getClassInfo()->isDerivedFrom(vxzelserver::g_szRULEBASE_ENTITY_CLASS))
            m_spObjectStorageManager->updateObject(std::move(l_spObject), a_spInput, l_spResults, l_eAfter);
        else if (vxzel::set2xml(*l_spObjectSet, l_sXml, l_sWhy))
            m_spRulebaseStorageManager->updateRulebaseEntity(l_sClassName, l_sXml);
        else
            return badEntry(ResultCode::SetToXmlFailed, g_szTRACE_NO_XML, l_sWhy);
        return std::nullopt;
    }
    catch (const vxzel::CZelException& l_oException)
    {
        // That XML cannot carry the object comes before any other complaint, but is too dear to find out beforehand.
        if (!vxzel::set2xml(*l_spObjectSet, l_sXml, l_sWhy))
            return badEntry(ResultCode::SetToXmlFailed, g_szTRACE_NO_XML, l_sWhy);
        return CZelFailure{static_cast<ResultCode>(l_oException.getErrorCode()), l_oException.getErrorCodeAsString(),
                           l_oException.getDetails(), l_oException.getFullDataAsString()};
    }
}
