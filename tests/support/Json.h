#pragma once

#include "base/RecordSet.h"

#include <concepts>
#include <iosfwd>
#include <utility>

/// A record set, written and read the way its JSON looks. Every scalar is a text.
/// Asking for what is not there gives an absent value, so a wrong reply fails a comparison instead of crashing.
class Json
{
public:
    Json() = default;
    Json(CkrsetSP set) : m_set(std::move(set)) {}
    Json(std::string text) : m_set(krobj_newtext(std::move(text))) {}
    Json(const char* text) : Json(std::string(text)) {}
    Json(const std::vector<std::string>& texts);

    template <std::integral Number>
    Json(Number number) : Json(std::to_string(number))
    {}

    /// Throws when the text is not JSON.
    static Json parse(std::string_view json);

    /// `Json::object({{"uid", uid}, {"lock", 0}})`; absent values are left out.
    static Json object(const std::vector<std::pair<std::string, Json>>& members = {});
    static Json list(const std::vector<Json>& items = {});

    bool exists() const { return static_cast<bool>(m_set); }
    Json operator[](std::string_view member) const;
    Json at(size_t index) const;
    size_t size() const;

    /// Empty for an absent value.
    const std::string& text() const;
    std::vector<Json> items() const;
    /// The items as texts; with `member`, that member of each item.
    std::vector<std::string> texts(std::string_view member = {}) const;
    std::vector<std::string> memberNames() const;

    /// A copy with the member set, or removed when the value is absent.
    Json with(std::string_view member, const Json& value) const;

    const CkrsetSP& set() const { return m_set; }
    std::string dump() const;

    /// Members must also stand in the same order.
    friend bool operator==(const Json& left, const Json& right) { return left.dump() == right.dump(); }
    friend std::ostream& operator<<(std::ostream& out, const Json& json);

private:
    CkrsetSP m_set;
};
