#pragma once

#include "CZelFlatObjectFieldProps.h"
#include "CZelResultSetElement.h"
#include "IZelFramework.h"
#include "IZelQueryManager.h"
#include "db/Object.h"

#include <optional>

namespace novix
{
class CTransaction;
}

namespace vxzel
{
class CZelFormWriter;
struct CZelSchemaField;
} // namespace vxzel

/// Copies the columns of a result set from a database object into an object of the result set's dynamic schema. It
/// walks each column's path through owned objects and references, and records the objects that it read on the way, so
/// that a change to one of them is known as a change of the row. Failures are vxzel::CZelException.
class CZelFieldAccumulator
{
public:
    CZelFieldAccumulator(vxzelserver::IZelServerConfigManagerSP a_spConfigManager, CZelObjectCache& a_oCache);
    /// Without a configuration there is no default class, so every column must name its type.
    explicit CZelFieldAccumulator(CZelObjectCache& a_oCache);
    ~CZelFieldAccumulator();

    /// A field that the source does not have is left unset. The information, when there is one, is given the row's
    /// UID and the objects that the row was read from.
    void extractFields(novix::CTransaction& a_oTransaction, const novix::CObj& a_oSource,
                       const std::vector<CZelResultSetElement>& a_vResultSet, CZelVirtualObjectInfo* a_pInfo,
                       vxzel::IZelObject& a_oObject);

    /// For the rows that are only sent, what each column reads, found once for the rows of a query.
    struct CFormColumn
    {
        /// The field of the form's class that the column goes into; null for the UID.
        const vxzel::CZelSchemaField* field;
        /// The stored field that the last step of its path reads.
        novix::CFieldFinder stored;
    };
    /// None when a column is a container or an object, which only an object holds.
    using CFormFields = std::vector<CFormColumn>;
    static std::optional<CFormFields> formFieldsFor(const std::vector<CZelResultSetElement>& a_vResultSet,
                                                    const vxzel::CZelFormWriter& a_oForm);

    /// What zelObject2krset makes of the object that extractFields fills, without the object: the same values, the
    /// same failures. `a_vFields` are formFieldsFor the result set. A source with an object id (vxzel::hasZelObjectId)
    /// must be made as an object, whose class may hold it. The form takes the source's UID.
    CkrsetSP writeForm(novix::CTransaction& a_oTransaction, novix::CObj a_oSource,
                       const std::vector<CZelResultSetElement>& a_vResultSet, CFormFields& a_vFields,
                       vxzel::CZelFormWriter& a_oForm);

    /// The top-level fields of a source that extractFields() reads for the result set: the first field of each column's
    /// path, and those of which a tool tip is made. Nothing when it would read the source whole.
    static std::optional<std::vector<std::string>> getFieldsRead(const std::vector<CZelResultSetElement>& a_vResultSet);

    /// Describes the field at a path as the database defines it.
    static void getNovixFieldProps(const novix::CObj& a_oSource, const std::string& a_sPath,
                                   CZelFlatObjectFieldProps& a_oProps);

private:
    /// The walk along the path of one column.
    struct CWalk;
    /// A value, and the object in which it was found.
    struct CPlace;
    using CStep = vxzel::CZelFieldPath::const_iterator;

    static void _setMainUid(const novix::CObj& a_oSource, CZelVirtualObjectInfo& a_oInfo);

    void _getField(const CWalk& a_oWalk, const CPlace& a_oStart);
    void _getBasicField(const CWalk& a_oWalk, CStep a_itStep, const CPlace& a_oPlace);
    void _getObjectField(const CWalk& a_oWalk, CStep a_itStep, const novix::CFieldValue& a_oValue);

    // A step answers where it leads, or nothing when the walk ends with it.
    static std::optional<CPlace> _stepIntoField(const CWalk& a_oWalk, CStep a_itStep,
                                                const novix::CFieldValue& a_oValue);
    std::optional<CPlace> _stepThroughReference(const CWalk& a_oWalk, CStep a_itStep,
                                                const novix::CFieldValue& a_oValue);
    std::optional<CPlace> _arriveAt(const CWalk& a_oWalk, CStep a_itStep, const novix::CRef& a_oReference,
                                    const novix::CObj& a_oTarget);

    void convertField(const CWalk& a_oWalk, const novix::CFieldValue& a_oValue);
    void _appendItem(const CWalk& a_oWalk, vxzel::IZelArrayField& a_oArray, const novix::CFieldValue& a_oItem);
    vxzel::IZelObjectSP _setObject(const CWalk& a_oWalk, const novix::CObj& a_oSource);

    static vxzel::CZelFieldValue novixFv2ZelFvWithConversion(const CWalk& a_oWalk, const novix::CFieldValue& a_oValue);
    static vxzel::CZelFieldValue novixFv2ZelFv(const novix::CFieldValue& a_oValue);
    static const char* novixFieldType2ZelSchemaType(novix::EFieldValueType a_eType);
    const vxzel::CZelString& _getSchemaTypeName(const CZelResultSetElement& a_oElement) const;

    static void _getVirtualField(const CWalk& a_oWalk, const novix::CObj& a_oSource);
    static std::string _parseTooltipTemplate(const novix::CObj& a_oSource);
    static void _addToolTipField(const CWalk& a_oWalk, const novix::CObj& a_oSource, vxzel::IZelObject& a_oTarget);

    /// Null when the target is gone.
    novix::CObj getObject(novix::CTransaction& a_oTransaction, const novix::CRef& a_oReference);

    static bool isNested(novix::EFieldValueType a_eType) { return a_eType == novix::EFieldValueType::Object; }
    static bool isNumeric(novix::EFieldValueType a_eType)
    {
        return a_eType >= novix::EFieldValueType::Int32 && a_eType <= novix::EFieldValueType::UInt64;
    }

    vxzelserver::IZelServerConfigManagerSP m_spConfigManager;
    CZelObjectCache& m_oCache;
};
