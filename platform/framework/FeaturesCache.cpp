#include "framework/FeaturesCache.h"

#include "base/Text.h"

namespace vxzelutils
{

CFeaturesCache& CFeaturesCache::instance()
{
    static CFeaturesCache cache;
    return cache;
}

vxzel::CZelString CFeaturesCache::printFeatures() const
{
    return "Features: " + vxJoin({m_features.begin(), m_features.end()}, ", ");
}

} // namespace vxzelutils
