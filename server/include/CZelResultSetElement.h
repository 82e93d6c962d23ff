#pragma once

#include "base/Component.h"
#include "db/FieldType.h"
#include "framework/FieldPath.h"

#include <string_view>

/// One column of a query result: the path that is read from the database object, and the name and type under which
/// the value stands in the result object. Copies are cheap: they share one body.
class CZelResultSetElement
{
public:
    /// Without a flat name the column is named after the last step of its path. Without a type it is a string, or,
    /// when that step carries the reference mark, the object referred to.
    explicit CZelResultSetElement(std::string_view a_sPath, const char* a_szFlatName = nullptr,
                                  const char* a_szType = nullptr, bool a_bContainer = false, bool a_bOrdered = false);
    explicit CZelResultSetElement(const CZelResultSetElement* a_pOther) : CZelResultSetElement(*a_pOther) {}

    const vxzel::CZelString& getPath() const { return m_spBody->m_sPath; }
    const vxzel::CZelString& getZelFlatName() const { return m_spBody->m_sFlatName; }
    /// Such as "vxo:string"; empty for a reference that is followed without a written type.
    const vxzel::CZelString& getSchemaTypeName() const { return m_spBody->m_sSchemaTypeName; }
    novix::EFieldValueType getExpectedNovixType() const { return m_spBody->m_eExpectedType; }
    bool isContainer() const { return m_spBody->m_bContainer; }
    bool isOrdered() const { return m_spBody->m_bOrdered; }
    /// Whether the type is a class of the static schema rather than a basic type.
    bool isStaticSchemaElement() const { return m_spBody->m_bStaticSchema; }
    /// Whether the element is one step without a flat name of its own, and so may be the id of a result-set alias.
    bool mayRequireAliasIdConversion() const { return m_spBody->m_bMayBeAlias; }

    /// Whether both are copies of one element.
    bool isSameAs(const CZelResultSetElement& a_oOther) const { return m_spBody == a_oOther.m_spBody; }

    /// The same column under another name.
    CZelResultSetElement withFlatName(const vxzel::CZelString& a_sFlatName) const;

    /// The path in steps, parsed on first use.
    const vxzel::CZelFieldPath& getQueryFieldPath() const;

    /// The element as a result-set expression: `a\b as b:int`.
    vxzel::CZelString getCanonicalForm() const;
    /// The element as it stands in keys: `a\b#b#vxo:num#Unary#Non Ordered`.
    vxzel::CZelString serialize() const;
    /// Describes the element on standard output.
    void print() const;

private:
    struct CBody final : vxatlCComObjectRootEx<>
    {
        vxzel::CZelString m_sPath;
        vxzel::CZelString m_sFlatName;
        bool m_bStaticSchema = true;
        bool m_bContainer = false;
        bool m_bOrdered = false;
        vxzel::CZelString m_sSchemaTypeName;
        vxzel::CZelString m_sWrittenType;
        novix::EFieldValueType m_eExpectedType = novix::EFieldValueType::Object;
        vxzel::CZelFieldPath m_oFieldPath;
        bool m_bMayBeAlias = false;
    };

    void _setType(std::string_view a_sWrittenType);

    vxatlCComPtr<CBody> m_spBody;
};
