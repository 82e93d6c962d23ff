/*
 * Describes one column of a query result: its field path, the flat name it is returned under, its
 * type, and whether it holds several values. The constructor derives the flat name and the schema
 * type from what was written, and the text forms are built from the stored results. The state sits
 * in a body behind a smart pointer, which also lets a const method fill in the parsed path later.
 */
#include "CZelResultSetElement.h"

#include "base/Text.h"
#include "base/Trace.h"

#include <cstdio>

using novix::EFieldValueType;
using vxzel::CZelFieldPath;
using vxzel::CZelString;

namespace
{

constexpr char kDefaultType[] = "string";
constexpr char kSchemaPrefix[] = "vxo:";

// Several written names may lead to one schema type: int, num, int32 and num32 all give vxo:num
// and Int32.
constexpr struct
{
    std::string_view written;
    std::string_view schemaType;
    EFieldValueType expected;
} kBasicTypes[] = {
    {"bool", "vxo:bool", EFieldValueType::Bool},       {"ref", "vxo:objref", EFieldValueType::Reference},
    {"string", "vxo:string", EFieldValueType::String}, {"int", "vxo:num", EFieldValueType::Int32},
    {"uint", "vxo:unum", EFieldValueType::UInt32},     {"num", "vxo:num", EFieldValueType::Int32},
    {"unum", "vxo:unum", EFieldValueType::UInt32},     {"int32", "vxo:num", EFieldValueType::Int32},
    {"uint32", "vxo:unum", EFieldValueType::UInt32},   {"num32", "vxo:num", EFieldValueType::Int32},
    {"unum32", "vxo:unum", EFieldValueType::UInt32},   {"int64", "vxo:num64", EFieldValueType::Int64},
    {"uint64", "vxo:unum64", EFieldValueType::UInt64}, {"num64", "vxo:num64", EFieldValueType::Int64},
    {"unum64", "vxo:unum64", EFieldValueType::UInt64},
};

const char* containerText(bool a_bContainer)
{
    return a_bContainer ? "Container" : "Unary";
}

const char* orderedText(bool a_bOrdered)
{
    return a_bOrdered ? "Ordered" : "Non Ordered";
}

} // namespace

CZelResultSetElement::CZelResultSetElement(std::string_view a_sPath, const char* a_szFlatName, const char* a_szType,
                                           bool a_bContainer, bool a_bOrdered)
    : m_spBody(vxMake<CBody>())
{
    // Without a separator rfind returns npos, and adding 1 wraps it to 0, so the whole path is the
    // last step.
    const auto l_sLastStep = a_sPath.substr(a_sPath.rfind(CZelFieldPath::kSeparator) + 1);
    const bool l_bReference = l_sLastStep.starts_with(CZelFieldPath::kReferenceMark);

    m_spBody->m_sPath = a_sPath;
    // The flag counts as 0 or 1 here, so a reference loses its first character, the mark, and
    // another step keeps its full text.
    m_spBody->m_sFlatName = a_szFlatName ? a_szFlatName : l_sLastStep.substr(l_bReference);
    m_spBody->m_bContainer = a_bContainer;
    m_spBody->m_bOrdered = a_bOrdered;
    // True only for a one-step path with no flat name given; the equal sizes show that nothing was
    // cut off in front.
    m_spBody->m_bMayBeAlias = !a_szFlatName && l_sLastStep.size() == a_sPath.size();

    // A reference without a written type gets none, not even the default; getCanonicalForm and
    // withFlatName recognise this by the empty written type.
    if (a_szType)
        _setType(a_szType);
    else if (!l_bReference)
        _setType(kDefaultType);
}

// Case is ignored in the match but kept in the written type: "INT" stays "INT" and gets schema
// type vxo:num. A name outside the table, say Foo, becomes vxo:Foo and leaves the static schema
// flag and expected type as they were.
void CZelResultSetElement::_setType(std::string_view a_sWrittenType)
{
    m_spBody->m_sWrittenType = a_sWrittenType;
    for (const auto& l_oType : kBasicTypes)
    {
        if (vxEqualsIgnoringCase(l_oType.written, a_sWrittenType))
        {
            m_spBody->m_bStaticSchema = false;
            m_spBody->m_sSchemaTypeName = l_oType.schemaType;
            m_spBody->m_eExpectedType = l_oType.expected;
            return;
        }
    }
    m_spBody->m_sSchemaTypeName = kSchemaPrefix + m_spBody->m_sWrittenType;
}

CZelResultSetElement CZelResultSetElement::withFlatName(const CZelString& a_sFlatName) const
{
    const CZelString& l_sType = m_spBody->m_sWrittenType;
    // An empty type must be passed as null, or the constructor would set the schema type to a bare
    // "vxo:".
    return CZelResultSetElement(getPath(), a_sFlatName.c_str(), l_sType.empty() ? nullptr : l_sType.c_str(),
                                isContainer(), isOrdered());
}

const CZelFieldPath& CZelResultSetElement::getQueryFieldPath() const
{
    // Parsed on first use and kept; an empty path means "not parsed yet".
    if (m_spBody->m_oFieldPath.empty())
        m_spBody->m_oFieldPath = CZelFieldPath(getPath());
    return m_spBody->m_oFieldPath;
}

CZelString CZelResultSetElement::getCanonicalForm() const
{
    CZelString l_sForm = getPath();
    if (getPath() != getZelFlatName())
        l_sForm += " as " + getZelFlatName();

    const CZelString& l_sType = m_spBody->m_sWrittenType;
    if (l_sType.empty())
        return l_sForm;
    if (!isContainer())
        return l_sForm + ':' + l_sType;
    // Uses the type as written, not the schema name. Path x with flat name y and type int gives "x
    // as y:int", or "x as y:o_array<int>" for an ordered container.
    return l_sForm + (isOrdered() ? ":o_array<" : ":array<") + l_sType + '>';
}

CZelString CZelResultSetElement::serialize() const
{
    // Gives, for example, x#y#vxo:num#Unary#Non Ordered. CZelQueryDefinition::getQueryKey builds
    // on this text, so a change here changes those keys.
    return getPath() + '#' + getZelFlatName() + '#' + getSchemaTypeName() + '#' + containerText(isContainer()) + '#' +
           orderedText(isOrdered());
}

void CZelResultSetElement::print() const
{
    constexpr size_t kRuleLength = 102;
    const auto l_sText = vxFormat("%s\nCZelResultSetElement::print --> Field Path = %s, ZEL Flat Name %s, Schema Type "
                                  "Name = %s \n %s, %s, \n Expected NOVIX Type = %s\n",
                                  std::string(kRuleLength, '#'), getPath(), getZelFlatName(), getSchemaTypeName(),
                                  containerText(isContainer()), orderedText(isOrdered()),
                                  novix::NovixGetTypeName(getExpectedNovixType()));
    std::fputs(l_sText.c_str(), stdout);
}
