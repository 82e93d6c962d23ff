#pragma once

#include "base/Component.h"
#include "framework/Xml.h"

#include <optional>

// A schema is an XSD document. A class is a top-level xs:complexType that may extend another, and each xs:element of
// its sequence is a field:
//
//     <xs:complexType name="host" vxs:table="hosts">
//       <xs:complexContent><xs:extension base="vxo:tavel_mark_object"><xs:sequence>
//         <xs:element name="rank" type="vxo:num" nillable="true" default="1"/>
//         <xs:element name="tags" type="vxo:string" minOccurs="0" maxOccurs="unbounded" vxs:ordered="true"/>
//         <xs:element name="parent" type="vxo:objref" nillable="true" vxs:refType="host" vxs:weak="true"/>
//         <xs:element name="location" type="vxo:location" nillable="true"/>
//       </xs:sequence></xs:extension></xs:complexContent>
//     </xs:complexType>

namespace vxzel
{

/// The prefix of a type name, and that of the framework's own attributes.
inline constexpr std::string_view sTYPE_PREFIX = "vxo:";
inline constexpr std::string_view sATTRIBUTE_PREFIX = "vxs:";

/// The base of every class whose objects have a UID; it has only the field sFIELD_META_INFO.
inline constexpr char sCLASS_OBJECT_BASE[] = "tavel_mark_object_base";
inline constexpr char sFIELD_NAME[] = "name";
inline constexpr char sFIELD_META_INFO[] = "meta_info";
inline constexpr char sFIELD_TAVELMARK_OBJID[] = "tavelmark_objid";

/// In "vxs:defValues" and "vxs:lastInField": `hosts:web1;hosts:web2`.
inline constexpr char sMULTI_OPTIONS_SEPERATOR = ';';
inline constexpr char sTABLE_OBJ_NAME_SEPERATOR = ':';

struct CZelSchemaAttributes
{
    static constexpr std::string_view DYNAMIC_PREFIX = "__dynamic";

    static bool isDynamicSchemaName(std::string_view name) { return name.starts_with(DYNAMIC_PREFIX); }
};

enum class EZelValueType
{
    Nil = 0,
    String,
    Bool,
    Int32,
    UInt32,
    Int64,
    UInt64,
    /// An owned object.
    Object,
    Reference = 0x200
};

/// The definition of one field. It lives as long as its class.
struct IZelSchemaField
{
    virtual const CZelString& getName() const = 0;
    /// The type of the value, or of each item of an array.
    virtual EZelValueType getValueType() const = 0;
    virtual bool isArray() const = 0;
    /// "type:" and the class of an owned object or of a reference's target; empty when there is none.
    virtual CZelString getTypeText() const = 0;

protected:
    ~IZelSchemaField() = default;
};

struct IZelClassInfo : vxIUnknown
{
    virtual const CZelString& getClassName() const = 0;

    /// The database class that this class shows: its "vxs:primaryNoviClassName", or else itself.
    virtual const CZelString& getPrimaryClassName() const = 0;

    /// The "vxs:table" of the class, its bases or its primary class; empty when its objects are not stored.
    virtual const CZelString& getTableName() const = 0;

    /// Whether this is the named class or derives from it.
    virtual bool isDerivedFrom(std::string_view className) const = 0;

    /// A class property is a "vxs:" attribute of the class or of a base, named without the prefix.
    virtual std::optional<CZelString> getProperty(std::string_view name) const = 0;

    /// Inherited fields first.
    virtual const std::vector<const IZelSchemaField*>& getFields() const = 0;
};

using IZelClassInfoSP = vxatlCComPtr<IZelClassInfo>;

/// Is told of each class of a schema by createSchemaProducts.
class CZelSchemaProductsBuilder
{
public:
    virtual ~CZelSchemaProductsBuilder() = default;

    virtual void setClassName(const CZelString& className) = 0;
    /// `type` is the xs:complexType of the class just named, with its own attributes only.
    virtual void setAttributes(const CXmlElement& type) = 0;
};

} // namespace vxzel
