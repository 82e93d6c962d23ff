/*
 * Reads XSD files into one tree, finds types in it by name and writes it out again. Both
 * deserialize and removeIncludes pass items through add, which keeps m_positions, the index from
 * type name to place among the root's children, in step with the tree. Lookups by name trust that
 * index, so moving children in another way would make them return the wrong node. The view classes
 * reach nested nodes through childOf, where a missing level simply yields null.
 */
#include "framework/SchemaWriter.h"

#include "base/Files.h"
#include "base/Trace.h"

#include <system_error>

using vxzel::CXmlElement;
using vxzel::CZelException;
using vxzel::CZelString;
using vxzel::EZelExceptionCode;

namespace
{

constexpr char kComplexContent[] = "xs:complexContent";
constexpr char kExtension[] = "xs:extension";
constexpr char kRestriction[] = "xs:restriction";
constexpr char kSequence[] = "xs:sequence";
constexpr char kBase[] = "base";

/// The first child of that name; null when there is none, or no parent.
CXmlElement* childOf(CXmlElement* parent, std::string_view name)
{
    // The cast only takes back the const that findChild adds; the parent came in as mutable.
    return parent ? const_cast<CXmlElement*>(parent->findChild(name)) : nullptr;
}

CXmlElement* extensionOf(CXmlElement* type)
{
    return childOf(childOf(type, kComplexContent), kExtension);
}

CZelString baseOf(const CXmlElement* derivation)
{
    return derivation ? derivation->getAttribute(kBase) : CZelString();
}

// The reference lasts until another child is appended to the same parent, since that may move the
// children.
CXmlElement& appendChild(CXmlElement& parent, const char* name)
{
    return parent.children.emplace_back(CXmlElement{.name = name});
}

} // namespace

CZelString CSimpleTypeInfo::getRestrictionBase() const
{
    return baseOf(childOf(m_node, kRestriction));
}

// Builds the nesting that getExtensionBase and getElements read: complexContent, extension, then
// sequence. Each parent gets a single child here, so the references held on the way stay valid.
CXmlElement CComplexTypeInfo::makeNode(CZelString name, CZelString base, std::vector<CXmlElement> elements)
{
    CXmlElement type{.name = CSchemaWriter::COMPLEX_TYPE};
    type.setAttribute(NAME, std::move(name));
    auto& extension = appendChild(appendChild(type, kComplexContent), kExtension);
    extension.setAttribute(kBase, std::move(base));
    appendChild(extension, kSequence).children = std::move(elements);
    return type;
}

CZelString CComplexTypeInfo::getExtensionBase() const
{
    return baseOf(extensionOf(m_node));
}

std::vector<CFieldInfo> CComplexTypeInfo::getElements() const
{
    std::vector<CFieldInfo> elements;
    auto* const extension = extensionOf(m_node);
    // A type that extends another keeps its sequence inside the extension, a plain one directly
    // below itself. The views returned point into the tree and do not own their nodes.
    if (auto* const sequence = childOf(extension ? extension : m_node, kSequence))
        for (auto& child : sequence->children)
            if (child.name == CSchemaWriter::ELEMENT)
                elements.emplace_back(child);
    return elements;
}

void CSchemaWriter::deserialize(const std::string& path)
{
    auto root = vxzel::parseXmlFile(path);
    if (root.name != SCHEMA)
        throw CZelException(EZelExceptionCode::IllegalSchema, vxFormat("The root element is not %s", SCHEMA), path);

    // Attributes already set win, so among several files the first to give one decides its value.
    for (auto& [name, value] : root.attributes)
        if (!m_root.findAttribute(name))
            m_root.setAttribute(name, std::move(value));
    try
    {
        for (auto& item : root.children)
            add(std::move(item));
    }
    catch (const CZelException& exception)
    {
        // The exceptions of add do not know the file, so they are thrown anew with its path. Items
        // added before the failure stay in the tree.
        throw CZelException(exception.getErrorCode(), exception.getUserMessage(), path);
    }
}

void vxzel::writeSchemaFile(const std::string& path, std::string_view content)
{
    try
    {
        vxFileReplace(path, content);
    }
    catch (const std::system_error& fault)
    {
        constexpr auto kCode = EZelExceptionCode::TemporaryFileFailed;
        throw CZelException(kCode, EZelExceptionCode2String(kCode), path,
                            vxFormat("The schema %s cannot be written: %s", path, fault.what()));
    }
}

void CSchemaWriter::serialize(const std::string& path) const
{
    vxzel::writeSchemaFile(path, toString());
}

void CSchemaWriter::add(CXmlElement item)
{
    if (item.name == SIMPLE_TYPE || item.name == COMPLEX_TYPE)
    {
        const auto& name = item.getAttribute(CSchemaItemInfo::NAME);
        if (name.empty())
            throw CZelException(EZelExceptionCode::IllegalSchema, "A type has no name");
        // The size before the push is the index the item is about to get: with three children
        // present it is 3. Simple and complex types share one set of names.
        if (!m_positions.emplace(name, m_root.children.size()).second)
            throw CZelException(EZelExceptionCode::IllegalSchema, vxFormat("The type '%s' is already defined", name));
    }
    m_root.children.push_back(std::move(item));
}

void CSchemaWriter::removeIncludes()
{
    // Dropping an item shifts those behind it, so the positions are built afresh by add. If they
    // were not cleared first, add would refuse each type as already defined.
    m_positions.clear();
    for (auto& item : std::exchange(m_root.children, {}))
        if (item.name != INCLUDE)
            add(std::move(item));
}

CSchemaWriter::EClassKind CSchemaWriter::getClassKind(std::string_view name) const
{
    const auto found = m_positions.find(name);
    if (found == m_positions.end())
        return EClassKind::None;
    // Only simple and complex types enter the index, so what is not simple must be complex.
    return m_root.children[found->second].name == SIMPLE_TYPE ? EClassKind::Simple : EClassKind::Complex;
}

CXmlElement& CSchemaWriter::getType(std::string_view name)
{
    const auto found = m_positions.find(name);
    if (found == m_positions.end())
        throw CZelException(EZelExceptionCode::UnknownClass, vxFormat("The schema has no type '%s'", name));
    return m_root.children[found->second];
}
