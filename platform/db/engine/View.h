#pragma once

#include "db/engine/Draft.h"

namespace novix::engine
{

/// The saved state under one draft, or under none. It is made for one operation and sees no later draft.
class View
{
public:
    View(const Layer& saved, const Draft* draft) : m_saved(saved), m_draft(draft) {}

    const COMISchemaClassMgr& classes() const { return m_saved.classes(); }
    const Layer& saved() const { return m_saved; }
    /// Null when the view is the saved state.
    const Draft* draft() const { return m_draft; }

    std::optional<Row> find(std::string_view uid) const;

    /// They throw NOVI_E_NOT_FOUND.
    Row get(std::string_view uid) const;
    CObj get(std::string_view table, std::string_view name) const;

    /// The object must be in the view.
    CObj load(Id id) const;

    /// As it is stored, with the references that read as absent.
    CObj loadStored(Id id) const;

    /// Whether the view has an object of that UID.
    bool has(std::string_view uid) const;
    /// The class of the view's object of that UID, or null for none, without reading its fields.
    const CClassDefinition* classOf(std::string_view uid) const;

    /// The SQL tables that hold the view's row of that number, brought up to date.
    const Layer& layerOf(Id id) const;

    /// An object of that name other than `except`.
    std::optional<Id> idOf(std::string_view table, std::string_view name, Id except = 0) const;

    /// Throws NOVI_E_INVALID for an unknown table.
    const std::vector<const CClassDefinition*>& classesOf(std::string_view table) const;

    /// Hands the objects that have the term to `visit`, until that answers false.
    void forEachWith(const Term& term, const std::function<bool(Id)>& visit) const;

    /// The objects that hold a reference of either strength to the UID, each once, and those whose value at a mixed
    /// path is the UID (LinkPaths::isMixed).
    std::vector<Id> holdersOf(const std::string& uid) const;

    /// Hides, in the rows of `owner`, the weak references whose targets this view does not have.
    ReferenceFilter referenceFilter(Owner owner) const;

private:
    bool isDrafted(Id id) const { return m_draft && m_draft->ids().contains(id); }

    const Layer& m_saved;
    const Draft* m_draft;
};

} // namespace novix::engine
