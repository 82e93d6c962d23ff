#pragma once

#include "framework/Types.h"

#include <set>
#include <string_view>

namespace vxzelutils
{

/// The features that the installed plugins enable. They switch the macros of queries and result sets.
class CFeaturesCache
{
public:
    static CFeaturesCache& instance();

    void addFeature(const vxzel::CZelString& name) { m_features.insert(name); }
    bool isFeatureEnabled(std::string_view name) const { return m_features.contains(name); }
    vxzel::CZelString printFeatures() const;

private:
    std::set<vxzel::CZelString, std::less<>> m_features;
};

} // namespace vxzelutils
