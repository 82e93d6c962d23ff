#pragma once

#include "framework/RecordSets.h"

namespace novix
{
class CFieldValue;
}

// The framework's own steps between objects, record sets and XML. Each throws a CZelException that says what is wrong.

namespace vxzel
{

/// What xml2set and set2xml do.
CkrsetSP readSetFromXml(std::string_view xml);
CZelString writeSetAsXml(const krset& set);

class CZelClass;
struct CZelSchemaField;

/// Writes the forms of objects of one class straight from their values, without the objects: what zelObject2krset
/// makes of a new object of the class given the same UID and values. A row of a reply that is only sent then makes no
/// object, and its texts are moved into the form, not copied.
class CZelFormWriter
{
public:
    /// `type` must outlive the writer.
    explicit CZelFormWriter(const CZelClass& type);

    const CZelClass& getClass() const { return m_type; }
    /// The field of that name; UnknownField when the class has none.
    const CZelSchemaField& getField(std::string_view name) const;

    /// As IZelObject::setFieldValue with the name of a field that is no array and holds no object: converted to the
    /// field's type, and a nil value unsets it.
    void setValue(const CZelSchemaField& field, CZelFieldValue value);
    /// As setValue with novi2zel::ConvertValue(stored), for a scalar.
    void setValue(const CZelSchemaField& field, const novix::CFieldValue& stored);

    /// The form of the object given since the last one, which is then forgotten.
    CkrsetSP take(CZelString uid);

private:
    void setText(const CZelSchemaField& field, std::string_view text);

    const CZelClass& m_type;
    /// The record of the form being written, made with its first value.
    CkrsetSP m_record;
    /// The text of each field of the class, null when it is unset. Texts rather than values, as the writer takes no
    /// object: a reply of 10,000 rows then takes 1.9% fewer instructions. Each is made in the record's block as it is
    /// given, not copied there once all are: 2.2% fewer again.
    std::vector<CkrsetSP> m_texts;
};

/// The reverse of zelObject2krset. The object must be of the class `expected` or of one derived from it.
IZelObjectSP readObjectFromSet(const krset& set, const CZelClass& expected);

} // namespace vxzel
