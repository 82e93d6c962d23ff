#pragma once

#include "db/engine/Body.h"
#include "db/engine/Terms.h"

namespace novix::engine
{

/// An object in the form in which a layer holds it: a row of `objects`, and its rows of `terms`.
struct Stored
{
    std::string uid;
    std::string name;
    PathKey table = 0;
    std::string body;
    std::vector<Term> terms;
};

/// Without the body, it is enough to take the object's rows out of the index.
Stored storedOf(const CObj& object, bool withBody = true);

CObj readObject(std::string_view uid, std::string_view name, std::string_view body, const COMISchemaClassMgr& classes,
                const ReferenceFilter& isAbsent);

} // namespace novix::engine
