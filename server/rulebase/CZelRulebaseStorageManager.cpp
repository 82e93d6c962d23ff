/*
 * Fetches the framework services and provides the basic steps that the manager's other methods
 * build on: looking up objects, following references, creating entities, saving and locking. init
 * has to run before these, because they work through the services it fetches.
 */
#include "CZelRulebaseStorageManager.h"

#include "IZelObjectStorageManager.h"
#include "IZelQueryManager.h"
#include "IZelServerNotificationManager.h"
#include "IZelTransactionManager.h"
#include "RulebaseModel.h"

namespace vxzelserver
{

using vxzel::IZelObjectSP;

CZelRulebaseStorageManager::CZelRulebaseStorageManager(IZelFrameworkSP a_spFramework)
    : m_spFramework(std::move(a_spFramework))
{}

CZelRulebaseStorageManager::~CZelRulebaseStorageManager() = default;

vxStatus CZelRulebaseStorageManager::init()
{
    m_spFramework->getZelClient(m_spZelClient);
    m_spFramework->getObjectStorageManager(m_spObjectStorageManager);
    m_spFramework->getQueryManager(m_spQueryManager);
    m_spFramework->getNotificationManager(m_spNotificationManager);
    m_spFramework->getTransactionManager(m_spTransactionManager);
    return vxS_OK;
}

IZelObjectSP CZelRulebaseStorageManager::_getObjectByUid(const CZelString& a_sUid)
{
    return m_spObjectStorageManager->getObject(a_sUid).object;
}

// A reference field yields the UID of its target as text, so following it is an ordinary lookup by
// UID.
IZelObjectSP CZelRulebaseStorageManager::_getReferencedObject(const Object& a_spObject, const char* a_szField)
{
    return _getObjectByUid(textOf(a_spObject, a_szField));
}

IZelObjectSP CZelRulebaseStorageManager::_getOwnerRulebase(const Object& a_spEli)
{
    return _getReferencedObject(a_spEli, g_szOWNER);
}

// The class depends on the rulebase as well as on the type; copyChildEntity uses the same mapping
// to check its source.
IZelObjectSP CZelRulebaseStorageManager::_createEntity(const Object& a_spRulebase, EZelEntityType a_eType)
{
    return m_spZelClient->createObject(_getEntityClassName(a_spRulebase, a_eType));
}

void CZelRulebaseStorageManager::_saveObject(const Object& a_spObject, bool a_bNew)
{
    // A new object is named after its UID, with the first and last characters replaced by
    // underscores: {12AB} becomes A__12AB_. Other saves leave the name alone.
    if (a_bNew)
    {
        CZelString l_sBareUid = a_spObject->getUid();
        l_sBareUid.front() = l_sBareUid.back() = '_';
        a_spObject->setName("A_" + l_sBareUid);
    }
    m_spObjectStorageManager->updateObject(a_spObject, EZelAfterUpdate::KeepLock);
}

// Storing the object unchanged takes its lock in the way that is needed here: a command that fails gives it back, and
// no unlock opens it to others before the draft ends.
void CZelRulebaseStorageManager::_lockRulebase(const Object& a_spObject)
{
    try
    {
        _saveObject(a_spObject, false);
    }
    catch (const vxzel::CZelException& l_oException)
    {
        // A failed save is reported as a refusal that names the rulebase and passes on the
        // storage's own message.
        vxzel::errorMsgWithThrow("CZelRulebaseStorageManager::_lockRulebase", vxzel::EZelExceptionCode::RulebaseRefusal,
                                 "Failed to lock rulebase", a_spObject->getUid(), l_oException.getUserMessage());
    }
}

} // namespace vxzelserver
