#pragma once

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

/// One argument of a printf-style format. It carries its type, so a mismatched conversion is never undefined, and
/// `%s` takes any text or number. It refers to a text without owning it.
struct vxFormatArgument
{
    enum class Kind
    {
        Text,
        Signed,
        Unsigned
    };

    vxFormatArgument(const char* value) : text(value ? value : "(null)") {}
    vxFormatArgument(std::string_view value) : text(value) {}
    vxFormatArgument(const std::string& value) : text(value) {}
    vxFormatArgument(const void* value) : vxFormatArgument(reinterpret_cast<std::uintptr_t>(value)) {}

    template <std::integral Number>
    vxFormatArgument(Number value)
        : kind(std::is_signed_v<Number> ? Kind::Signed : Kind::Unsigned), bits(static_cast<std::uint64_t>(value))
    {}

    template <class Enum, std::enable_if_t<std::is_enum_v<Enum>, int> = 0>
    vxFormatArgument(Enum value) : vxFormatArgument(static_cast<std::underlying_type_t<Enum>>(value))
    {}

    Kind kind = Kind::Text;
    std::string_view text;
    std::uint64_t bits = 0;
};

std::string vxFormatList(const char* format, std::initializer_list<vxFormatArgument> arguments);

/// printf into a string. `%u` shows a negative status as its unsigned 32 bits.
template <class... Arguments>
std::string vxFormat(const char* format, const Arguments&... arguments)
{
    return vxFormatList(format, {vxFormatArgument(arguments)...});
}

/// The highest level traced: 0 grave failures (the default), 1 failures, 2 notes on configuration, 3 entries,
/// 4 details.
extern int g_traceLevel;

inline constexpr int SRV_DEBUG_LEVEL = 4;
inline constexpr char g_szZEL_TOPIC[] = "ZEL";

inline bool TdCheckLevelF(int level)
{
    return level <= g_traceLevel;
}

/// Writes one line to standard error. Control characters are escaped, so no text can forge a second line.
[[gnu::cold]] void tderrorFunc(const char* topic, int level, const char* format,
                               std::initializer_list<vxFormatArgument> arguments);

/// Traces a printf-style line. The arguments are not evaluated while the level is off.
#define VX_TRACE(topic, level, format, ...)                                                                            \
    (TdCheckLevelF(level) ? tderrorFunc(topic, level, format, {__VA_ARGS__}) : void())

#define ZEL_TRACE(level, ...) VX_TRACE(g_szZEL_TOPIC, level, __VA_ARGS__)

/// Traces the entry to the enclosing scope and the way out of it, at level 4.
#define ZEL_TRACE_SCOPE(name) const CSrvTraceFnScope vxTraceScope(name)

/// An error report that is written whatever the trace level.
template <class... Arguments>
void vxError(const char* format, const Arguments&... arguments)
{
    tderrorFunc("error", 0, format, {vxFormatArgument(arguments)...});
}

/// Reports a broken expectation and goes on; answers whether it held.
#define VXASSERT(expression) ((expression) ? true : (VXASSERTImpl(#expression, __FILE__, __LINE__), false))
void VXASSERTImpl(const char* expression, const char* source, int line);

class CSrvTraceFnScope
{
public:
    explicit CSrvTraceFnScope(const char* name) : m_name(name) { ZEL_TRACE(SRV_DEBUG_LEVEL, "%s: enter", m_name); }
    CSrvTraceFnScope(const CSrvTraceFnScope&) = delete;
    CSrvTraceFnScope& operator=(const CSrvTraceFnScope&) = delete;
    ~CSrvTraceFnScope() { ZEL_TRACE(SRV_DEBUG_LEVEL, "%s: exit", m_name); }

private:
    const char* m_name;
};
