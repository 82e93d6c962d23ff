#pragma once

#include "framework/RecordSets.h"

// The framework's own steps between objects, record sets and XML. Each throws a CZelException that says what is wrong.

namespace vxzel
{

/// What xml2set and set2xml do.
CkrsetSP readSetFromXml(std::string_view xml);
CZelString writeSetAsXml(const krset& set);

/// The reverse of zelObject2krset. The object must be of the class `expected` or of one derived from it.
IZelObjectSP readObjectFromSet(const krset& set, const CZelClass& expected);

} // namespace vxzel
