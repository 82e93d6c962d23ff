#pragma once

#include "framework/SchemaTransformer.h"

namespace novix
{
class CTransaction;
}

namespace vxzelserver
{

/// A configured schema may name stored objects as `table:name`; clients need their UIDs. This rewrites the given
/// attributes of every reference field, option by option. An option that names no object becomes empty.
class CZelSchemaTableNameToUidTransformation final : public schemautils::CZelSchemaTransformation
{
public:
    /// The transaction must outlive the transformation.
    CZelSchemaTableNameToUidTransformation(std::vector<std::string> a_vAttributes, novix::CTransaction& a_oTransaction)
        : m_vAttributes(std::move(a_vAttributes)), m_oTransaction(a_oTransaction)
    {}

    void onComplexType(CComplexTypeInfo a_oType) override;

private:
    void _transformAttribute(CFieldInfo& a_oElement, const std::string& a_sAttribute) const;
    std::string _transformValue(std::string_view a_sValue) const;
    std::string _getUid(const std::string& a_sOption) const;

    std::vector<std::string> m_vAttributes;
    novix::CTransaction& m_oTransaction;
};

} // namespace vxzelserver
