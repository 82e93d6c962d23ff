#include "base/Guid.h"

#include <uuid/uuid.h>

#include <algorithm>

tag_vxGUID vxCreateGuid()
{
    tag_vxGUID guid;
    uuid_generate_random(guid.bytes.data());
    return guid;
}

std::string vxStringFromGUID2(const tag_vxGUID& guid)
{
    constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text = "{00000000-0000-0000-0000-000000000000}";

    size_t position = 0;
    for (const auto byte : guid.bytes)
    {
        position += tag_vxGUID::isDashAt(position);
        text[++position] = kDigits[byte >> 4];
        text[++position] = kDigits[byte & 0x0F];
    }
    return text;
}

vxStatus vxIIDFromString(std::string_view text, tag_vxGUID& guid)
{
    const auto parsed = tag_vxGUID::parse(text);
    if (!parsed)
        return vxE_INVALIDARG;
    guid = *parsed;
    return vxS_OK;
}

vxStatus vxGUIDFromString(std::string_view text)
{
    return tag_vxGUID::parse(text) ? vxS_OK : vxE_INVALIDARG;
}

bool vxIsUid(std::string_view text)
{
    return text.starts_with('{') && tag_vxGUID::parse(text) &&
           std::none_of(text.begin(), text.end(), [](char c) { return c >= 'a' && c <= 'f'; });
}

std::string vxCreateUid()
{
    return vxStringFromGUID2(vxCreateGuid());
}
