/*
 * Creates the holder of a validation's input parameters and the container that collects its
 * errors. Errors are kept in the order of arrival, repeated ones included, and can be read as a
 * record set for programs or as one line of text. Reading does not empty the container.
 */
#include "framework/Validation.h"

#include "base/MemberNames.h"
#include "base/Text.h"

namespace vxzel
{

namespace
{

constexpr char kFieldMember[] = "field";
constexpr char kMessageMember[] = "message";

class CZelResultContainer final : public vxatlCComObjectRootEx<IZelResultContainer>
{
public:
    bool hasErrors() const override { return !m_errors.empty(); }

    void addError(CZelString uid, CZelString field, CZelString message) override
    {
        m_errors.push_back({std::move(uid), std::move(field), std::move(message)});
    }

    CkrsetSP toKrset() const override
    {
        // The list is made before the loop, so without errors it comes back with no entries.
        auto list = krobj_newlist();
        for (const auto& error : m_errors)
        {
            auto entry = krobj_new();
            krobj_put(*entry, g_szNOVI_REFUID, error.uid);
            krobj_put(*entry, kFieldMember, error.field);
            krobj_put(*entry, kMessageMember, error.message);
            list->append({}, std::move(entry));
        }
        return list;
    }

    CZelString toString() const override
    {
        std::vector<CZelString> lines;
        // The field is left out of the text: two errors read like "id1: first message; id2: second
        // message".
        for (const auto& error : m_errors)
            lines.push_back(error.uid + ": " + error.message);
        return vxJoin(lines, "; ");
    }

private:
    struct Error
    {
        CZelString uid;
        CZelString field;
        CZelString message;
    };

    std::vector<Error> m_errors;
};

} // namespace

CZelValidationInputParametersSP vxzelCreateValidationInputParameters()
{
    return vxMake<CZelValidationInputParameters>();
}

IZelResultContainerSP vxzelCreateResultContainer()
{
    return vxMake<CZelResultContainer>();
}

} // namespace vxzel
