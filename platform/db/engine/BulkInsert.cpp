/*
 * Builds the eight statement texts, for 128, 64 and so on down to 1 row.
 */
#include "db/engine/BulkInsert.h"

namespace novix::engine
{

BulkInsert::BulkInsert(std::string_view head, std::string_view values)
{
    for (size_t i = 0; i < m_texts.size(); ++i)
    {
        std::string& text = m_texts[i];
        text = head;
        text += values;
        // Starts at 1 because the first row is already in the text; for i = 7, 128 >> 7 is 1 and
        // nothing is added.
        for (size_t row = 1; row < kMostRowsAtOnce >> i; ++row)
            (text += ',') += values;
    }
}

} // namespace novix::engine
