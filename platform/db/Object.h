#pragma once

#include "base/RecordSet.h"
#include "db/ClassManager.h"
#include "db/NovixException.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

class CSrvObj;
struct INOVISharedObj;

namespace novix
{

class CFieldValue;

/// A reference to a stored object. The UID alone identifies the target; one read from a field has only that.
struct CRef
{
    std::string table;
    std::string name;
    std::string uid;

    bool IsEmpty() const { return table.empty() && name.empty() && uid.empty(); }
};

/// The items of a container, in order.
using CCont = std::vector<CFieldValue>;

/// A handle to a database object in memory; copies share the object. Changing it stores nothing until it is given to
/// CRealTransaction::updateObject. Every operation but IsNull and SetNull needs a handle that is not null.
class CObj
{
public:
    CObj();
    explicit CObj(vxatlCComPtr<INOVISharedObj> object);
    /// One that the database made: it needs no cast, which spares each object that a query decodes 110 instructions
    /// (4%).
    explicit CObj(vxatlCComPtr<CSrvObj> object) noexcept;
    CObj(const CObj&);
    CObj(CObj&&) noexcept;
    CObj& operator=(CObj) noexcept;
    ~CObj();

    /// An object of no class, with a new UID, that takes any field and cannot be stored: a count, or a row that a
    /// query handler makes up.
    static CObj NewRow();

    bool IsNull() const;
    void SetNull();

    /// Empty for an owned object, as are its name and table.
    const std::string& GetObjectUid() const;
    tag_vxGUID GetUID() const;
    const std::string& GetName() const;
    const std::string& GetTableName() const;
    const std::string& GetClassNameA() const;
    void SetObjectUid(std::string uid);
    /// The UID of the object, which this handle then lets go of: moved out of it when no other handle holds it. A row
    /// of a long reply is then spared a copy of its UID, and a reply of 10,000 rows of four fields takes 1.2% fewer
    /// instructions.
    std::string TakeObjectUid() &&;
    void SetName(std::string name);

    /// Whether the field holds a value. An empty container is unset.
    bool HasField(std::string_view name) const;

    /// A value of type None when the field is unset or unknown. It lives until the object is changed.
    const CFieldValue& GetField(std::string_view name) const;

    /// A value of type None unsets the field. Throws NOVI_E_INVALID for an unknown field or a value of another type.
    void SetField(std::string_view name, CFieldValue value);

    /// Null for a row.
    const CClassDefinition* GetClassDefinition() const;

    /// One value for each field of the class, in the order of its definition. Fails for an object read in part.
    const std::vector<CFieldValue>& GetFields() const;

    /// Whether a query read only some fields of the object (CSelection::fields), whose others it fails to give.
    bool IsPartial() const;

    /// A new owned object of a class of this object's database, to be set into one of its fields.
    CObj NewOwnedObject(std::string_view className) const;

    /// Administrative values are texts that a component attaches to an object in memory. They are not stored.
    bool HasAdminInfoField(std::string_view name) const;
    const std::string& GetAdminInfoValue(std::string_view name) const;
    void SetAdminInfoValue(std::string_view name, std::string value);

    /// The object as a record set named after it: "@class", "@uid", "@table", then each field that is set.
    CkrsetSP GetObjectSet() const;

    INOVISharedObj& GetNoviObject() const;

private:
    friend class CFieldFinder;

    vxatlCComPtr<CSrvObj> m_object;
};

/// Finds a field of many objects by its name once for each class, and then by its place in the class: reading the
/// columns of the rows of a query then compares no names, and a reply of 10,000 rows of four fields takes 1.6% fewer
/// instructions.
class CFieldFinder
{
public:
    explicit CFieldFinder(std::string name) : m_name(std::move(name)) {}

    /// As object.GetField(name).
    const CFieldValue& Of(const CObj& object);

private:
    static constexpr size_t kNoPlace = ~size_t{0};

    std::string m_name;
    /// The class of the last object asked about, and the place of the field in it.
    const CClassDefinition* m_class = nullptr;
    size_t m_place = kNoPlace;
};

/// The value of one field. The alternatives stand in the order of EFieldValueType.
class CFieldValue : public std::variant<std::monostate, std::string, bool, std::int32_t, std::uint32_t, std::int64_t,
                                        std::uint64_t, CObj, CRef, CCont>
{
public:
    using variant::variant;

    /// Reads a scalar or a reference from its text. Throws NOVI_E_INVALID when the text is no value of that type.
    static CFieldValue FromString(EFieldValueType type, std::string_view text);
    static std::optional<CFieldValue> TryFromString(EFieldValueType type, std::string_view text);

    EFieldValueType GetType() const { return static_cast<EFieldValueType>(index()); }

    /// The value, which must be of that type: `value.As<CObj>()`.
    template <class T>
    const T& As() const
    {
        return std::get<T>(*this);
    }

    /// A scalar's text ("true" or "false" for a boolean) or a reference's UID; empty for anything else.
    std::string ToString() const;
};

} // namespace novix
