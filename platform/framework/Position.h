#pragma once

#include "base/Trace.h"
#include "framework/Exception.h"

namespace vxzel
{

/// Inserts before the item at `position`, which may be the number of items or AT_END_POS. Throws IllegalIndex.
template <class Item>
void insertAt(std::vector<Item>& items, Item item, std::uint32_t position)
{
    if (position != AT_END_POS && position > items.size())
        throw CZelException(EZelExceptionCode::IllegalIndex,
                            vxFormat("There is no position %u among %u items", position, items.size()));
    items.insert(position == AT_END_POS ? items.end() : items.begin() + position, std::move(item));
}

} // namespace vxzel
