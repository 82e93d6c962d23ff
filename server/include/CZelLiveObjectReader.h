#pragma once

#include "IZelFramework.h"
#include "IZelQueryManager.h"

/// Reads objects in the default transaction for one step of a database change, exactly as a request would make them.
/// Failures are vxzel::CZelException.
class CZelLiveObjectReader
{
public:
    struct CReadObject
    {
        vxzel::IZelObjectSP m_spObject;
        CZelVirtualObjectInfoSP m_spInfo;
    };

    CZelLiveObjectReader(IZelFramework& a_oFramework, const std::string& a_sDbName, const CkrsetSP& a_spChangeSet);

    CReadObject reload(const CZelVirtualObjectInfo& a_oObject);

    /// The row that the query makes of an object that satisfies it. In a union, the first operand that it satisfies
    /// gives the columns.
    CReadObject readRow(const IZelQueryDefinitionSP& a_spQuery, const std::string& a_sUid);

    /// Whether the query is a union whose operands fill a column from different fields.
    static bool hasUnevenOperands(const IZelQueryDefinitionSP& a_spQuery);

private:
    CReadObject _readStatic(const std::string& a_sUid, const vxzel::CZelString& a_sClassName);
    CReadObject _readDynamic(const std::string& a_sUid, const vxzel::CZelString& a_sSchema,
                             const std::vector<CZelResultSetElement>& a_vResultSet);

    IZelFramework& m_oFramework;
    IZelQueryManagerSP m_spQueryManager;
    const std::string& m_sDbName;
    const CkrsetSP& m_spChangeSet;
    CZelObjectCache m_oCache;
};
