#pragma once

#include "db/Object.h"

/// A database object as the database server hands it out. novix::CObj is the convenient handle to one.
struct INOVISharedObj : vxIUnknown
{
    /// What visibilityState answers for an object that clients may see.
    static constexpr int kVisible = 1;

    virtual const std::string& GetUID() const = 0;

    /// Fails when the field is unknown or unset.
    virtual vxStatus GetField(std::string_view name, novix::CFieldValue& value) const = 0;

    /// The definition of the field at a path into owned objects (`location\room`), or null.
    virtual const CFieldDefinition* GetFieldDefinition(std::string_view path) const = 0;

    /// Stored objects are visible; a component may hide one that it has in memory.
    virtual int visibilityState() const = 0;
    virtual void setVisibilityState(int state) = 0;
};

using INOVISharedObjSP = vxatlCComPtr<INOVISharedObj>;

/// The database's own implementation of an object.
class CSrvObj : public vxatlCComObjectRootEx<INOVISharedObj>
{
public:
    /// A row, until it is initialised.
    CSrvObj() = default;

    /// Which fields of its class an object read in part holds: for each place in the class, the place of its value
    /// among those held, or kLeftOut. Null for an object that holds all.
    static constexpr std::uint32_t kLeftOut = ~std::uint32_t{0};
    using HeldFields = std::shared_ptr<const std::vector<std::uint32_t>>;

    /// Takes `values` unchecked: one for each field of `definition`, which is one of `classes`, or with `held` one for
    /// each field held. An object that holds only some fields fails to give any other, so that no reader takes a field
    /// left out for an unset one, and cannot be stored.
    CSrvObj(const COMISchemaClassMgr& classes, const CClassDefinition& definition,
            std::vector<novix::CFieldValue> values, bool isOwned, HeldFields held = {});

    /// A new object of the class, with no field set.
    vxStatus Init(const COMISchemaClassMgr& classes, std::string_view className);

    /// An owned object from the record set that novix::CObj::GetObjectSet gave.
    vxStatus Init(const COMISchemaClassMgr& classes, const krset& objectSet);

    /// The same for an object of `table`.
    vxStatus Init(const COMISchemaClassMgr& classes, const krset& objectSet, std::string_view table);

    const std::string& GetUID() const override;
    vxStatus GetField(std::string_view name, novix::CFieldValue& value) const override;
    const CFieldDefinition* GetFieldDefinition(std::string_view path) const override;
    int visibilityState() const override;
    void setVisibilityState(int state) override;

    /// Gives the object a field that its class does not have, which makes it a row that cannot be stored.
    void SetRowField(std::string_view name, novix::CFieldValue value);
    bool IsRow() const { return !m_class || !m_rowFields.empty(); }
    bool IsPartial() const { return m_held != nullptr; }

    /// Like Init, but they throw NOVI_E_INVALID.
    void Reset(const COMISchemaClassMgr& classes, std::string_view className, bool isOwned);
    void Read(const COMISchemaClassMgr& classes, const krset& objectSet, bool isOwned);

private:
    friend class novix::CObj;
    friend class novix::CFieldFinder;

    const novix::CFieldValue& field(std::string_view name) const;
    /// The value of the field at that place in the class, which has that name.
    const novix::CFieldValue& valueAt(size_t place, std::string_view name) const;
    /// Fails for an object read in part.
    const std::vector<novix::CFieldValue>& values() const;
    [[noreturn]] void failLeftOut(std::string_view name) const;
    void setField(std::string_view name, novix::CFieldValue value);
    void checkItem(const CFieldDefinition& definition, const novix::CFieldValue& item) const;
    const CFieldDefinition& definitionOf(std::string_view name) const;
    novix::CFieldValue readItem(const CFieldDefinition& definition, const krset& itemSet) const;

    std::optional<COMISchemaClassMgr> m_classes;
    const CClassDefinition* m_class = nullptr;
    std::string m_uid;
    std::string m_name;
    std::vector<novix::CFieldValue> m_values;
    HeldFields m_held;
    std::vector<std::pair<std::string, novix::CFieldValue>> m_rowFields;
    std::map<std::string, std::string, std::less<>> m_adminValues;
    int m_visibility = kVisible;
    bool m_isOwned = false;
};

/// Names one stored object to the locks manager.
class CRefObj
{
public:
    /// Fails for a malformed UID.
    vxStatus Init(std::string table, std::string name, std::string uid);

    const novix::CRef& GetRef() const { return m_ref; }

private:
    novix::CRef m_ref;
};

/// Names one stored object to NOVISrvObj_GetReferrals.
class CSrvRefObj : public vxatlCComObjectRootEx<>
{
public:
    vxStatus Init(const INOVISharedObj& object);
    vxStatus Serialize(CkrsetSP& referenceSet) const;

private:
    std::string m_uid;
};

/// The topic of traces about server objects, and the class name that they give for an object not yet made.
inline constexpr char g_szNOVI_TDERROR[] = "NOVI";
inline constexpr char g_szNOVI_CLASS_INSTALL_STATUS[] = "install_status";
