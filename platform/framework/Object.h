#pragma once

#include "framework/Schema.h"
#include "framework/Validation.h"

#include <span>

namespace vxzel
{

class CZelClass;
struct CZelSchemaField;
struct IZelObject;
using IZelObjectSP = vxatlCComPtr<IZelObject>;

/// A reference to an object, by its UID.
struct IZelRef : vxIUnknown
{
    virtual const CZelString& getUid() const = 0;
    virtual void setUid(CZelString uid) = 0;
};

using IZelRefSP = vxatlCComPtr<IZelRef>;

IZelRefSP vxzelCreateRef();

/// The value of a field or of an array's item: nil, an owned object, or a scalar or reference kept as its text.
class CZelFieldValue
{
public:
    CZelFieldValue();
    CZelFieldValue(CZelString text, EZelValueType type = EZelValueType::String);
    CZelFieldValue(const char* text);
    explicit CZelFieldValue(bool value);
    explicit CZelFieldValue(std::uint32_t value);
    CZelFieldValue(const IZelRefSP& reference);
    CZelFieldValue(IZelObjectSP object);

    EZelValueType getType() const { return m_type; }
    /// Whether the field is unset. There is no other kind of nil.
    bool isNil() const { return m_type == EZelValueType::Nil; }

    /// "true" or "false", a decimal number, a reference's UID, or the text itself; empty for nil and for an object.
    const CZelString& getAsString() const { return m_text; }
    /// The same, taken from a value that is about to go.
    CZelString takeText() && { return std::move(m_text); }
    /// 0 for nil. Throws when the value is no number that fits.
    std::int32_t getAsInt32() const;
    /// Empty unless the value is an owned object.
    const IZelObjectSP& getAsObject() const { return m_object; }

private:
    EZelValueType m_type = EZelValueType::Nil;
    CZelString m_text;
    IZelObjectSP m_object;
};

/// A handle to one field of one object. CZelCast turns it into the kind that it is.
struct IZelField : vxIUnknown
{
    virtual const CZelString& getName() const = 0;
    virtual bool isArray() const = 0;
    virtual const IZelSchemaField& getSchemaField() const = 0;
};

using IZelFieldSP = vxatlCComPtr<IZelField>;

struct IZelUnaryField : IZelField
{
    virtual void setValue(CZelFieldValue value) = 0;
    /// Sets a new owned object of the class, which may be written with its "vxo:", and answers it.
    virtual IZelObjectSP createObjectValue(std::string_view typeName) = 0;
};

struct IZelArrayField : IZelField
{
    virtual const std::vector<CZelFieldValue>& getValues() const = 0;
    virtual void insertValueAt(CZelFieldValue value, std::uint32_t position) = 0;
    virtual IZelObjectSP insertObjectValueAt(std::string_view typeName, std::uint32_t position) = 0;
};

/// Throws InvalidCast when the field is of the other kind.
template <class Kind>
Kind& CZelCast(IZelField& field)
{
    if (field.isArray() != std::is_same_v<Kind, IZelArrayField>)
        throw CZelException(EZelExceptionCode::InvalidCast, "Field " + field.getName() + " is of the other kind");
    return static_cast<Kind&>(field);
}

/// An object whose fields are typed by a class of the schema.
///
/// A path names a field, or leads to one through owned objects (`location\room`). A value is converted to the type of
/// the field that it is set into. An unknown field, or a value that does not fit, is a CZelException that names it.
struct IZelObject : vxIUnknown
{
    /// Empty for an owned object that was never given one.
    virtual const CZelString& getUid() const = 0;
    virtual void setUid(CZelString uid) = 0;

    /// The field "name"; empty when it is unset or the class has none.
    virtual const CZelString& getName() const = 0;
    virtual void setName(CZelString name) = 0;

    virtual const CZelString& getClassName() const = 0;
    virtual IZelClassInfoSP getClassInfo() const = 0;

    /// Whether the class has the field, be it set or not.
    virtual bool hasField(std::string_view path) const = 0;
    virtual IZelFieldSP getField(std::string_view path) = 0;

    /// The value of a field that is not an array. It lives until the field is changed.
    virtual const CZelFieldValue& getFieldValue(std::string_view path) const = 0;
    /// Makes the owned objects on the way. A nil value unsets the field, and an object is copied.
    virtual void setFieldValue(std::string_view path, CZelFieldValue value) = 0;

    virtual IZelRefSP getRef() const = 0;

    /// A new object of the same class with the same values and a UID of its own.
    virtual IZelObjectSP copy() const = 0;

    virtual CZelString toXml() const = 0;

    /// Adds to `results` an error for each mandatory field that is unset.
    virtual void validate(const CZelValidationInputParameters& input, IZelResultContainer& results) const = 0;
};

/// The framework's own implementation of an object.
class CZelObject final : public vxatlCComObjectRootEx<IZelObject>
{
public:
    /// An object with no UID and no value set.
    explicit CZelObject(const CZelClass& type);
    /// Copies the UID and the values, and with them the owned objects.
    CZelObject(const CZelObject& other);
    CZelObject& operator=(const CZelObject&) = delete;

    /// Throws InvalidCast for another implementation.
    static const CZelObject& from(const IZelObject& object);
    static CZelObject& from(IZelObject& object);

    const CZelString& getUid() const override { return m_uid; }
    void setUid(CZelString uid) override { m_uid = std::move(uid); }
    const CZelString& getName() const override;
    void setName(CZelString name) override;
    const CZelString& getClassName() const override;
    IZelClassInfoSP getClassInfo() const override { return m_class; }
    bool hasField(std::string_view path) const override;
    IZelFieldSP getField(std::string_view path) override;
    const CZelFieldValue& getFieldValue(std::string_view path) const override;
    void setFieldValue(std::string_view path, CZelFieldValue value) override;
    IZelRefSP getRef() const override;
    IZelObjectSP copy() const override;
    CZelString toXml() const override;
    void validate(const CZelValidationInputParameters& input, IZelResultContainer& results) const override;

    /// The id of the live entity that keeps the object up to date. It is sent as "@live_id", and is not content.
    void setLiveId(CZelString liveId) { m_liveId = std::move(liveId); }
    const CZelString& getLiveId() const { return m_liveId; }

    /// Whether a field was set since the mark was last cleared.
    bool isModified() const { return m_modified; }
    void setModified(bool modified) { m_modified = modified; }

    // For the framework's own use. `field` is one of the class's, and values are taken unchecked.
    const CZelClass& getClass() const;
    /// An array's items; of another field its one value, or none.
    std::span<const CZelFieldValue> getValues(const CZelSchemaField& field) const;
    /// Appends to an array, or sets another field.
    void addValue(const CZelSchemaField& field, CZelFieldValue value);
    void unset(const CZelSchemaField& field);

private:
    template <class Kind>
    class CFieldHandle;
    class CUnaryField;
    class CArrayField;

    /// Only one of the two is used, according to the kind of the field.
    struct Slot
    {
        CZelFieldValue value;
        std::vector<CZelFieldValue> items;
    };

    Slot& change(const CZelSchemaField& field);

    IZelClassInfoSP m_class;
    CZelString m_uid;
    CZelString m_liveId;
    std::vector<Slot> m_slots;
    bool m_modified = false;
};

/// A digest of the object's class, UID and values.
std::string zelCreateObjMD5(const IZelObject& object);
std::string zelCreateStringMD5(std::string_view text);

} // namespace vxzel

namespace vxzelutils
{

/// Traces `prefix` and the object's XML, when that level is on.
void printZelObject(const char* topic, int level, std::string_view prefix, const vxzel::IZelObject& object);

} // namespace vxzelutils
