#pragma once

#include "db/FieldType.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct CFieldDefinition
{
    std::string name;
    /// The type of the value, or of each item of a container; never Container.
    novix::EFieldValueType type = novix::EFieldValueType::String;
    bool isContainer = false;
    bool mayBeEmpty = true;
    /// A reference that does not keep its target from being deleted. Those in a container never do.
    bool isWeak = false;
    /// The class that an owned object or a reference's target is, or derives from; empty for any.
    std::string className;

    /// Whether the field's references keep their targets from being deleted.
    bool IsStrong() const { return !isWeak && !isContainer; }
};

struct CClassDefinition
{
    std::string name;
    std::string baseName;
    /// Empty for a class whose objects are only ever owned by others, or never stored.
    std::string table;
    /// Whether the names in that table are managed by the management web service.
    bool hasWebServiceNames = false;
    /// Inherited fields first. In a class with a table, the object's name is not among them.
    std::vector<CFieldDefinition> fields;

    /// Null for an unknown field.
    const CFieldDefinition* FindField(std::string_view fieldName) const;
};

/// The classes, and through them the tables, of one database. It is fixed while the database is open.
/// Copies share the definitions.
class COMISchemaClassMgr
{
public:
    using Classes = std::map<std::string, CClassDefinition, std::less<>>;

    explicit COMISchemaClassMgr(std::vector<CClassDefinition> classes);

    /// Null for an unknown class.
    const CClassDefinition* FindClass(std::string_view name) const;

    const Classes& GetClasses() const;

    /// The classes whose objects the table holds; none for an unknown table.
    const std::vector<const CClassDefinition*>& GetClassesOfTable(std::string_view table) const;

    /// Whether `definition` is the class `baseName` or derives from it. Every class is a kind of the empty name.
    bool IsKindOf(const CClassDefinition& definition, std::string_view baseName) const;

private:
    struct Catalog;
    std::shared_ptr<const Catalog> m_catalog;
};
