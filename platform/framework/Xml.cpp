/*
 * Writes a tree of elements as XML text and finds or sets attributes and children by name. The
 * writer walks the tree depth first and appends to a single string, checking names and texts
 * before they go in. Bad names, unfit text, repeated attributes or too deep nesting raise
 * CXmlException, so writeXml returns a whole document or none. Lookups take the first match.
 */
#include "framework/Xml.h"

#include "base/Text.h"

#include <algorithm>

namespace vxzel
{

namespace
{

constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
constexpr size_t kIndent = 2;
/// The time to read an element back grows with the square of its attributes.
constexpr size_t kMaxAttributes = 256;

/// Null for a character that stands for itself. A parser would normalise the white space that is escaped here.
const char* escapeOf(char c, bool inAttribute)
{
    switch (c)
    {
    case '&':
        return "&amp;";
    case '<':
        return "&lt;";
    case '>':
        return "&gt;";
    // A parser turns a bare carriage return into a line feed even in content, so it is escaped
    // everywhere. Line feeds and tabs would be changed only in attributes, where they become
    // spaces.
    case '\r':
        return "&#13;";
    case '"':
        return inAttribute ? "&quot;" : nullptr;
    case '\n':
        return inAttribute ? "&#10;" : nullptr;
    case '\t':
        return inAttribute ? "&#9;" : nullptr;
    default:
        return nullptr;
    }
}

bool repeatsAnAttribute(const CXmlElement& element)
{
    if (element.attributes.size() < 2)
        return false;
    // Sorting puts equal names side by side. Views are sorted instead of the attributes
    // themselves, so the order in which these are written does not change.
    std::vector<std::string_view> names;
    names.reserve(element.attributes.size());
    for (const auto& attribute : element.attributes)
        names.push_back(attribute.first);
    std::ranges::sort(names);
    return std::ranges::adjacent_find(names) != names.end();
}

class CXmlWriter
{
public:
    CXmlWriter(CZelString& out, bool indented) : m_out(out), m_indented(indented) {}

    void writeElement(const CXmlElement& element, size_t depth)
    {
        // The root has depth 0, so kMaxXmlDepth levels are written and the next one is refused.
        // This also bounds the recursion.
        if (depth == kMaxXmlDepth)
            throw CXmlException("The elements are nested too deeply");
        m_out += '<';
        writeName(element.name);
        writeAttributes(element);
        if (element.children.empty() && element.text.empty())
        {
            m_out += "/>";
            return;
        }
        m_out += '>';
        writeContent(element, depth);
        // The name needs no second check, as writeName has already accepted it for the start tag.
        m_out.append("</").append(element.name) += '>';
    }

    void startLine(size_t depth)
    {
        // Depth 2 gives a line break and four spaces.
        if (m_indented)
            m_out.append("\n").append(depth * kIndent, ' ');
    }

private:
    void writeAttributes(const CXmlElement& element)
    {
        if (element.attributes.size() > kMaxAttributes)
            throw CXmlException("'" + element.name + "' has too many attributes");
        if (repeatsAnAttribute(element))
            throw CXmlException("An attribute of '" + element.name + "' is repeated");
        for (const auto& [name, value] : element.attributes)
        {
            m_out += ' ';
            writeName(name);
            m_out += "=\"";
            writeText(name, value, true);
            m_out += '"';
        }
    }

    void writeContent(const CXmlElement& element, size_t depth)
    {
        // Text is written without line breaks around it even when indenting, because white space
        // added there would become part of the text.
        if (element.children.empty())
            return writeText(element.name, element.text, false);
        for (const auto& child : element.children)
        {
            startLine(depth + 1);
            writeElement(child, depth + 1);
        }
        startLine(depth);
    }

    void writeName(const CZelString& name)
    {
        if (!isXmlName(name))
            throw CXmlException("'" + vxRepairUtf8(name) + "' is not an XML name");
        m_out += name;
    }

    void writeText(const CZelString& owner, std::string_view text, bool inAttribute)
    {
        if (!vxIsXmlText(text))
            throw CXmlException("XML cannot carry the text of '" + owner + "'");
        // Marks the first character not yet copied, so that plain runs are appended in one piece.
        // In "a<b" the escape at 1 appends "a" and "&lt;" and moves the mark to 2; the final
        // append adds "b". After a trailing escape that append adds nothing.
        size_t written = 0;
        for (size_t at = 0; at < text.size(); ++at)
        {
            if (const char* escape = escapeOf(text[at], inAttribute))
            {
                m_out.append(text, written, at - written).append(escape);
                written = at + 1;
            }
        }
        m_out.append(text, written);
    }

    CZelString& m_out;
    bool m_indented;
};

} // namespace

const CZelString* CXmlElement::findAttribute(std::string_view attribute) const
{
    for (const auto& [key, value] : attributes)
        if (key == attribute)
            return &value;
    return nullptr;
}

const CZelString& CXmlElement::getAttribute(std::string_view attribute) const
{
    // Static, because a reference to it is returned. An absent attribute and an empty one look
    // alike here; findAttribute tells them apart.
    static const CZelString kAbsent;
    const CZelString* value = findAttribute(attribute);
    return value ? *value : kAbsent;
}

void CXmlElement::setAttribute(std::string_view attribute, CZelString value)
{
    // An existing attribute keeps its place and only its value changes; a new one goes to the end.
    const auto found = std::ranges::find(attributes, attribute, &decltype(attributes)::value_type::first);
    if (found == attributes.end())
        attributes.emplace_back(CZelString(attribute), std::move(value));
    else
        found->second = std::move(value);
}

const CXmlElement* CXmlElement::findChild(std::string_view childName) const
{
    const auto found = std::ranges::find(children, childName, &CXmlElement::name);
    return found == children.end() ? nullptr : &*found;
}

CZelString writeXml(const CXmlElement& root, bool indented)
{
    // Without indenting, the result is the root element alone, with neither declaration nor final
    // line break. The declaration brings its own line break, so the root needs no startLine before
    // it.
    CZelString document(indented ? kDeclaration : "");
    CXmlWriter writer(document, indented);
    writer.writeElement(root, 0);
    writer.startLine(0);
    return document;
}

} // namespace vxzel
