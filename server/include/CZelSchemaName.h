#pragma once

#include "base/Component.h"
#include "framework/Types.h"

#include <set>
#include <string_view>

namespace vxzelserver
{

/// The name of a schema class. This base carries a given text.
class CZelSchemaName : public vxatlCComObjectRootEx<>
{
public:
    explicit CZelSchemaName(vxzel::CZelString a_sName) : m_sName(std::move(a_sName)) {}

    const vxzel::CZelString& getName() const
    {
        if (m_sName.empty())
            m_sName = _createStringRep();
        return m_sName;
    }

private:
    virtual vxzel::CZelString _createStringRep() const { return {}; }

    mutable vxzel::CZelString m_sName;
};

using CZelSchemaNameSP = vxatlCComPtr<CZelSchemaName>;

/// Orders names by their texts. A table with this order can also be searched with a plain text.
struct CZelSchemaNameLess
{
    using is_transparent = void;

    bool operator()(const CZelSchemaNameSP& a_spLeft, const CZelSchemaNameSP& a_spRight) const
    {
        return a_spLeft && a_spRight && a_spLeft->getName() < a_spRight->getName();
    }

    bool operator()(const CZelSchemaNameSP& a_spLeft, std::string_view a_sRight) const
    {
        return a_spLeft && a_spLeft->getName() < a_sRight;
    }

    bool operator()(std::string_view a_sLeft, const CZelSchemaNameSP& a_spRight) const
    {
        return a_spRight && a_sLeft < a_spRight->getName();
    }
};

/// The name of a dynamic class: a digest of its fields, whatever their order and however often each is given.
/// It is fixed when it is first read or compared.
class CZelNewDynSchemaName final : public CZelSchemaName
{
public:
    CZelNewDynSchemaName() : CZelSchemaName({}) {}

    void addField(vxzel::CZelString a_sField) { m_soFields.insert(std::move(a_sField)); }

private:
    vxzel::CZelString _createStringRep() const override;

    std::set<vxzel::CZelString> m_soFields;
};

} // namespace vxzelserver
