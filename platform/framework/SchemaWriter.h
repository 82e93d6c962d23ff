#pragma once

#include "framework/Xml.h"

#include <map>

// An XSD document as something to edit. The ...Info classes are views of a node that somebody else owns, so whatever
// they do not know of it is written back as it was read.

/// What all items of a schema have: attributes.
class CSchemaItemInfo
{
public:
    static constexpr char NAME[] = "name";

    explicit CSchemaItemInfo(vxzel::CXmlElement& node) : m_node(&node) {}

    const vxzel::CZelString& getName() const { return getAttribute(NAME); }

    bool hasAttribute(std::string_view name) const { return m_node->findAttribute(name) != nullptr; }
    /// Empty when there is no such attribute.
    const vxzel::CZelString& getAttribute(std::string_view name) const { return m_node->getAttribute(name); }
    void setAttribute(std::string_view name, vxzel::CZelString value) { m_node->setAttribute(name, std::move(value)); }

    const vxzel::CXmlElement& getNode() const { return *m_node; }

protected:
    vxzel::CXmlElement* m_node;
};

/// An xs:element.
class CFieldInfo : public CSchemaItemInfo
{
public:
    static constexpr char TYPE[] = "type";
    static constexpr char MIN_OCCURS[] = "minOccurs";
    static constexpr char MAX_OCCURS[] = "maxOccurs";
    static constexpr char NILLABLE[] = "nillable";
    static constexpr char VXS_ORDERED[] = "vxs:ordered";

    using CSchemaItemInfo::CSchemaItemInfo;
};

/// An xs:simpleType.
class CSimpleTypeInfo : public CSchemaItemInfo
{
public:
    static constexpr char VXS_DEF_VALUES[] = "vxs:defValues";
    static constexpr char VXS_LAST_IN_FIELD[] = "vxs:lastInField";

    using CSchemaItemInfo::CSchemaItemInfo;

    /// The type that it restricts, with its prefix.
    vxzel::CZelString getRestrictionBase() const;
};

/// An xs:complexType.
class CComplexTypeInfo : public CSchemaItemInfo
{
public:
    using CSchemaItemInfo::CSchemaItemInfo;

    /// The node of a type that extends `base` by the given xs:element nodes.
    static vxzel::CXmlElement makeNode(vxzel::CZelString name, vxzel::CZelString base,
                                       std::vector<vxzel::CXmlElement> elements);

    /// With its prefix; empty when the type extends none.
    vxzel::CZelString getExtensionBase() const;

    /// The type's own elements, in order.
    std::vector<CFieldInfo> getElements() const;
};

namespace vxzel
{
/// Replaces the file atomically. A failure is a CZelException of the code TemporaryFileFailed, whose details name the
/// file and whose debug message says why it failed, such as a full disk.
void writeSchemaFile(const std::string& path, std::string_view content);
} // namespace vxzel

/// A schema document whose types have distinct names. Failures are vxzel::CZelException or, of reading a file,
/// std::system_error; both name the file.
class CSchemaWriter
{
public:
    enum class EClassKind
    {
        None,
        Simple,
        Complex
    };

    static constexpr char SCHEMA[] = "xs:schema";
    static constexpr char SIMPLE_TYPE[] = "xs:simpleType";
    static constexpr char COMPLEX_TYPE[] = "xs:complexType";
    static constexpr char ELEMENT[] = "xs:element";
    static constexpr char INCLUDE[] = "xs:include";

    /// Adds the items of a file, and those attributes of its root that are not set yet.
    void deserialize(const std::string& path);

    /// Replaces the file with vxzel::writeSchemaFile.
    void serialize(const std::string& path) const;
    vxzel::CZelString toString(bool indented = true) const { return vxzel::writeXml(m_root, indented); }

    /// Appends a type, or another top-level item.
    void add(vxzel::CXmlElement item);

    /// For a schema that holds every type itself.
    void removeIncludes();

    bool hasClass(std::string_view name) const { return m_positions.contains(name); }
    EClassKind getClassKind(std::string_view name) const;

    // The view of a type of that kind lasts until the next item is added.
    CSimpleTypeInfo getSimpleType(std::string_view name) { return CSimpleTypeInfo(getType(name)); }
    CComplexTypeInfo getComplexType(std::string_view name) { return CComplexTypeInfo(getType(name)); }

    /// The top-level items, to edit in place: none may be added, removed or renamed.
    std::vector<vxzel::CXmlElement>& getItems() { return m_root.children; }

private:
    vxzel::CXmlElement& getType(std::string_view name);

    vxzel::CXmlElement m_root{.name = SCHEMA};
    std::map<vxzel::CZelString, size_t, std::less<>> m_positions;
};
