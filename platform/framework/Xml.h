#pragma once

#include "framework/Exception.h"

#include <string_view>
#include <utility>

namespace vxzel
{

/// XML that is not well formed, has a DTD, or is nested too deeply; or a text that XML cannot carry.
class CXmlException : public CZelException
{
public:
    explicit CXmlException(CZelString details)
        : CZelException(EZelExceptionCode::MalformedXml, "Malformed XML", std::move(details))
    {}
};

/// An element of an XML document, as a plain value. Names keep their prefixes, which are fixed in this framework:
/// "xs" for XML Schema, "vxo" for classes and "vxs" for the framework's own attributes.
struct CXmlElement
{
    CZelString name;
    std::vector<std::pair<CZelString, CZelString>> attributes;
    /// The text of an element without children, exactly as it stands.
    CZelString text;
    std::vector<CXmlElement> children;

    /// Null when the element has no such attribute.
    const CZelString* findAttribute(std::string_view attribute) const;
    /// Empty when the element has no such attribute.
    const CZelString& getAttribute(std::string_view attribute) const;
    void setAttribute(std::string_view attribute, CZelString value);

    /// The first child of that name, or null.
    const CXmlElement* findChild(std::string_view childName) const;

    friend bool operator==(const CXmlElement&, const CXmlElement&) = default;
};

/// How many elements may be open at once.
inline constexpr size_t kMaxXmlDepth = 128;

/// Whether an element or an attribute may have this name.
bool isXmlName(std::string_view name);

/// The root element of a document. Throws CXmlException.
CXmlElement parseXml(std::string_view document);

/// The same for a file, whose path the exception names. Throws std::system_error when it cannot be read.
CXmlElement parseXmlFile(const std::string& path);

/// A document that parseXml reads back as `root`. Throws CXmlException.
CZelString writeXml(const CXmlElement& root, bool indented = false);

} // namespace vxzel
