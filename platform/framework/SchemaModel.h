#pragma once

#include "base/RecordSet.h"
#include "framework/Object.h"

#include <deque>
#include <map>
#include <unordered_map>

// A loaded schema, as the framework itself sees it. Others use IZelClassInfo and IZelSchemaField.

namespace vxzel
{

class CZelSchema;

/// `typeName` without its "vxo:", if it has one.
std::string_view withoutTypePrefix(std::string_view typeName);

/// The one text by which a scalar or a reference is kept; nothing when `text` is no value of the type.
std::optional<CZelString> canonicalText(EZelValueType type, std::string_view text);

struct CZelSimpleType
{
    EZelValueType valueType = EZelValueType::String;
    /// The values allowed; empty for any.
    std::vector<CZelString> enumeration;
};

struct CZelSchemaField final : IZelSchemaField
{
    const CZelString& getName() const override { return name; }
    EZelValueType getValueType() const override { return type.valueType; }
    bool isArray() const override { return array; }
    CZelString getTypeText() const override;

    bool ownsObjects() const { return type.valueType == EZelValueType::Object; }

    /// The text as a value of this field's type, or IllegalValue.
    CZelFieldValue parse(std::string_view text) const;

    /// Throws IllegalValue: "The field 'x' " and the complaint.
    [[noreturn]] void refuse(std::string_view complaint) const;

    CZelString name;
    /// Its place among the fields of its class, which is the same in every derived class.
    size_t index = 0;
    CZelSimpleType type;
    /// The class of an owned object, or that of a reference's target when the schema gives it.
    const CZelClass* targetClass = nullptr;
    bool array = false;
    bool mandatory = false;
    bool weak = false;
    std::vector<CZelFieldValue> defaults;
};

/// A class has no count of its own: holding it holds its schema. So classes may refer to each other freely.
class CZelClass final : public IZelClassInfo
{
public:
    CZelClass(CZelSchema& schema, const CXmlElement& type);
    CZelClass(const CZelClass&) = delete;
    CZelClass& operator=(const CZelClass&) = delete;

    vxStatus QueryInterface(const tag_vxGUID& iid, void** out) override;
    std::uint32_t AddRef() override;
    std::uint32_t Release() override;

    const CZelString& getClassName() const override { return m_name->name(); }
    const CZelString& getPrimaryClassName() const override { return m_primary->getClassName(); }
    const CZelString& getTableName() const override { return m_primary->m_table; }
    bool isDerivedFrom(std::string_view className) const override;
    std::optional<CZelString> getProperty(std::string_view name) const override;
    const std::vector<const IZelSchemaField*>& getFields() const override { return m_fieldInterfaces; }

    IZelClassInfoSP hold() const { return const_cast<CZelClass*>(this); }
    const CZelSchema& getSchema() const { return m_schema; }
    const CZelClass* getBase() const { return m_base; }
    /// The named class, which must be this one or derive from it.
    const CZelClass& getDerivedClass(std::string_view name) const;
    /// Whether it only shows another class.
    bool isView() const { return m_primary != this; }
    /// Its xs:complexType, without children.
    const CXmlElement& getDeclaration() const { return m_declaration; }
    /// Its name as a text that the record sets of all its objects share.
    const CkrsetSP& getNameAsSet() const { return m_name; }

    const std::vector<CZelSchemaField>& getSchemaFields() const { return m_fields; }
    /// These three are null when the class has no such field.
    const CZelSchemaField* findField(std::string_view name) const;
    const CZelSchemaField* getNameField() const { return m_nameField; }
    const CZelSchemaField* getMetaInfoField() const;

    [[noreturn]] void refuseUnknownField(std::string_view path) const;

private:
    friend class CZelSchemaLoader;

    CZelSchema& m_schema;
    CXmlElement m_declaration;
    CkrsetSP m_name;
    CZelString m_table;
    const CZelClass* m_base = nullptr;
    const CZelClass* m_primary = this;
    std::vector<CZelSchemaField> m_fields;
    std::vector<const IZelSchemaField*> m_fieldInterfaces;
    std::unordered_map<std::string_view, const CZelSchemaField*> m_fieldsByName;
    const CZelSchemaField* m_nameField = nullptr;
};

/// Types are only ever added to a schema. A faulty one is IllegalSchema, with a message that names the culprit.
class CZelSchema final : public vxatlCComObjectRootEx<>
{
public:
    enum class EDefaults
    {
        Read,
        Ignore
    };

    static vxatlCComPtr<CZelSchema> load(const std::string& path, EDefaults defaults);

    /// Adds one class of the file, or on failure nothing.
    void loadClass(const std::string& path, const CZelString& className);

    const CZelClass* findClass(std::string_view name) const;
    /// Throws UnknownClass.
    const CZelClass& getClass(std::string_view name) const;

    /// The classes that `load` read, in the order of the file.
    const std::vector<const CZelClass*>& getStaticClasses() const { return m_staticClasses; }

private:
    friend class CZelSchemaLoader;

    std::deque<CZelClass> m_classes;
    std::unordered_map<std::string_view, CZelClass*> m_classesByName;
    std::vector<const CZelClass*> m_staticClasses;
    std::map<CZelString, CZelSimpleType, std::less<>> m_simpleTypes;
};

} // namespace vxzel
