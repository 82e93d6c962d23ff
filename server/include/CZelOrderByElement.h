#pragma once

#include "framework/Types.h"

#include <string_view>

/// One item of an ORDER BY list.
class CZelOrderByElement
{
public:
    CZelOrderByElement(std::string_view a_sPath, bool a_bAscending) : m_sPath(a_sPath), m_bAscending(a_bAscending) {}

    const vxzel::CZelString& getPath() const { return m_sPath; }
    bool isAscending() const { return m_bAscending; }
    const char* getDirection() const { return m_bAscending ? "asc" : "desc"; }

    /// Such as "name asc".
    vxzel::CZelString toString() const { return m_sPath + ' ' + getDirection(); }

private:
    vxzel::CZelString m_sPath;
    bool m_bAscending;
};
