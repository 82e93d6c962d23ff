/*
 * Turns an object into a layer's row and index terms, and a row back into an object, whose UID and
 * name are set from the row after its body is read.
 */
#include "db/engine/Stored.h"

namespace novix::engine
{

Stored storedOf(const CObj& object, bool withBody)
{
    return {object.GetObjectUid(), object.GetName(), tableKey(object.GetTableName()),
            withBody ? writeBody(object) : std::string(), termsOf(object)};
}

CObj readObject(std::string_view uid, std::string_view name, std::string_view body, const COMISchemaClassMgr& classes,
                const ReferenceFilter& isAbsent)
{
    CObj object = readBody(body, classes, isAbsent);
    object.SetObjectUid(std::string(uid));
    object.SetName(std::string(name));
    return object;
}

} // namespace novix::engine
