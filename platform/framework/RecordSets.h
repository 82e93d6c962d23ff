#pragma once

#include "framework/Containers.h"

#include <map>

// The framework's values as record sets, and the record sets that clients send as framework values.

namespace vxzel
{

/// An XML document as a record set: attributes are the members "@name", child elements the others.
/// False when the text is not XML.
bool xml2set(std::string_view xml, CkrsetSP& set);

/// The reverse. False when the set is a mere text, or holds a name or a text that XML cannot carry: `reason` names it.
bool set2xml(const krset& set, CZelString& xml, CZelString& reason);

/// What xml2set makes of the object's XML, without the way through the text.
CkrsetSP zelObject2krset(const IZelObject& object);

CkrsetSP zelVectObjContainer2krset(const CZelVectObjectContainer& container);
CkrsetSP zelStringVector2krset(const std::vector<CZelString>& texts);

/// An absent set is an empty list. Throws IllegalArgument for anything that is not a list of texts.
std::vector<CZelString> zelKrset2StringVector(const CkrsetSP& list);

/// False when the set is anything but named texts.
bool convertSet2VariablesVect(const krset& set, std::vector<tVariable>& variables);

/// Named texts: the modifiers of a query.
class CZelParamsHolder
{
public:
    /// Throws IllegalArgument when the set is anything but named texts.
    void fromKrset(const krset& set);

    /// Replaces a parameter of the same name.
    void addParam(const CZelString& name, CZelString value);
    bool hasParam(std::string_view name) const { return m_params.contains(name); }
    /// Empty for a parameter that is absent.
    const CZelString& getParam(std::string_view name) const;
    bool empty() const { return m_params.empty(); }

private:
    std::map<CZelString, CZelString, std::less<>> m_params;
};

/// One entry of "deref_list": {"result_set", "uids"}.
class CZelDereferenceRequest
{
public:
    explicit CZelDereferenceRequest(const krset& entry);

    const CZelString& getResultSet() const { return m_resultSet; }
    const std::vector<CZelString>& getUidContainer() const { return m_uids; }
    bool empty() const { return m_uids.empty(); }
    CZelString toString() const;

private:
    CZelString m_resultSet;
    std::vector<CZelString> m_uids;
};

/// The entries of "deref_list", in order. Throws IllegalArgument when it has another form.
class CZelDereferenceRequestMgr
{
public:
    explicit CZelDereferenceRequestMgr(const krset& list);

    auto begin() const { return m_requests.begin(); }
    auto end() const { return m_requests.end(); }

private:
    std::vector<CZelDereferenceRequest> m_requests;
};

} // namespace vxzel
