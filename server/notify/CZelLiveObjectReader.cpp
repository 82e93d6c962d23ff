/*
 * Reads objects afresh from the database for live queries, each together with a new info record
 * that describes it. Static classes are loaded from object storage by UID, while dynamic ones are
 * put together from a result set on a blank object of the matching schema. The reader keeps one
 * cache and one change set for all its reads.
 */
#include "CZelLiveObjectReader.h"

#include "CZelQueryManager.h"
#include "IZelObjectStorageManager.h"

#include <algorithm>

using vxzel::CZelString;
using CReadObject = CZelLiveObjectReader::CReadObject;

CZelLiveObjectReader::CZelLiveObjectReader(IZelFramework& a_oFramework, const std::string& a_sDbName,
                                           const CkrsetSP& a_spChangeSet)
    : m_oFramework(a_oFramework), m_spQueryManager(a_oFramework.get(&IZelFramework::getQueryManager)),
      m_sDbName(a_sDbName), m_spChangeSet(a_spChangeSet)
{}

CReadObject CZelLiveObjectReader::reload(const CZelVirtualObjectInfo& a_oObject)
{
    // The class of a dynamic object is the schema of its result set, which therefore need not be built again.
    if (vxzel::CZelSchemaAttributes::isDynamicSchemaName(a_oObject.getClassName()))
        return _readDynamic(a_oObject.getMainUid(), a_oObject.getClassName(), a_oObject.getResultSet());
    return _readStatic(a_oObject.getMainUid(), a_oObject.getClassName());
}

CReadObject CZelLiveObjectReader::readRow(const IZelQueryDefinitionSP& a_spQuery, const std::string& a_sUid)
{
    if (a_spQuery->hasVirtualObjectClassName())
    {
        auto l_oRow = _readStatic(a_sUid, a_spQuery->getVirtualObjectClassName());
        // Set again after the read, so the info carries the query's virtual class name whatever
        // the storage call has left in it.
        l_oRow.m_spInfo->setClassName(a_spQuery->getVirtualObjectClassName());
        return l_oRow;
    }

    // The schema comes from the whole query, even when an operand's result set is read below, so
    // all rows of a union share one class.
    const auto l_sSchema = m_spQueryManager->buildSchema(a_spQuery->getResultSet());
    // Where operands select different paths, the first simple query that the object complies with
    // decides what is read. If none matches, the query's own result set is used.
    if (hasUnevenOperands(a_spQuery))
        for (const auto& l_spOperand : CZelQueryManager::getSimpleQueries(a_spQuery))
            if (m_spQueryManager->complyWithQuery(l_spOperand, a_sUid, nullptr, m_spChangeSet))
                return _readDynamic(a_sUid, l_sSchema, CZelQueryManager::getOperandResultSet(*a_spQuery, *l_spOperand));
    return _readDynamic(a_sUid, l_sSchema, a_spQuery->getResultSet());
}

bool CZelLiveObjectReader::hasUnevenOperands(const IZelQueryDefinitionSP& a_spQuery)
{
    const auto l_fDiffers = [&](const IZelQueryDefinitionSP& a_spOperand) {
        // Compares paths by position and count. A query with paths title and owner differs from an
        // operand with title and name, and also from one with title alone.
        return !std::ranges::equal(a_spOperand->getResultSet(), a_spQuery->getResultSet(), {},
                                   &CZelResultSetElement::getPath, &CZelResultSetElement::getPath);
    };
    // The union test comes first, so a simple query is never uneven and its operands are not
    // looked up.
    return a_spQuery->isUnion() && std::ranges::any_of(CZelQueryManager::getSimpleQueries(a_spQuery), l_fDiffers);
}

CReadObject CZelLiveObjectReader::_readStatic(const std::string& a_sUid, const CZelString& a_sClassName)
{
    auto l_spInfo = vxMake<CZelVirtualObjectInfo>(m_sDbName, a_sClassName);
    const auto l_spStorage = m_oFramework.get(&IZelFramework::getObjectStorageManager);
    // The info record goes into the storage call along with the UID and is returned beside the
    // object that was read.
    auto l_spObject = l_spStorage->getObjByUid(a_sUid, {.className = a_sClassName}, l_spInfo).object;
    return {std::move(l_spObject), std::move(l_spInfo)};
}

CReadObject CZelLiveObjectReader::_readDynamic(const std::string& a_sUid, const CZelString& a_sSchema,
                                               const std::vector<CZelResultSetElement>& a_vResultSet)
{
    auto l_spObject = m_oFramework.get(&IZelFramework::getZelClient)->createBlankObject(a_sSchema);
    auto l_spInfo = vxMake<CZelVirtualObjectInfo>(m_sDbName, a_sSchema);
    m_spQueryManager->extractDynamicSchemeBasedObject(a_sUid, a_vResultSet, *l_spObject, *l_spInfo, m_oCache);
    return {std::move(l_spObject), std::move(l_spInfo)};
}
