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
