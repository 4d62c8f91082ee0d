/*
 * Supplies the default behaviour and the descriptive texts shared by objects built on this base,
 * which is also a container of children. Summary drawing and measuring both go through
 * GetSummaryText, and input and output labels are kept as multi-line texts, one line per
 * connection. The free function at the end combines these labels with the active controller and
 * its extensions to label a connection in the document.
 */
#include "dev/DevBase.h"

#include "base/BaseUserInteraction.h"
#include "dev/DevExtension.h"
#include "dev/DevServices.h"
#include "dev/DevVexa.h"

CDevBase::CDevBase(bool ownsChildren) : CBaseGestObjet(ownsChildren) {}

CDevBase::~CDevBase() = default;

void CDevBase::CalcTextRect(IDevDrawContext& dc, QRect& rect)
{
    QString text;
    GetSummaryText(text);
    // The rectangle is both the input for measuring and the result. One unit is added on each
    // side, so a measured 100 by 20 becomes 102 by 22.
    rect = dc.MeasureText(text, rect).adjusted(-1, -1, 1, 1);
}

void CDevBase::DrawText(IDevDrawContext& dc, const QRect& rect)
{
    QString text;
    GetSummaryText(text);
    dc.DrawText(text, rect);
}

void CDevBase::GetSummaryText(QString& text) const
{
    text = LoadResString(kDevTextNoParameters);
}

void CDevBase::CopyDescriptionFrom(const CDevBase&) {}

// The index counts from 0 and must not be negative. Past the end the result is 0, and wider
// characters keep only their low byte.
std::uint8_t CDevBase::GetReferenceChar(int index) const
{
    const QString reference = GetReference();
    return index < reference.size() ? static_cast<std::uint8_t>(reference[index].unicode() & 0xFF) : 0;
}

std::uint8_t CDevBase::GetReferenceChar7() const
{
    return GetReferenceChar(6);
}

std::uint8_t CDevBase::GetReferenceChar8() const
{
    return GetReferenceChar(7);
}

void CDevBase::CopyTexts(const CDevBase& other, bool copyName)
{
    if (copyName)
        name = other.name;
    description = other.description;
    inputsText = other.inputsText;
    outputsText = other.outputsText;
    firstCharacteristic = other.firstCharacteristic;
    secondCharacteristic = other.secondCharacteristic;
    longName = other.longName;
    comment = other.comment;
    designation = other.designation;
}

// Copies position and texts but no children: this object's own children are dropped and it ends up
// empty. The self-test prevents an object from clearing itself.
void CDevBase::CopyFrom(const CDevBase& other)
{
    if (&other == this)
        return;
    if (OwnsChildren())
        DeleteAll();
    else
        RemoveAll();
    // Must follow the clearing, which depends on whether this object owned its old children.
    SetOwnsChildren(other.OwnsChildren());
    position = other.position;
    CopyTexts(other, true);
}

// With both characteristics set, "A" and "B" give "A + B"; if one is empty, the other is returned
// alone.
QString CDevBase::GetDescription(bool characteristics) const
{
    if (!characteristics)
        return description;
    if (firstCharacteristic.isEmpty())
        return secondCharacteristic;
    if (secondCharacteristic.isEmpty())
        return firstCharacteristic;
    return firstCharacteristic + QStringLiteral(" + ") + secondCharacteristic;
}

bool CDevBase::HasMissingTexts() const
{
    return name.isEmpty() || description.isEmpty() || firstCharacteristic.isEmpty();
}

// Line n, counted from 0, belongs to connection n; an index outside the text gives an empty
// string.
QString CDevBase::GetIoLabel(int n, bool input) const
{
    const QStringList lines = (input ? inputsText : outputsText).split(u'\n');
    if (n < 0 || n >= lines.size())
        return {};
    return lines[n].trimmed();
}

// Here n counts from 1, hence the n - 1 in the lookups. Place 0 means the controller itself, any
// other value an extension.
QString GetDocumentIoLabel(int n, bool input, int place)
{
    IDevDocumentHost* host = GetDevDocumentHost();
    CDevVexa* controller = host ? host->GetActiveController() : nullptr;
    if (!controller || n <= 0)
        return {};
    QString label;
    QString designation;
    if (place == 0) {
        label = controller->GetIoLabel(n - 1, input);
    } else {
        CDevExtension* extension = controller->FindExtensionAt(place);
        if (!extension)
            return {};
        label = extension->GetPlacedIoLabel(n - 1, input, place);
        designation = extension->GetDesignation();
    }
    // Only the part before the first dash is used, and a label without one gives an empty result.
    // "I1-Start" on an extension with the designation "Pump" yields "I1" with "Pump" on a second
    // line.
    const qsizetype dash = label.indexOf(u'-');
    if (dash < 0)
        return {};
    QString result = label.left(dash);
    if (!designation.isEmpty())
        result += u'\n' + designation;
    return result;
}
