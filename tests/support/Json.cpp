#include "support/Json.h"

#include "host/Wire.h"

#include <ostream>

Json::Json(const std::vector<std::string>& texts) : Json(list({texts.begin(), texts.end()})) {}

Json Json::parse(std::string_view json)
{
    return wire::parse(json);
}

Json Json::object(const std::vector<std::pair<std::string, Json>>& members)
{
    const auto set = krobj_new();
    for (const auto& [name, value] : members)
        if (value.exists())
            set->append(name, value.m_set);
    return set;
}

Json Json::list(const std::vector<Json>& items)
{
    const auto set = krobj_newlist();
    for (const auto& item : items)
        set->append({}, item.m_set);
    return set;
}

Json Json::operator[](std::string_view member) const
{
    return m_set ? m_set->get(member) : CkrsetSP();
}

Json Json::at(size_t index) const
{
    return index < size() ? m_set->members()[index].value : CkrsetSP();
}

size_t Json::size() const
{
    return m_set ? m_set->members().size() : 0;
}

const std::string& Json::text() const
{
    static const std::string kAbsent;
    return m_set ? m_set->name() : kAbsent;
}

std::vector<Json> Json::items() const
{
    std::vector<Json> items;
    for (size_t i = 0; i < size(); ++i)
        items.push_back(at(i));
    return items;
}

std::vector<std::string> Json::texts(std::string_view member) const
{
    std::vector<std::string> texts;
    for (const auto& item : items())
        texts.push_back((member.empty() ? item : item[member]).text());
    return texts;
}

std::vector<std::string> Json::memberNames() const
{
    std::vector<std::string> names;
    for (size_t i = 0; i < size(); ++i)
        names.push_back(m_set->members()[i].name);
    return names;
}

Json Json::with(std::string_view member, const Json& value) const
{
    const auto copy = krobj_new();
    for (size_t i = 0; i < size(); ++i)
        if (const auto& [name, old] = m_set->members()[i]; name != member || value.exists())
            copy->append(name, old);
    if (value.exists())
        copy->set(member, value.m_set);
    return copy;
}

std::string Json::dump() const
{
    if (!m_set)
        return "(absent)";
    std::string json;
    wire::write(*m_set, json);
    return json;
}

std::ostream& operator<<(std::ostream& out, const Json& json)
{
    return out << json.dump();
}
