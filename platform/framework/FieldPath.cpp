#include "framework/FieldPath.h"

#include "base/Text.h"

namespace vxzel
{

namespace
{
constexpr char kInterfaceSeparator = '.';
}

CZelFPElement::CZelFPElement(std::string_view text) : m_isReference(text.starts_with(CZelFieldPath::kReferenceMark))
{
    text.remove_prefix(m_isReference);
    if (const size_t separator = text.find(kInterfaceSeparator); separator != text.npos && separator > 0)
    {
        m_interfaceName = text.substr(0, separator);
        text.remove_prefix(separator + 1);
    }
    m_fieldName = text;
}

CZelString CZelFPElement::serialize() const
{
    CZelString text(m_isReference, CZelFieldPath::kReferenceMark);
    if (!m_interfaceName.empty())
        text += m_interfaceName + kInterfaceSeparator;
    return text + m_fieldName;
}

CZelFieldPath::CZelFieldPath(std::string_view text)
{
    for (const auto& step : vxSplit(text, kSeparator))
        m_elements.emplace_back(step);
}

CZelString CZelFieldPath::serialize() const
{
    CZelString text;
    for (const auto& element : m_elements)
    {
        if (&element != m_elements.data())
            text += kSeparator;
        text += element.serialize();
    }
    return text;
}

} // namespace vxzel
