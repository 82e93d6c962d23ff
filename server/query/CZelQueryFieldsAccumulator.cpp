/*
 * Fills result rows from stored objects. For each column a walk follows the field path through
 * nested objects and references, and writes what it finds into a row object or straight into a
 * form. extractFields and writeForm prepare the walks and share _getField, which steps along the
 * path and leaves the last step to _getBasicField or _getObjectField. Values are converted where
 * the stored type is not the expected one. writeForm needs the list that formFieldsFor made for
 * the same result set. Targets of references found in fields are cached, and their UIDs are noted
 * when row information is wanted.
 */
#include "CZelQueryFieldsAccumulator.h"

#include "CZelVirtualObjectInfo.h"
#include "IZelServerConfigManager.h"
#include "base/Text.h"
#include "base/Trace.h"
#include "framework/Conversion.h"
#include "framework/ObjectForm.h"
#include "framework/SchemaModel.h"
#include "framework/SchemaWriter.h"

using novix::CFieldValue;
using novix::CObj;
using novix::EFieldValueType;
using novix::NovixGetTypeName;
using vxzel::CZelException;
using vxzel::EZelExceptionCode;

namespace
{

constexpr auto kWalkName = "CZelFieldAccumulator::_getField";

// Clients know both spellings.
constexpr char g_szILLEGAL_COLUMN[] = "Illegal Result Set";
constexpr char g_szILLEGAL_PATH[] = "illegal Result Set";

// Names in a path that are not those of stored fields.
constexpr std::string_view g_sUID = "uid";
// Compared without regard to case, unlike the other names here.
constexpr std::string_view g_sTHIS = "this";
constexpr std::string_view g_sICON = "icon";
constexpr std::string_view g_sTOOL_TIP = "ToolTip";
/// The fields of which a tool tip is made, in the order of its parts.
constexpr const char* g_aTOOL_TIP_FIELDS[] = {"comments", "description", "ToolTipText", "ToolTipPicture"};

// The exception for any other type is caught in _getField, which adds the path to it.
const CObj& asObject(const CFieldValue& a_oValue)
{
    if (a_oValue.GetType() != EFieldValueType::Object)
        throw novix::CNovixException(
            novix::NOVI_E_INVALID, vxFormat("A value of type %s has no fields", NovixGetTypeName(a_oValue.GetType())));
    return a_oValue.As<CObj>();
}

CObj readTarget(novix::CTransaction& a_oTransaction, const novix::CRef& a_oReference)
{
    CObj l_oTarget;
    a_oTransaction.Get(l_oTarget, a_oReference.table, a_oReference.name, a_oReference.uid);
    return l_oTarget;
}

/// Null for a target that is gone, as when a draft refers to an object that another session has since deleted.
CObj findTarget(novix::CTransaction& a_oTransaction, const novix::CRef& a_oReference)
{
    // A reference without a UID can only be read by its table and name.
    if (a_oReference.uid.empty())
        return readTarget(a_oTransaction, a_oReference);
    CObj l_oTarget;
    a_oTransaction.FindByUid(l_oTarget, a_oReference.uid);
    return l_oTarget;
}

void copyWhole(const CObj& a_oSource, vxzel::IZelObject& a_oTarget)
{
    vxzel::UpdateZelMetaInfo(a_oSource, a_oTarget);
    vxzel::UpdateZelFields(a_oSource, a_oTarget);
}

} // namespace

// A stop on the walk: the value reached and the object it belongs to. At the root and behind a
// reference both are the same object; after a step into a nested field the owner is the object
// that holds the field. UIDs, icons and admin information are taken from the owner.
struct CZelFieldAccumulator::CPlace
{
    CFieldValue value;
    CObj owner;
};

// What stays the same while one column of one row is walked. It refers to the caller's objects and
// must not outlive them. Either object is set, or form together with formField and finder; the
// setters below choose between the two by testing object.
struct CZelFieldAccumulator::CWalk
{
    novix::CTransaction& transaction;
    const CZelResultSetElement& element;
    const vxzel::CZelFieldPath& path;
    /// Null when nobody asks which objects the row was read from.
    CZelVirtualObjectInfo* info;
    /// The row's object, or null when the row goes straight into its form.
    vxzel::IZelObject* object;
    vxzel::CZelFormWriter* form = nullptr;
    /// The field of the form's class that the column is written into.
    const vxzel::CZelSchemaField* formField = nullptr;
    /// Finds the stored field of the last step; null when it is found by name.
    novix::CFieldFinder* finder = nullptr;

    /// The row's object, for a column that is a container or an object: formFieldsFor leaves those to objects.
    vxzel::IZelObject& target() const
    {
        if (!object)
            throw CZelException(EZelExceptionCode::IllegalState, "A form is written only from scalar columns");
        return *object;
    }

    // Text that is turned into a number is converted for this field, so it must be the one that
    // will receive the value.
    const vxzel::IZelSchemaField& targetField() const
    {
        return object ? object->getField(element.getZelFlatName())->getSchemaField() : *formField;
    }

    /// As IZelObject::setFieldValue.
    void setValue(vxzel::CZelFieldValue a_oValue) const
    {
        if (object)
            object->setFieldValue(element.getZelFlatName(), std::move(a_oValue));
        else
            form->setValue(*formField, std::move(a_oValue));
    }

    /// As IZelUnaryField::setValue, which differs for an array field alone, and a form has none.
    void setUnaryValue(vxzel::CZelFieldValue a_oValue) const
    {
        if (object)
            vxzel::CZelCast<vxzel::IZelUnaryField>(*object->getField(element.getZelFlatName()))
                .setValue(std::move(a_oValue));
        else
            form->setValue(*formField, std::move(a_oValue));
    }

    /// The stored field of the last step, `a_sName`, in an object.
    const CFieldValue& storedField(const CObj& a_oObject, std::string_view a_sName) const
    {
        // With a finder the name is not looked at, because the finder was built for the last name
        // of the path. For an earlier step this would give the wrong field.
        return finder ? finder->Of(a_oObject) : a_oObject.GetField(a_sName);
    }

    void depend(const std::string& a_sUid) const
    {
        if (info)
            info->addDependent(a_sUid);
    }

    bool isLast(CStep a_itStep) const { return a_itStep + 1 == path.end(); }

    /// The field names before `a_itEnd`, for messages.
    std::string pathBefore(CStep a_itEnd) const
    {
        // For a path of a, b and c, an end at c gives a and b. Callers that want the current step
        // included pass the one after it.
        std::vector<std::string> l_vNames;
        for (CStep l_itStep = path.begin(); l_itStep != a_itEnd; ++l_itStep)
            l_vNames.push_back(l_itStep->getFieldName());
        return vxJoin(l_vNames, {&vxzel::CZelFieldPath::kSeparator, 1});
    }

    std::string describeFailure(CStep a_itStep, const std::string& a_sReason) const
    {
        return vxFormat("%sFieldPath: %s%s", kWalkName, pathBefore(a_itStep), a_sReason);
    }

    [[noreturn]] void fail(CStep a_itStep, const char* a_szUserText, const std::string& a_sReason) const
    {
        const std::string l_sText = describeFailure(a_itStep, a_sReason);
        ZEL_TRACE(1, "%s: ERROR: %s", kWalkName, l_sText);
        throw CZelException(EZelExceptionCode::IllegalResultSet, a_szUserText, {}, l_sText);
    }

    // fail puts the steps before the failing one in front, and this adds the path with that step
    // included. If b fails in a path of a and b, the message shows a first and both in the
    // brackets.
    std::string illegalStep(CStep a_itStep) const { return " is illegal [FAILURE: " + pathBefore(a_itStep + 1) + "]"; }

    std::string illegalStep(CStep a_itStep, const CFieldValue& a_oValue) const
    {
        return illegalStep(a_itStep) + " NOVIX TYPE = " + NovixGetTypeName(a_oValue.GetType());
    }

    [[noreturn]] void failAsNotBasic(CStep a_itStep, const CFieldValue& a_oValue) const
    {
        fail(a_itStep, g_szILLEGAL_COLUMN, illegalStep(a_itStep, a_oValue) + " Regular ResultSet ");
    }

    void requireType(CStep a_itStep, EFieldValueType a_eType, const char* a_szTypeName) const
    {
        // This judges the type that the column expects, not a stored value. Once it has passed,
        // the conversion that follows finds equal types for a uid, a name or an admin value.
        if (element.getExpectedNovixType() != a_eType)
            throw CZelException(
                EZelExceptionCode::IllegalQueryInput, g_szILLEGAL_COLUMN, {},
                describeFailure(a_itStep, vxFormat("Type Mismatch. Please set field type to %s ", a_szTypeName)));
    }
};

CZelFieldAccumulator::CZelFieldAccumulator(vxzelserver::IZelServerConfigManagerSP a_spConfigManager,
                                           CZelObjectCache& a_oCache)
    : m_spConfigManager(std::move(a_spConfigManager)), m_oCache(a_oCache)
{}

CZelFieldAccumulator::CZelFieldAccumulator(CZelObjectCache& a_oCache) : m_oCache(a_oCache) {}

CZelFieldAccumulator::~CZelFieldAccumulator() = default;

void CZelFieldAccumulator::extractFields(novix::CTransaction& a_oTransaction, const CObj& a_oSource,
                                         const std::vector<CZelResultSetElement>& a_vResultSet,
                                         CZelVirtualObjectInfo* a_pInfo, vxzel::IZelObject& a_oObject)
{
    if (a_pInfo)
        _setMainUid(a_oSource, *a_pInfo);
    vxzel::UpdateZelMetaInfo(a_oSource, a_oObject);
    const CPlace l_oRoot{a_oSource, a_oSource};
    // A column that is just the uid is not walked. A longer path that ends in uid is, and
    // _getBasicField answers it with a reference.
    for (const CZelResultSetElement& l_oElement : a_vResultSet)
        if (l_oElement.getPath() != g_sUID)
            _getField({a_oTransaction, l_oElement, l_oElement.getQueryFieldPath(), a_pInfo, &a_oObject}, l_oRoot);
}

// Tells whether rows of this result set can be written straight into a form. One column that is a
// container or a static schema element, or whose field is unknown, an array or an owner of
// objects, is enough to return nothing. Otherwise the list has one entry per column in the same
// order, and writeForm relies on that order.
auto CZelFieldAccumulator::formFieldsFor(const std::vector<CZelResultSetElement>& a_vResultSet,
                                         const vxzel::CZelFormWriter& a_oForm) -> std::optional<CFormFields>
{
    const vxzel::CZelClass& l_oClass = a_oForm.getClass();
    CFormFields l_vFields;
    l_vFields.reserve(a_vResultSet.size());
    for (const CZelResultSetElement& l_oElement : a_vResultSet)
    {
        if (l_oElement.getPath() == g_sUID)
        {
            // The null field tells writeForm to pass over the column. The entry must still be
            // there, or the later ones would no longer match their columns.
            l_vFields.push_back({nullptr, novix::CFieldFinder({})});
            continue;
        }
        // An object's own refusal of a column that does not fit its field is the reply's failure.
        const vxzel::CZelSchemaField* l_pField = l_oClass.findField(l_oElement.getZelFlatName());
        if (l_oElement.isContainer() || l_oElement.isStaticSchemaElement() || !l_pField || l_pField->array ||
            l_pField->ownsObjects())
            return std::nullopt;
        const vxzel::CZelFieldPath& l_oPath = l_oElement.getQueryFieldPath();
        // Only the last step gets a finder; the steps before it are looked up by name in each row.
        l_vFields.push_back({l_pField, novix::CFieldFinder(l_oPath.empty() ? "" : l_oPath.back().getFieldName())});
    }
    return l_vFields;
}

// The fields are indexed side by side with the result set, so both must be the pair that went
// through formFieldsFor. They are not const because the walk takes a mutable pointer to each
// finder.
CkrsetSP CZelFieldAccumulator::writeForm(novix::CTransaction& a_oTransaction, CObj a_oSource,
                                         const std::vector<CZelResultSetElement>& a_vResultSet, CFormFields& a_vFields,
                                         vxzel::CZelFormWriter& a_oForm)
{
    {
        const CPlace l_oRoot{a_oSource, a_oSource};
        for (size_t l_uColumn = 0; l_uColumn < a_vResultSet.size(); ++l_uColumn)
            if (auto& [l_pField, l_oStored] = a_vFields[l_uColumn]; l_pField)
            {
                const CZelResultSetElement& l_oElement = a_vResultSet[l_uColumn];
                // The two nulls are the row information and the row object: a form row records no
                // dependents, and its values go through the form.
                _getField({a_oTransaction, l_oElement, l_oElement.getQueryFieldPath(), nullptr, nullptr, &a_oForm,
                           l_pField, &l_oStored},
                          l_oRoot);
            }
    }
    // The root place holds the source no longer, and a row that only the reply held gives its UID to its form.
    return a_oForm.take(std::move(a_oSource).TakeObjectUid());
}

// Lists the fields of the row's own object that the columns start from, or nothing when a column
// may need all of it. The paths owner.name and ToolTip give owner, the four fields of the tool
// tip, and ToolTip. Columns that share a first step repeat its name.
std::optional<std::vector<std::string>>
CZelFieldAccumulator::getFieldsRead(const std::vector<CZelResultSetElement>& a_vResultSet)
{
    std::vector<std::string> l_vFields;
    for (const CZelResultSetElement& l_oElement : a_vResultSet)
    {
        const vxzel::CZelFieldPath& l_oPath = l_oElement.getQueryFieldPath();
        // An empty path or one that begins with `this` names no single field, so no list could be
        // complete.
        if (l_oPath.empty() || vxEqualsIgnoringCase(l_oPath.begin()->getFieldName(), g_sTHIS))
            return std::nullopt;
        const std::string& l_sName = l_oPath.begin()->getFieldName();
        // The tool tip is put together from other fields, so these count as read too.
        if (l_sName == g_sTOOL_TIP)
            l_vFields.insert(l_vFields.end(), std::begin(g_aTOOL_TIP_FIELDS), std::end(g_aTOOL_TIP_FIELDS));
        l_vFields.push_back(l_sName);
    }
    return l_vFields;
}

void CZelFieldAccumulator::_setMainUid(const CObj& a_oSource, CZelVirtualObjectInfo& a_oInfo)
{
    // Information made ahead for the row keeps its own text.
    if (a_oInfo.getMainUid() != a_oSource.GetObjectUid())
        a_oInfo.setMainUid(a_oSource.GetObjectUid());
}

// References may form a ring, so only the client bounds the length of a walk. It must not recurse.
void CZelFieldAccumulator::_getField(const CWalk& a_oWalk, const CPlace& a_oStart)
{
    // Declared outside the try block so that the handler can name the step that failed.
    CStep l_itStep = a_oWalk.path.begin();
    try
    {
        std::optional<CPlace> l_oReached;
        // l_pHere points to the start at first and into l_oReached afterwards. A step reads from
        // the place that its own result then replaces, which works because the new place is
        // complete before it is assigned and holds its value and owner as members, not as
        // references.
        for (const CPlace* l_pHere = &a_oStart;; l_pHere = &*l_oReached, ++l_itStep)
        {
            ZEL_TRACE(4, "%s: Current path = %s, Last Element = %s", kWalkName, a_oWalk.pathBefore(l_itStep + 1),
                      l_itStep->getFieldName());
            // The last step writes the column instead of moving on. A static schema element takes
            // a whole object or container, any other column a basic value.
            if (a_oWalk.isLast(l_itStep))
                return a_oWalk.element.isStaticSchemaElement() ? _getObjectField(a_oWalk, l_itStep, l_pHere->value)
                                                               : _getBasicField(a_oWalk, l_itStep, *l_pHere);
            l_oReached = l_itStep->isReference() ? _stepThroughReference(a_oWalk, l_itStep, l_pHere->value)
                                                 : _stepIntoField(a_oWalk, l_itStep, l_pHere->value);
            // An unset field, an empty reference or a target that is gone ends the walk without an
            // error, and the column stays unset.
            if (!l_oReached)
                return;
        }
    }
    catch (const novix::CNovixException& l_oException)
    {
        // Errors of the storage layer leave as IllegalResultSet, with the path up to and including
        // the step that failed.
        const std::string l_sText = vxFormat("Caught a NOVIX exception: %s - path: %s", l_oException.ToString(),
                                             a_oWalk.pathBefore(l_itStep + 1));
        ZEL_TRACE(1, "%s: ERROR: %s", kWalkName, l_sText);
        throw CZelException(EZelExceptionCode::IllegalResultSet, {}, l_sText, {}, l_oException.what());
    }
}

// The order of the cases matters. Special names are tried before stored fields, so a stored field
// called uid or ToolTip is out of reach for a basic column. An unset field writes nothing, and a
// nested one is refused because it has no basic value.
void CZelFieldAccumulator::_getBasicField(const CWalk& a_oWalk, CStep a_itStep, const CPlace& a_oPlace)
{
    const auto& [l_oValue, l_oOwner] = a_oPlace;
    if (a_itStep->isReference() || !a_itStep->getInterfaceName().empty())
        a_oWalk.failAsNotBasic(a_itStep, l_oValue);

    const CObj& l_oObject = asObject(l_oValue);
    const std::string_view l_sName = a_itStep->getFieldName();
    if (l_sName == g_sTOOL_TIP)
        _getVirtualField(a_oWalk, l_oObject);
    else if (l_sName == g_sUID)
    {
        a_oWalk.requireType(a_itStep, EFieldValueType::Reference, "REFERENCE");
        // The owner is meant, not the nested value. In address.uid, with address a nested object,
        // the result refers to the object that holds address; behind a reference it refers to the
        // target.
        convertField(a_oWalk, novix::CRef{l_oOwner.GetTableName(), l_oOwner.GetName(), l_oOwner.GetObjectUid()});
    }
    else if (l_sName == vxzel::sFIELD_NAME && !l_oObject.GetName().empty())
    {
        // Only an object that has a name gets here. Without one the later cases are tried, so a
        // stored field of that name can still supply the value.
        a_oWalk.requireType(a_itStep, EFieldValueType::String, "STRING");
        convertField(a_oWalk, l_oObject.GetName());
    }
    else if (l_sName == g_sICON || l_oOwner.HasAdminInfoField(l_sName))
    {
        // The icon is asked of the admin information even if HasAdminInfoField does not list it.
        a_oWalk.requireType(a_itStep, EFieldValueType::String, "STRING");
        convertField(a_oWalk, l_oOwner.GetAdminInfoValue(l_sName));
    }
    else if (const CFieldValue& l_oField = a_oWalk.storedField(l_oObject, l_sName); isNested(l_oField.GetType()))
        a_oWalk.failAsNotBasic(a_itStep, l_oValue);
    else if (l_oField.GetType() != EFieldValueType::None)
        convertField(a_oWalk, l_oField);
}

// Ends the walk of a column that takes a whole object or container. A reference step is followed
// to its target, while a plain step must find a field of the very kind that the column declares.
void CZelFieldAccumulator::_getObjectField(const CWalk& a_oWalk, CStep a_itStep, const CFieldValue& a_oValue)
{
    if (a_itStep->isReference())
    {
        // With `this` the object that the walk stands on is copied whole. The tool tip is no
        // stored field, so it is added to the copy afterwards.
        if (isNested(a_oValue.GetType()) && vxEqualsIgnoringCase(a_itStep->getFieldName(), g_sTHIS))
            _addToolTipField(a_oWalk, a_oValue.As<CObj>(), *_setObject(a_oWalk, a_oValue.As<CObj>()));
        else
            _stepThroughReference(a_oWalk, a_itStep, a_oValue);
        // The place returned above is of no use, since on the last step _stepThroughReference
        // writes the column itself.
        return;
    }

    const CFieldValue& l_oField = asObject(a_oValue).GetField(a_itStep->getFieldName());
    const bool l_bContainer = a_oWalk.element.isContainer();
    // A container column accepts only a container and any other only an object. An unset field is
    // skipped, and everything else fails with both kinds in the message.
    if (l_oField.GetType() == (l_bContainer ? EFieldValueType::Container : EFieldValueType::Object))
        convertField(a_oWalk, l_oField);
    else if (l_oField.GetType() != EFieldValueType::None)
        a_oWalk.fail(a_itStep, g_szILLEGAL_PATH,
                     vxFormat(" is illegal since it is assigned to ZEL Class (own specific type) which %s a container "
                              "while the novix field %s",
                              l_bContainer ? "IS" : "ISN'T",
                              isNested(l_oField.GetType()) ? "IS Object" : "IS NOT an Object"));
}

auto CZelFieldAccumulator::_stepIntoField(const CWalk& a_oWalk, CStep a_itStep, const CFieldValue& a_oValue)
    -> std::optional<CPlace>
{
    // Only a nested value has fields to step into. A reference found here fails too, because
    // following it takes a reference step in the path.
    if (!isNested(a_oValue.GetType()))
        a_oWalk.fail(a_itStep, g_szILLEGAL_PATH, a_oWalk.illegalStep(a_itStep, a_oValue));

    const CObj& l_oObject = a_oValue.As<CObj>();
    const CFieldValue& l_oField = l_oObject.GetField(a_itStep->getFieldName());
    if (l_oField.GetType() == EFieldValueType::None)
        return std::nullopt;
    return CPlace{l_oField, l_oObject};
}

// Follows a reference, which is either the value the walk stands on or a field of the object it
// stands on. It returns the target if the path goes on. On the last step it writes the column and
// returns nothing.
auto CZelFieldAccumulator::_stepThroughReference(const CWalk& a_oWalk, CStep a_itStep, const CFieldValue& a_oValue)
    -> std::optional<CPlace>
{
    // An earlier plain step may have stopped on the reference itself. This step then resolves it,
    // and its own field name is not looked up.
    if (const auto* l_pReference = std::get_if<novix::CRef>(&a_oValue))
    {
        if (!a_itStep->getInterfaceName().empty())
            a_oWalk.fail(a_itStep, g_szILLEGAL_PATH,
                         " is illegal [FAILURE: NOVIX Query has No Support for interfaces! ]");
        // This target is read directly, while a reference found in a field below goes through the
        // cache of getObject.
        return _arriveAt(a_oWalk, a_itStep, *l_pReference, findTarget(a_oWalk.transaction, *l_pReference));
    }
    if (!isNested(a_oValue.GetType()))
        a_oWalk.fail(a_itStep, g_szILLEGAL_PATH, a_oWalk.illegalStep(a_itStep));

    const CFieldValue& l_oField = a_oValue.As<CObj>().GetField(a_itStep->getFieldName());
    if (const auto* l_pReference = std::get_if<novix::CRef>(&l_oField))
    {
        // An empty reference counts as an unset field and leaves the column alone.
        if (!l_pReference->IsEmpty())
            return _arriveAt(a_oWalk, a_itStep, *l_pReference, getObject(a_oWalk.transaction, *l_pReference));
    }
    else if (l_oField.GetType() == EFieldValueType::Container && a_oWalk.isLast(a_itStep) &&
             a_oWalk.element.isContainer())
        convertField(a_oWalk, l_oField);
    else if (l_oField.GetType() != EFieldValueType::None)
        a_oWalk.fail(a_itStep, g_szILLEGAL_PATH, a_oWalk.illegalStep(a_itStep));
    return std::nullopt;
}

auto CZelFieldAccumulator::_arriveAt(const CWalk& a_oWalk, CStep a_itStep, const novix::CRef& a_oReference,
                                     const CObj& a_oTarget) -> std::optional<CPlace>
{
    // A live row must hear when a target that is gone comes back.
    if (a_oTarget.IsNull())
    {
        a_oWalk.depend(a_oReference.uid);
        return std::nullopt;
    }
    // The UID is taken from the target because a reference by table and name may carry none.
    a_oWalk.depend(a_oTarget.GetObjectUid());
    // In the middle of a path the target is both value and owner of the next place. At the end it
    // is copied whole into the column.
    if (!a_oWalk.isLast(a_itStep))
        return CPlace{a_oTarget, a_oTarget};
    _setObject(a_oWalk, a_oTarget);
    return std::nullopt;
}

void CZelFieldAccumulator::convertField(const CWalk& a_oWalk, const CFieldValue& a_oValue)
{
    const CZelResultSetElement& l_oElement = a_oWalk.element;
    const auto* l_pItems = std::get_if<novix::CCont>(&a_oValue);
    // Column and value must both be containers or both not be. A single value is not wrapped into
    // a list, nor is one item picked from a container.
    if (l_oElement.isContainer() != (l_pItems != nullptr))
        throw CZelException(
            EZelExceptionCode::IllegalResultSet, g_szILLEGAL_COLUMN, {},
            "Field Type Mismatch for ZEL field: " + l_oElement.getZelFlatName() +
                (l_pItems ? "  [ ZEL is Unary while novix is a container] " : "  [ ZEL is array while novix not] "));

    // Items are appended one by one, and a nested object is copied whole. A basic value that
    // already has the expected type is handed to a form unconverted; the rest goes through the
    // conversion.
    if (l_pItems)
    {
        const vxzel::IZelFieldSP l_spField = a_oWalk.target().getField(l_oElement.getZelFlatName());
        for (const CFieldValue& l_oItem : *l_pItems)
            _appendItem(a_oWalk, vxzel::CZelCast<vxzel::IZelArrayField>(*l_spField), l_oItem);
    }
    else if (isNested(a_oValue.GetType()))
        _setObject(a_oWalk, a_oValue.As<CObj>());
    else if (a_oWalk.form && a_oValue.GetType() == l_oElement.getExpectedNovixType() &&
             a_oValue.GetType() != EFieldValueType::None)
        a_oWalk.form->setValue(*a_oWalk.formField, a_oValue);
    else
        a_oWalk.setValue(novixFv2ZelFvWithConversion(a_oWalk, a_oValue));
}

void CZelFieldAccumulator::_appendItem(const CWalk& a_oWalk, vxzel::IZelArrayField& a_oArray,
                                       const CFieldValue& a_oItem)
{
    const auto* l_pReference = std::get_if<novix::CRef>(&a_oItem);
    // Empty references are left out, so the array can be shorter than the container: of three
    // items with one empty reference, two arrive.
    if (l_pReference && l_pReference->IsEmpty())
        return;

    // A static schema element takes its items as whole objects, for which a reference is read
    // first. In other columns the reference itself is the item.
    if (a_oWalk.element.isStaticSchemaElement() && (l_pReference || isNested(a_oItem.GetType())))
        copyWhole(l_pReference ? readTarget(a_oWalk.transaction, *l_pReference) : a_oItem.As<CObj>(),
                  *a_oArray.insertObjectValueAt(_getSchemaTypeName(a_oWalk.element), vxzel::AT_END_POS));
    else
        a_oArray.insertValueAt(novixFv2ZelFvWithConversion(a_oWalk, a_oItem), vxzel::AT_END_POS);

    // The dependence is noted even when just the reference was inserted and its target never read.
    if (l_pReference)
        a_oWalk.depend(l_pReference->uid);
}

// Creates the object inside the column's field and then fills it. The copy is returned so that a
// tool tip can still be added. It needs a row object, as target() throws for a form.
vxzel::IZelObjectSP CZelFieldAccumulator::_setObject(const CWalk& a_oWalk, const CObj& a_oSource)
{
    const vxzel::IZelFieldSP l_spField = a_oWalk.target().getField(a_oWalk.element.getZelFlatName());
    vxzel::IZelObjectSP l_spCopy =
        vxzel::CZelCast<vxzel::IZelUnaryField>(*l_spField).createObjectValue(_getSchemaTypeName(a_oWalk.element));
    copyWhole(a_oSource, *l_spCopy);
    return l_spCopy;
}

vxzel::CZelFieldValue CZelFieldAccumulator::novixFv2ZelFvWithConversion(const CWalk& a_oWalk,
                                                                        const CFieldValue& a_oValue)
{
    const CZelResultSetElement& a_oElement = a_oWalk.element;
    const EFieldValueType l_eFound = a_oValue.GetType();
    const EFieldValueType l_eExpected = a_oElement.getExpectedNovixType();
    // Three combinations pass: equal types, text for a numeric column, and a number for a text
    // column. A stored Int32 of 42 thus becomes the text `42` in a String column, while a
    // reference there throws.
    if (l_eFound == l_eExpected)
        return novixFv2ZelFv(a_oValue);
    if (isNumeric(l_eExpected) && l_eFound == EFieldValueType::String)
        return novi2zel::convertString2Numeric(a_oValue, a_oWalk.targetField());
    if (isNumeric(l_eFound) && l_eExpected == EFieldValueType::String)
        return a_oValue.ToString();

    throw CZelException(EZelExceptionCode::IllegalQueryInput, g_szILLEGAL_COLUMN, {},
                        vxFormat("CZelFieldAccumulator::novixFv2ZelFvWithConversionField Type Mismatch for ZEL field: "
                                 "%s, ZEL Field Type %s, novix Field Type%s",
                                 a_oElement.getZelFlatName(), NovixGetTypeName(l_eExpected),
                                 NovixGetTypeName(l_eFound)));
}

vxzel::CZelFieldValue CZelFieldAccumulator::novixFv2ZelFv(const CFieldValue& a_oValue)
{
    const EFieldValueType l_eType = a_oValue.GetType();
    // Equal types alone are not enough to get through: an unset value, a container or a nested
    // object has no basic counterpart and is refused.
    if (l_eType != EFieldValueType::None && l_eType != EFieldValueType::Container && !isNested(l_eType))
        return novi2zel::ConvertValue(a_oValue);

    constexpr auto kText = "Conversion not supported";
    ZEL_TRACE(1, "CZelFieldAccumulator::novixFv2ZelFv --> ERROR: %s", kText);
    throw CZelException(EZelExceptionCode::IllegalFieldConversion, "Illegal Field Conversion", {}, kText);
}

const char* CZelFieldAccumulator::novixFieldType2ZelSchemaType(EFieldValueType a_eType)
{
    static constexpr std::pair<EFieldValueType, const char*> kSchemaTypes[] = {
        {EFieldValueType::String, "vxo:string"},   {EFieldValueType::Bool, "vxo:bool"},
        {EFieldValueType::Int32, "vxo:num"},       {EFieldValueType::UInt32, "vxo:unum"},
        {EFieldValueType::Int64, "vxo:num64"},     {EFieldValueType::UInt64, "vxo:unum64"},
        {EFieldValueType::Reference, "vxo:objref"}};
    // Types that are not in the table, such as Object and Container, end in the exception below.
    for (const auto& [l_eType, l_szName] : kSchemaTypes)
        if (l_eType == a_eType)
            return l_szName;

    const std::string l_sText = vxFormat("Cannot convert NOVIX field of type %s", NovixGetTypeName(a_eType));
    ZEL_TRACE(1, "CZelFieldAccumulator::novixFieldType2ZelSchemaType: ERROR: %s", l_sText);
    throw CZelException(EZelExceptionCode::IllegalFieldType, {}, l_sText);
}

const vxzel::CZelString& CZelFieldAccumulator::_getSchemaTypeName(const CZelResultSetElement& a_oElement) const
{
    const vxzel::CZelString& l_sType = a_oElement.getSchemaTypeName();
    // A column without a type of its own gets the configured default class. If the accumulator was
    // made without a configuration manager, the empty name is passed on.
    return l_sType.empty() && m_spConfigManager ? m_spConfigManager->getDefaultClass() : l_sType;
}

void CZelFieldAccumulator::_getVirtualField(const CWalk& a_oWalk, const CObj& a_oSource)
{
    // The text takes the same conversion as a stored value, so a column that expects neither text
    // nor a number throws.
    a_oWalk.setUnaryValue(novixFv2ZelFvWithConversion(a_oWalk, _parseTooltipTemplate(a_oSource)));
}

std::string CZelFieldAccumulator::_parseTooltipTemplate(const CObj& a_oSource)
{
    std::vector<std::string> l_vParts;
    for (const char* l_szField : g_aTOOL_TIP_FIELDS)
    {
        // A field that is unset or not text still adds an empty part, so that each part keeps its
        // position. With only comments = a and ToolTipText = b the result is `a||||||b|||`.
        const auto* l_pText = std::get_if<std::string>(&a_oSource.GetField(l_szField));
        l_vParts.push_back(l_pText ? *l_pText : std::string());
    }
    return vxJoin(l_vParts, "|||");
}

void CZelFieldAccumulator::_addToolTipField(const CWalk& a_oWalk, const CObj& a_oSource, vxzel::IZelObject& a_oTarget)
{
    // The class of the copy decides: without such a field there is nowhere to put the text.
    if (!a_oTarget.hasField(g_sTOOL_TIP))
        return;
    // The walk's own column names the field that holds the copy, so a column for the tool tip is
    // made here. The new walk keeps a reference to it and has the copy as its row, which makes the
    // text land inside the copy.
    const CZelResultSetElement l_oElement(g_sTOOL_TIP);
    _getVirtualField({a_oWalk.transaction, l_oElement, a_oWalk.path, nullptr, &a_oTarget}, a_oSource);
}

CObj CZelFieldAccumulator::getObject(novix::CTransaction& a_oTransaction, const novix::CRef& a_oReference)
{
    // Filed under its own UID, so that references by table and name alone do not share one entry.
    if (const auto l_itCached = m_oCache.find(a_oReference.uid); l_itCached != m_oCache.end())
        return l_itCached->second;
    CObj l_oTarget = findTarget(a_oTransaction, a_oReference);
    // A target that is gone is not cached, so the next reference to it searches again.
    if (!l_oTarget.IsNull())
        m_oCache.emplace(l_oTarget.GetObjectUid(), l_oTarget);
    return l_oTarget;
}

// Describes a field from its definition, so the field need not have a value in a_oSource. a_oProps
// must not hold any of these attributes yet, because addAttribute throws on a name it already has.
void CZelFieldAccumulator::getNovixFieldProps(const CObj& a_oSource, const std::string& a_sPath,
                                              CZelFlatObjectFieldProps& a_oProps)
{
    constexpr auto kName = "CZelFieldAccumulator::getNovixFieldProps";
    ZEL_TRACE(4, "%s: Extracting field = %s", kName, a_sPath);

    const CFieldDefinition* l_pField = a_oSource.GetNoviObject().GetFieldDefinition(a_sPath);
    if (!l_pField)
    {
        const std::string l_sText = vxFormat("%s Failed to extract schema field %s [ NOVIX Internal PATH = %s/%s ]",
                                             kName, a_sPath, a_oSource.GetTableName(), a_oSource.GetName());
        ZEL_TRACE(1, "%s: ERROR: %s", kName, l_sText);
        throw CZelException(EZelExceptionCode::IllegalResultSet, g_szILLEGAL_PATH, {}, l_sText);
    }

    a_oProps.setFieldType(l_pField->type);
    a_oProps.addAttribute(CFieldInfo::TYPE, novixFieldType2ZelSchemaType(l_pField->type));
    // A container of Int32 gets the type `vxo:num` with occurrences from 0 to unbounded, and
    // mayBeEmpty is not consulted for it. A single field is marked nillable if it may be empty,
    // and otherwise has its type alone.
    if (l_pField->isContainer)
    {
        a_oProps.addAttribute(CFieldInfo::MAX_OCCURS, "unbounded");
        a_oProps.addAttribute(CFieldInfo::MIN_OCCURS, "0");
    }
    else if (l_pField->mayBeEmpty)
        a_oProps.addAttribute(CFieldInfo::NILLABLE, "true");
    ZEL_TRACE(4, "%s: field Props= %s", kName, a_oProps.toString());
}
