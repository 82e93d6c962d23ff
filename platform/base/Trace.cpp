#include "base/Trace.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>

int g_traceLevel = 0;

namespace
{

void append(std::string& out, char conversion, const vxFormatArgument& argument)
{
    using Kind = vxFormatArgument::Kind;
    const auto number = static_cast<std::int64_t>(argument.bits);

    if (argument.kind == Kind::Text)
        out += argument.text;
    else if (conversion == 'x')
        out += fmt::format("{:x}", argument.bits);
    else if (argument.kind == Kind::Unsigned)
        out += std::to_string(argument.bits);
    else if (conversion == 'u' && number < 0)
        out += std::to_string(static_cast<std::uint32_t>(number));
    else
        out += std::to_string(number);
}

} // namespace

std::string vxFormatList(const char* format, std::initializer_list<vxFormatArgument> arguments)
{
    const std::string_view pattern(format);
    // Most arguments are texts: made room for at once, the result is written without growing.
    size_t size = pattern.size();
    for (const auto& argument : arguments)
        size += argument.text.size();
    std::string out;
    out.reserve(size);

    const auto* next = arguments.begin();
    for (size_t at = 0; at < pattern.size();)
    {
        const size_t mark = std::min(pattern.find('%', at), pattern.size());
        out.append(pattern.substr(at, mark - at));
        if (mark == pattern.size())
            break;
        const char conversion = mark + 1 < pattern.size() ? pattern[mark + 1] : '\0';
        if (conversion == '%' || !conversion || next == arguments.end())
        {
            out += '%';
            at = mark + (conversion == '%' ? 2 : 1);
        }
        else
        {
            append(out, conversion, *next++);
            at = mark + 2;
        }
    }
    return out;
}

void tderrorFunc(const char* topic, int level, const char* format, std::initializer_list<vxFormatArgument> arguments)
{
    std::string message = vxFormatList(format, arguments);
    while (message.ends_with('\n'))
        message.pop_back();

    std::string line = fmt::format("[{} {}] ", topic, level);
    for (const char c : message)
    {
        if (c == '\n')
            line += "\\n";
        else if (static_cast<unsigned char>(c) < ' ')
            line += fmt::format("\\x{:02x}", static_cast<int>(c));
        else
            line += c;
    }
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
}

void VXASSERTImpl(const char* expression, const char* source, int line)
{
    vxError("assertion failed: %s (%s:%d)", expression, source, line);
}
