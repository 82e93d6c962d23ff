#pragma once

#include "db/engine/Sqlite.h"

#include <array>
#include <bit>
#include <span>

namespace novix::engine
{

/// The statements that insert rows of one shape many at a time: 128 rows a statement, and what is left by halves of
/// that, so that eight prepared statements serve any number of rows.
class BulkInsert
{
public:
    static constexpr size_t kMostRowsAtOnce = 128;

    /// The length of the longest statement, so that it can be checked against the connection's cache of statements.
    static constexpr size_t longestText(std::string_view head, std::string_view values)
    {
        return head.size() + kMostRowsAtOnce * values.size() + kMostRowsAtOnce - 1;
    }

    /// Each statement is `head` followed by `values`, the parameters of one row, once for each row, with commas.
    BulkInsert(std::string_view head, std::string_view values);

    /// Inserts a row for each entry, whose values `bind(statement, entry)` binds. Texts and blobs are bound without a
    /// copy: they must outlive the call.
    template <class Entry, class Bind>
    void run(Connection& connection, std::span<const Entry> entries, const Bind& bind) const
    {
        for (size_t i = 0; i < m_texts.size(); ++i)
            for (const size_t rows = kMostRowsAtOnce >> i; entries.size() >= rows; entries = entries.subspan(rows))
            {
                auto statement = connection.query(m_texts[i]);
                statement.borrowValues();
                for (const auto& entry : entries.first(rows))
                    bind(statement, entry);
                statement.step();
            }
    }

private:
    std::array<std::string, std::bit_width(kMostRowsAtOnce)> m_texts;
};

} // namespace novix::engine
