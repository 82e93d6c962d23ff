#pragma once

#include "base/Component.h"
#include "db/FieldType.h"
#include "framework/Types.h"

#include <map>
#include <string_view>

/// The schema attributes of one field of a dynamic class. CFieldInfo has their names.
class CZelFlatObjectFieldProps final : public vxatlCComObjectRootEx<>
{
public:
    /// Throws IllegalArgument, and keeps the first value, when the name is already there.
    void addAttribute(vxzel::CZelString a_sName, vxzel::CZelString a_sValue);

    /// Null when there is no such attribute.
    const vxzel::CZelString* findAttribute(std::string_view a_sName) const;

    int getAttributeCount() const { return static_cast<int>(m_moAttributes.size()); }

    /// The attributes stand in the order of their names. Throws IllegalIndex.
    void getAttributeAt(int a_iIndex, vxzel::CZelString& a_sName, vxzel::CZelString& a_sValue) const;

    bool hasSameAttributes(const CZelFlatObjectFieldProps& a_oOther) const
    {
        return m_moAttributes == a_oOther.m_moAttributes;
    }

    novix::EFieldValueType getFieldType() const { return m_eFieldType; }
    void setFieldType(novix::EFieldValueType a_eType) { m_eFieldType = a_eType; }

    /// `name#a_type#vxo:string`, for traces.
    vxzel::CZelString toString() const;

private:
    std::map<vxzel::CZelString, vxzel::CZelString, std::less<>> m_moAttributes;
    novix::EFieldValueType m_eFieldType = novix::EFieldValueType::None;
};

using CZelFlatObjectFieldPropsSP = vxatlCComPtr<CZelFlatObjectFieldProps>;
using CZelFieldPropsList = std::vector<CZelFlatObjectFieldPropsSP>;
