#pragma once

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// Equality that ignores the case of ASCII letters.
bool vxEqualsIgnoringCase(std::string_view left, std::string_view right);

/// `text` without the white space at its ends.
std::string_view vxTrim(std::string_view text);

/// The pieces between separators, empty ones included; none for an empty text.
std::vector<std::string> vxSplit(std::string_view text, char separator);

std::string vxJoin(const std::vector<std::string>& pieces, std::string_view separator);

/// The high bit of each byte of `word` (a word of bytes read from a text) that is below `n` or not ASCII, and perhaps
/// of bytes above such a one: a word has none of those bytes when the answer is 0. Texts are checked a word at a time
/// so.
template <class Word>
constexpr Word vxBytesBelowOrBeyondAscii(Word word, std::uint8_t n)
{
    constexpr auto kOnes = static_cast<Word>(0x0101010101010101);
    constexpr auto kHighBits = static_cast<Word>(0x8080808080808080);
    return static_cast<Word>(((word - kOnes * n) | word) & kHighBits);
}

/// Whether `text` is well-formed UTF-8.
bool vxIsUtf8(std::string_view text);

/// Whether `text` is well-formed UTF-8 made only of characters that an XML document can carry.
bool vxIsXmlText(std::string_view text);

/// `text` with every byte that is not part of a well-formed UTF-8 sequence replaced by U+FFFD.
std::string vxRepairUtf8(std::string_view text);

/// The decimal number that is the whole of `text`; nothing when it is anything else or does not fit.
template <class Number>
std::optional<Number> vxParseNumber(std::string_view text)
{
    Number number{};
    const char* const end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, number);
    return error == std::errc() && stop == end ? std::optional(number) : std::nullopt;
}
