/*
 * Reads an XSD document into the classes and simple types of a CZelSchema. Types are first
 * declared, which gives every class an address and a name to be found by, and then defined on
 * demand, so that a base is complete before a derived class copies its fields. Links to primary
 * classes and the storage checks follow, as they need finished classes. A whole file goes through
 * loadAll into a new schema, while loadClass adds one class to an existing schema and takes it out
 * again on failure. Whatever the loader does not accept ends in a CZelException.
 */
#include "framework/SchemaModel.h"

#include "base/ScopeExit.h"
#include "base/Text.h"
#include "base/Trace.h"
#include "framework/Configuration.h"
#include "framework/SchemaWriter.h"

#include <algorithm>
#include <set>
#include <system_error>

namespace vxzel
{

namespace
{

constexpr char kSchema[] = "xs:schema";
constexpr char kAnnotation[] = "xs:annotation";
constexpr char kComplexContent[] = "xs:complexContent";
constexpr char kExtension[] = "xs:extension";
constexpr char kSequence[] = "xs:sequence";
constexpr char kRestriction[] = "xs:restriction";
constexpr char kEnumeration[] = "xs:enumeration";
constexpr char kBase[] = "base";
constexpr char kValue[] = "value";
constexpr char kUnbounded[] = "unbounded";
constexpr char kRefType[] = "vxs:refType";
constexpr char kWeak[] = "vxs:weak";
constexpr char kPrimaryClass[] = "vxs:primaryNoviClassName";
constexpr char kTableProperty[] = "table";

// Matched with the prefix included. "vxo:objref" has the prefix of the schema's own types, but
// findSimpleType looks here first, so a type of that name in a file would not be used for it.
constexpr std::pair<std::string_view, EZelValueType> kBuiltInTypes[] = {
    {"xs:string", EZelValueType::String},    {"xs:boolean", EZelValueType::Bool},
    {"xs:int", EZelValueType::Int32},        {"xs:unsignedInt", EZelValueType::UInt32},
    {"xs:long", EZelValueType::Int64},       {"xs:unsignedLong", EZelValueType::UInt64},
    {"vxo:objref", EZelValueType::Reference}};

// File system errors become BadConfiguration with the system's text as details. Other exceptions
// from the parser pass through unchanged.
CXmlElement readSchemaFile(const std::string& path)
{
    try
    {
        return parseXmlFile(path);
    }
    catch (const std::system_error& fault)
    {
        throw CZelException(EZelExceptionCode::BadConfiguration, "The schema cannot be read", fault.what());
    }
}

const CZelString& nameOf(const CXmlElement& item)
{
    return item.getAttribute(CSchemaItemInfo::NAME);
}

// A value that canonicalText cannot read as a Bool gives an empty optional, which is unequal to
// "true", so the flag counts as not set.
bool isSet(const CXmlElement& item, std::string_view flag)
{
    return canonicalText(EZelValueType::Bool, item.getAttribute(flag)) == "true";
}

// Enumeration, defaults, `mandatory` and `weak` are not compared. Where addField accepts a
// repeated field on this ground, the first one stays with its own settings.
bool haveTheSameForm(const CZelSchemaField& left, const CZelSchemaField& right)
{
    return left.type.valueType == right.type.valueType && left.targetClass == right.targetClass &&
           left.array == right.array;
}

} // namespace

/// Adds the types of one file to a schema. They may stand in any order: each is defined when it is first needed.
class CZelSchemaLoader
{
public:
    CZelSchemaLoader(CZelSchema& schema, std::string path, CZelSchema::EDefaults defaults)
        : m_schema(schema), m_path(std::move(path)), m_root(readSchemaFile(m_path)), m_defaults(defaults)
    {
        if (m_root.name != kSchema)
            refuse(m_root, "is no %s", kSchema);
    }

    // Declaring everything before defining anything lets a field name a class that stands later in
    // the file, or two classes name each other.
    void loadAll()
    {
        for (const auto& item : m_root.children)
            if (item.name == CSchemaWriter::COMPLEX_TYPE || item.name == CSchemaWriter::SIMPLE_TYPE)
                declare(item);
        // One call may also define and erase the types that the first one needs, so the loop
        // starts again from begin() instead of keeping an iterator.
        while (!m_undefined.empty())
            define(m_undefined.begin()->first);
        // The addresses of the elements are kept here, in m_classesByName and in m_base, so
        // m_classes has to be a container that leaves them valid when it grows. loadClass does not
        // enter its class in m_staticClasses.
        for (auto& type : m_schema.m_classes)
        {
            linkToPrimaryClass(type);
            m_schema.m_staticClasses.push_back(&type);
        }
        // A loop of its own, because checkStorage asks the primary class whether it is a view.
        // That class may stand later in the list, and its link must be set by then.
        for (const auto& type : m_schema.m_classes)
            checkStorage(type);
    }

    // Nothing else in the file is declared, so the types that the class uses must be built in or
    // already in the schema. Another type of the same file counts as unknown.
    void loadClass(const CZelString& className)
    {
        const auto item = std::ranges::find_if(m_root.children, [&](const CXmlElement& candidate) {
            return candidate.name == CSchemaWriter::COMPLEX_TYPE && nameOf(candidate) == className;
        });
        if (item == m_root.children.end())
            refuse(m_root, "has no class '%s'", className);

        m_classOnly = true;
        declare(*item);
        // Armed after declare, which refuses an item before it creates the class and so leaves
        // nothing to undo when it does. The name is erased first, since its entry points to the
        // class that pop_back destroys. The last class is the right one, as define creates no
        // further classes.
        ScopeExit undo([&] {
            m_schema.m_classesByName.erase(className);
            m_schema.m_classes.pop_back();
        });
        define(className);
        linkToPrimaryClass(m_schema.m_classes.back());
        checkStorage(m_schema.m_classes.back());
        undo.dismiss();
    }

private:
    template <class... Arguments>
    [[noreturn]] void refuse(const CXmlElement& culprit, const char* complaint, const Arguments&... arguments) const
    {
        fail(culprit, {}, vxFormat(complaint, arguments...));
    }

    /// A complaint about the type that `unknown` names.
    template <class... Arguments>
    [[noreturn]] void refuseUnknown(const CXmlElement& culprit, std::string_view unknown, const char* complaint,
                                    const Arguments&... arguments) const
    {
        fail(culprit, unknown, vxFormat(complaint, arguments...));
    }

    // For a type "host" declared a second time the message reads "The type 'host' is defined
    // twice". An item without a name is called by its element name instead.
    [[noreturn]] void fail(const CXmlElement& culprit, std::string_view unknown, const std::string& complaint) const
    {
        const CZelString& name = nameOf(culprit);
        const auto subject = name.empty() ? "The element " + culprit.name : "The type '" + name + "'";
        throw CZelException(EZelExceptionCode::IllegalSchema, subject + " " + complaint, whatToMend(name, unknown));
    }

    /// The details name what the user can mend: the file that they edited, beside the one merged from it; for a class
    /// that is loaded on its own, which a result set needs and which comes from a temporary file, the unknown type.
    CZelString whatToMend(const CZelString& culprit, std::string_view unknown) const
    {
        // With the unknown type "vxo:host" the details are "host". A complaint that concerns no
        // unknown type gives the name of the class itself.
        if (m_classOnly)
            return CZelString(unknown.empty() ? std::string_view(culprit) : withoutTypePrefix(unknown));
        const auto configured = vxzelutils::configuredSchemaFileOf(m_path, culprit);
        return configured.empty() ? m_path : vxFormat("%s, as merged into %s", configured, m_path);
    }

    /// The children of a node of `type`, all of which must be `expected`: what is not understood is not passed over.
    std::vector<const CXmlElement*> childrenOf(const CXmlElement& type, const CXmlElement& node,
                                               std::string_view expected) const
    {
        // The pointers lead into the parsed document, which the loader holds as long as it lives.
        // Annotations are skipped, while an xs:choice beside a sequence, for instance, is refused.
        std::vector<const CXmlElement*> children;
        for (const auto& child : node.children)
        {
            if (child.name == expected)
                children.push_back(&child);
            else if (child.name != kAnnotation)
                refuse(type, "has %s in %s, which is not supported", child.name, node.name);
        }
        return children;
    }

    const CXmlElement& onlyChildOf(const CXmlElement& type, const CXmlElement& node, std::string_view expected) const
    {
        const auto children = childrenOf(type, node, expected);
        if (children.size() != 1)
            refuse(type, "needs one %s in %s", expected, node.name);
        return *children.front();
    }

    void declare(const CXmlElement& item)
    {
        const CZelString& name = nameOf(item);
        if (!isXmlName(name))
            refuse(item, "has no valid name");
        // Classes and simple types share one set of names, and classes already in the schema count
        // too. The emplace stands last, so it runs when the first two tests found nothing; it
        // fails if the name is still waiting to be defined.
        if (m_schema.findClass(name) || m_schema.m_simpleTypes.contains(name) ||
            !m_undefined.emplace(name, &item).second)
            refuse(item, "is defined twice");
        if (item.name == CSchemaWriter::COMPLEX_TYPE)
        {
            // The class is still empty here. It exists early so that findClass can hand out its
            // address before its fields are read.
            CZelClass& type = m_schema.m_classes.emplace_back(m_schema, item);
            m_schema.m_classesByName.emplace(type.getClassName(), &type);
        }
    }

    /// Does nothing for a type that is already defined, or unknown.
    void define(std::string_view name)
    {
        const auto found = m_undefined.find(name);
        if (found == m_undefined.end())
            return;
        const CXmlElement& item = *found->second;
        // An item leaves m_undefined when it is finished, so one that is still there and already
        // begun is being defined further up the call stack. If a extends b and b extends a,
        // define(a) calls define(b), which calls define(a) again and ends here.
        if (!m_begun.insert(&item).second)
            refuse(item, "derives from itself");

        if (item.name == CSchemaWriter::COMPLEX_TYPE)
            defineClass(*m_schema.m_classesByName.at(name), item);
        else
            m_schema.m_simpleTypes.emplace(name, readSimpleType(item));
        // `found` is still valid although nested calls may have erased other entries, since
        // erasing from a std::map affects no other iterators.
        m_undefined.erase(found);
    }

    std::optional<CZelSimpleType> findSimpleType(std::string_view typeName)
    {
        for (const auto& [name, valueType] : kBuiltInTypes)
            if (name == typeName)
                return CZelSimpleType{valueType};
        // A class ends the search before define is called. Otherwise a simple type that names a
        // class as its base would set off the definition of that class.
        if (!typeName.starts_with(sTYPE_PREFIX) || findClass(typeName))
            return std::nullopt;
        define(withoutTypePrefix(typeName));
        const auto found = m_schema.m_simpleTypes.find(withoutTypePrefix(typeName));
        return found == m_schema.m_simpleTypes.end() ? std::nullopt : std::optional(found->second);
    }

    // The prefix is required: "vxo:host" finds the class "host", plain "host" finds none. The
    // class may be declared but not yet defined, so its fields cannot be relied on.
    const CZelClass* findClass(std::string_view typeName) const
    {
        return typeName.starts_with(sTYPE_PREFIX) ? m_schema.findClass(withoutTypePrefix(typeName)) : nullptr;
    }

    CZelSimpleType readSimpleType(const CXmlElement& item)
    {
        const CXmlElement& restriction = onlyChildOf(item, item, kRestriction);
        const auto base = findSimpleType(restriction.getAttribute(kBase));
        if (!base)
            refuse(item, "restricts the unknown simple type '%s'", restriction.getAttribute(kBase));

        // Starts with an empty enumeration, which means that any value of the type is allowed. The
        // base's list serves to check the options and is not copied.
        CZelSimpleType type{base->valueType};
        for (const CXmlElement* option : childrenOf(item, restriction, kEnumeration))
        {
            auto value = canonicalText(type.valueType, option->getAttribute(kValue));
            // Both sides are in canonical form. If the base lists "1" and "2", a restriction to
            // "2" is accepted and "3" is refused.
            if (!value || (!base->enumeration.empty() && std::ranges::count(base->enumeration, *value) == 0))
                refuse(item, "lists '%s', which its base does not allow", option->getAttribute(kValue));
            type.enumeration.push_back(std::move(*value));
        }
        // A restriction without options of its own keeps those of its base.
        return type.enumeration.empty() ? *base : type;
    }

    void defineClass(CZelClass& type, const CXmlElement& item)
    {
        const CXmlElement* content = &item;
        if (item.findChild(kComplexContent))
        {
            content = &onlyChildOf(item, onlyChildOf(item, item, kComplexContent), kExtension);
            inherit(type, content->getAttribute(kBase));
        }

        // Inherited fields come first and keep their index: with two fields in the base and three
        // here, the base's have 0 and 1 and the new ones 2 to 4. They are copies, so the class
        // does not point into its base.
        std::vector<CZelSchemaField> fields = type.m_base ? type.m_base->m_fields : std::vector<CZelSchemaField>();
        for (const CXmlElement* sequence : childrenOf(item, *content, kSequence))
            for (const CXmlElement* element : childrenOf(item, *sequence, CSchemaWriter::ELEMENT))
                fields.push_back(readField(item, *element));

        // The class's look-up tables point into this vector.
        type.m_fields.reserve(fields.size());
        for (auto& field : fields)
            addField(type, std::move(field));
        // Needs m_base, because the property may come from a base. An empty table means that the
        // objects are not stored.
        type.m_table = type.getProperty(kTableProperty).value_or("");
    }

    void inherit(CZelClass& type, std::string_view baseName)
    {
        const CZelClass* base = findClass(baseName);
        if (!base)
            refuseUnknown(type.m_declaration, baseName, "extends the unknown class '%s'", baseName);
        // defineClass copies the base's fields right after this call, so they have to be complete.
        // For a base that was defined earlier this does nothing.
        define(base->getClassName());
        type.m_base = base;
    }

    void addField(CZelClass& type, CZelSchemaField field) const
    {
        // Inherited fields were added before the class's own, so declaring one of them again is
        // refused as well.
        if (const CZelSchemaField* earlier = type.findField(field.name))
        {
            // A result set may ask for the same field twice.
            if (CZelSchemaAttributes::isDynamicSchemaName(type.getClassName()) && haveTheSameForm(*earlier, field))
                return;
            refuse(type.m_declaration, "has the field '%s' twice", field.name);
        }
        // Taken before the field is added, so the index equals its position in m_fields.
        field.index = type.m_fields.size();
        const CZelSchemaField& added = type.m_fields.emplace_back(std::move(field));
        type.m_fieldInterfaces.push_back(&added);
        type.m_fieldsByName.emplace(added.name, &added);
        if (added.name == sFIELD_NAME)
            type.m_nameField = &added;
    }

    CZelSchemaField readField(const CXmlElement& item, const CXmlElement& element)
    {
        CZelSchemaField field;
        field.name = nameOf(element);
        // The objects of a dynamic class only leave, as record sets, so their fields need no XML names.
        if (CZelSchemaAttributes::isDynamicSchemaName(nameOf(item)) ? field.name.empty() : !isXmlName(field.name))
            refuse(item, "has a field with the invalid name '%s'", field.name);
        // Must come before the defaults, which are parsed according to the type.
        readFieldType(item, element, field);

        const CZelString* maxOccurs = element.findAttribute(CFieldInfo::MAX_OCCURS);
        // "1" or no maxOccurs gives a single value and "unbounded" an array. A bound such as "5"
        // is refused.
        field.array = maxOccurs && *maxOccurs != "1";
        if (field.array && *maxOccurs != kUnbounded)
            refuse(item, "gives the field '%s' a maxOccurs that is neither 1 nor unbounded", field.name);
        // Either nillable="true" or minOccurs="0" makes the field optional. With neither it is
        // mandatory.
        field.mandatory = !isSet(element, CFieldInfo::NILLABLE) && element.getAttribute(CFieldInfo::MIN_OCCURS) != "0";
        field.weak = isSet(element, kWeak);

        // In the other mode the defaults are neither checked nor kept, and the field's list stays
        // empty.
        if (m_defaults == CZelSchema::EDefaults::Read)
        {
            const CZelString* objects = element.findAttribute(CSimpleTypeInfo::VXS_DEF_VALUES);
            // The framework's own attribute wins over "default" as soon as it is present, even if
            // it is empty.
            readDefaults(item, objects ? *objects : element.getAttribute("default"), field);
        }
        return field;
    }

    void readFieldType(const CXmlElement& item, const CXmlElement& element, CZelSchemaField& field)
    {
        const CZelString& typeName = element.getAttribute(CFieldInfo::TYPE);
        // The class is looked up but not defined, so a class may own objects of its own type
        // without counting as derived from itself.
        field.targetClass = findClass(typeName);
        auto type = field.targetClass ? CZelSimpleType{EZelValueType::Object} : findSimpleType(typeName);
        if (!type)
            refuseUnknown(item, typeName, "gives the field '%s' the unknown type '%s'", field.name, typeName);
        field.type = std::move(*type);

        const CZelString& target = element.getAttribute(kRefType);
        // The target class matters for references alone. A reference without one keeps a null
        // targetClass.
        if (field.type.valueType != EZelValueType::Reference || target.empty())
            return;
        field.targetClass = m_schema.findClass(withoutTypePrefix(target));
        if (!field.targetClass)
            refuseUnknown(item, target, "has the field '%s' refer to the unknown class '%s'", field.name, target);
    }

    void readDefaults(const CXmlElement& item, const CZelString& text, CZelSchemaField& field) const
    {
        try
        {
            // For an array "a;b" gives two defaults. For a single value it stays one text,
            // separator included.
            for (auto& option : field.array ? vxSplit(text, sMULTI_OPTIONS_SEPERATOR) : std::vector{text})
            {
                // A UID given for a reference is rewritten in the form of vxStringFromGUID2. A
                // text field that happens to hold a UID keeps its spelling.
                const auto uid = tag_vxGUID::parse(option);
                if (uid && field.type.valueType == EZelValueType::Reference)
                    option = vxStringFromGUID2(*uid);
                // An empty option is what remains of the name of an object that was not found.
                if (!option.empty())
                    field.defaults.push_back(field.parse(option));
            }
        }
        catch (const CZelException& fault)
        {
            refuse(item, "has a bad default value. %s", fault.getUserMessage());
        }
    }

    /// A class that derives from a view shows the same class, unless it names another.
    void linkToPrimaryClass(CZelClass& type) const
    {
        // The nearest class with the attribute decides, starting with the type itself. If that
        // class names itself, the walk ends and m_primary stays as it was.
        for (const CZelClass* ancestor = &type; ancestor; ancestor = ancestor->m_base)
        {
            const CZelString& name = ancestor->m_declaration.getAttribute(kPrimaryClass);
            if (name.empty())
                continue;
            const CZelClass* primary = m_schema.findClass(name);
            if (!primary)
                refuse(ancestor->m_declaration, "shows the unknown class '%s'", name);
            if (primary != ancestor)
                type.m_primary = primary;
            return;
        }
    }

    void checkStorage(const CZelClass& type) const
    {
        // A view must show a database class directly, not another view. m_primary is dereferenced
        // without a test, so it must be set even for a class that linkToPrimaryClass left alone.
        if (type.m_primary->isView())
            refuse(type.m_declaration, "shows '%s', which is no database class", type.getPrimaryClassName());
        const CZelSchemaField* name = type.m_nameField;
        // A class with a table needs a "name" that is a single String. An array of texts or an
        // Int32 of that name does not do.
        const bool hasName = name && !name->array && name->type.valueType == EZelValueType::String;
        if (!type.isView() && !type.m_table.empty() && !hasName)
            refuse(type.m_declaration, "has a table but no text field '%s'", sFIELD_NAME);
    }

    CZelSchema& m_schema;
    // Must stay before m_root, whose initializer reads the file from this member after the
    // constructor's argument was moved away.
    const std::string m_path;
    const CXmlElement m_root;
    const CZelSchema::EDefaults m_defaults;
    // Declared types that are not finished. The keys are views of names in m_root, which is
    // declared earlier and so outlives them.
    std::map<std::string_view, const CXmlElement*> m_undefined;
    std::set<const CXmlElement*> m_begun;
    bool m_classOnly = false;
};

// A failure leaves as an exception, so the caller gets a complete schema or none.
vxatlCComPtr<CZelSchema> CZelSchema::load(const std::string& path, EDefaults defaults)
{
    auto schema = vxMake<CZelSchema>();
    CZelSchemaLoader(*schema, path, defaults).loadAll();
    return schema;
}

void CZelSchema::loadClass(const std::string& path, const CZelString& className)
{
    // The defaults are read here whatever mode the schema itself was loaded with.
    CZelSchemaLoader(*this, path, EDefaults::Read).loadClass(className);
}

} // namespace vxzel
