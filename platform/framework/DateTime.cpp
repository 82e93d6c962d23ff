#include "framework/DateTime.h"

#include "base/Text.h"
#include "base/Trace.h"
#include "framework/Exception.h"

#include <chrono>

namespace vxzel
{

namespace
{

using namespace std::chrono;

class CDateTimeReader
{
public:
    explicit CDateTimeReader(std::string_view text) : m_text(text), m_rest(text) {}

    sys_seconds read()
    {
        sys_seconds moment = readDate();
        if (skip('T') || skip(' '))
        {
            moment += readHoursAndMinutes();
            expect(skip(':'));
            moment += seconds(readNumber(2, 59));
            moment -= readZone();
        }
        expect(m_rest.empty());
        return moment;
    }

private:
    sys_days readDate()
    {
        const year theYear(static_cast<int>(readNumber(4, 9999)));
        expect(skip('-'));
        const month theMonth(readNumber(2, 12));
        expect(skip('-'));
        const auto date = theYear / theMonth / day(readNumber(2, 31));
        expect(date.ok());
        return date;
    }

    minutes readHoursAndMinutes()
    {
        const hours wholeHours(readNumber(2, 23));
        expect(skip(':'));
        return wholeHours + minutes(readNumber(2, 59));
    }

    minutes readZone()
    {
        if (skip('+'))
            return readHoursAndMinutes();
        if (skip('-'))
            return -readHoursAndMinutes();
        skip('Z');
        return {};
    }

    unsigned readNumber(size_t digits, unsigned largest)
    {
        const auto number = vxParseNumber<unsigned>(m_rest.substr(0, digits));
        expect(m_rest.size() >= digits && number && *number <= largest);
        m_rest.remove_prefix(digits);
        return *number;
    }

    bool skip(char character)
    {
        const bool found = m_rest.starts_with(character);
        if (found)
            m_rest.remove_prefix(1);
        return found;
    }

    void expect(bool holds) const
    {
        if (!holds)
            throw CZelException(EZelExceptionCode::IllegalValue,
                                vxFormat("'%s' is not a date or a time like 2026-03-01T12:30:00Z", m_text));
    }

    std::string_view m_text;
    std::string_view m_rest;
};

} // namespace

CZelDateTime::CZelDateTime(std::string_view text)
    : m_secondsSinceEpoch(CDateTimeReader(text).read().time_since_epoch().count())
{}

} // namespace vxzel
