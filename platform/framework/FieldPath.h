#pragma once

#include "framework/Types.h"

#include <string_view>

namespace vxzel
{

/// One step of a field path: `[@][interface.]field`.
class CZelFPElement
{
public:
    explicit CZelFPElement(std::string_view text);

    const CZelString& getFieldName() const { return m_fieldName; }
    /// Empty unless the step names one.
    const CZelString& getInterfaceName() const { return m_interfaceName; }
    /// Whether the step carries the reference mark "@": it leads on to the object that the field refers to.
    bool isReference() const { return m_isReference; }

    CZelString serialize() const;

private:
    CZelString m_fieldName;
    CZelString m_interfaceName;
    bool m_isReference;
};

/// The way to a field through owned objects and references, written `location\room` or `@parent\site`.
class CZelFieldPath
{
public:
    static constexpr char kSeparator = '\\';
    static constexpr char kReferenceMark = '@';

    using const_iterator = std::vector<CZelFPElement>::const_iterator;

    CZelFieldPath() = default;
    explicit CZelFieldPath(std::string_view text);

    bool empty() const { return m_elements.empty(); }
    size_t size() const { return m_elements.size(); }
    const CZelFPElement& back() const { return m_elements.back(); }
    const_iterator begin() const { return m_elements.begin(); }
    const_iterator end() const { return m_elements.end(); }

    CZelString serialize() const;

private:
    std::vector<CZelFPElement> m_elements;
};

} // namespace vxzel
