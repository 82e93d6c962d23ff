// Any bytes give a request or a refusal, and what is written of a record set reads back as the same.

#include "host/Wire.h"
#include "host/LineBuffer.h"

#include <algorithm>
#include <cstdlib>

namespace
{

void require(bool holds)
{
    if (!holds)
        std::abort();
}

std::string written(const krset& set)
{
    std::string json;
    wire::write(set, json);
    return json;
}

void serve(std::string_view line)
{
    const auto request = wire::parseRequest(line);
    require(request.command ? !request.id.empty() : !request.error.empty());

    std::string reply;
    wire::write({request.id, true, vxS_OK, nullptr, request.error}, reply);
    require(reply.find('\n') == reply.size() - 1 && wire::parse(reply));

    // Repeated names are written as pairs, which nest deeper than they were read.
    const std::string json = request.command ? written(*request.command) : "{}";
    if (std::count_if(json.begin(), json.end(), [](char c) { return c == '{' || c == '['; }) <= long{wire::kMaxDepth})
        require(written(*wire::parse(json)) == json);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const char* data, size_t size)
{
    constexpr size_t kMaxLine = 1024;
    const size_t bytesPerRead = size % 97 + 1;

    CLineBuffer lines(kMaxLine);
    const std::string stream = std::string(data, size) + '\n';
    for (size_t start = 0; start < stream.size(); start += bytesPerRead)
    {
        lines.append(std::string_view(stream).substr(start, bytesPerRead));
        while (lines.hasLine())
            serve(lines.next().text);
    }
    return 0;
}
