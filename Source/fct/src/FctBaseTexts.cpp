// What a block shows of itself: its comment and number label (through events
// to its graphics), its size, its pin labels and its block-list texts.
#include "fct/FctBase.h"

#include "FctBaseDetail.h"
#include "base/BaseAbonne.h"
#include "base/BaseUserInteraction.h"
#include "fct/FctDrawHelpers.h"

#include <algorithm>

namespace {

constexpr std::uint32_t kTextSeeDetails = 38206;       // "Voir détails plus loin"
constexpr std::uint32_t kTextDoubleClick = 38223;      // "Double-cliquer pour voir les paramètres"
constexpr std::uint32_t kTextYes = 38061;              // "Oui"
constexpr std::uint32_t kTextNo = 38049;               // "Non"
const QString kNoValue = QStringLiteral("---");

// Pins per side of a block, read from their model names.
struct SideCounts {
    // The sides are counted in pairs that face each other, left with right and up with down,
    // because GetSize lets the fuller side of a pair set the length.
    int left = 0, up = 0, right = 0, down = 0;
};

// Accepts the side letter in either case: for 'L' both 'L' and 'l' match, as lower case lies a
// fixed distance above upper case.
bool IsSide(char side, char upper)
{
    return side == upper || side == upper + ('a' - 'A');
}

SideCounts CountSides(const CFctBase& block)
{
    SideCounts counts;
    for (int i = 0; i < block.GetInputCount(); ++i) {
        const char side = ReadPinSide(block.GetInputModelName(i), 'I');
        counts.left += IsSide(side, 'L');
        counts.up += IsSide(side, 'U');
    }
    // Outputs and PS pins share the right and lower sides and the 'O' marker, so one lambda counts
    // both into the same totals.
    auto countOutputs = [&](int count, auto name) {
        for (int i = 0; i < count; ++i) {
            const char side = ReadPinSide(name(i), 'O');
            counts.right += IsSide(side, 'R');
            counts.down += IsSide(side, 'D');
        }
    };
    countOutputs(block.GetOutputCount(), [&](int i) { return block.GetOutputModelName(i); });
    countOutputs(block.GetPsCount(), [&](int i) { return block.GetPsModelName(i); });
    return counts;
}

// One side of the block: four pin pitches of 11 units at least.
int SideLength(int pins)
{
    // Up to 3 pins give 4 * 11 - 1 = 43 units, and 5 pins give 6 * 11 - 1 = 65.
    return (pins > 3 ? pins + 1 : 4) * 11 - 1;
}

// The label of a pin model name in a ";"-joined list of "NAME_label" tokens.
QString LabelFromList(QString list, const char* modelName)
{
    if (modelName) {
        // strnlen bounds the read, so a model name that fills its whole array without a terminator
        // is handled too.
        QString key = QString::fromLatin1(modelName, qsizetype(strnlen(modelName, fct_detail::kModelNameSize)));
        const qsizetype underscore = key.indexOf(u'_');
        if (underscore >= 0)
            key.truncate(underscore);
        // A token starts the list or follows a ";".
        qsizetype at = key.isEmpty() ? -1 : list.indexOf(key);
        while (at > 0 && list.at(at - 1) != u';')
            at = list.indexOf(key, at + 1);
        if (at >= 0) {
            const qsizetype end = list.indexOf(u';', at);
            // For the model name "T_x" and the list "ON_Start;T_Room_air" this leaves
            // "T_Room_air", and the return below makes it "Room air". Without a matching token the
            // whole list goes through the same stripping.
            list = list.mid(at, end < 0 ? -1 : end - at);
        }
    }
    return CFctBase::StripUpToUnderscore(list);
}

}  // namespace

// --- Comments and display flags --------------------------------------------

QString CFctBase::GetCommentText() const
{
    QString text;
    // The automatic comment counts only while its flag is set. The line break is added only if a
    // user comment follows, so no empty line is left at the end.
    if (!m_autoComment.isEmpty() && m_autoInsert) {
        text = m_autoComment;
        if (!m_userComment.isEmpty())
            text += u'\n';
    }
    return text + m_userComment;
}

// Returns 1 only if both the block's own flag and the general setting allow the number.
int CFctBase::GetStyle() const
{
    return m_showBlockNumber && GetShowBlockNumbers() ? 1 : 0;
}

void CFctBase::NotifyGfxChanged()
{
    // The number first: the comment lays itself out under the number shown.
    const std::uint32_t showNumber = static_cast<std::uint32_t>(GetStyle());
    // The payloads point to local variables and are valid only during the call, so a receiver that
    // needs the value later must copy it.
    NotifyAbonnes(this, kBlockEventShow, &showNumber, sizeof(showNumber), 1, kKindGfxNumBlock);
    NotifyAbonnes(this, kBlockEventCommentText, nullptr, 0, 1, kKindGfxComment);
    const std::uint32_t showComment = m_showComment ? 1 : 0;
    NotifyAbonnes(this, kBlockEventShow, &showComment, sizeof(showComment), 1, kKindGfxComment);
}

void CFctBase::SetPictureIndex(int index)
{
    if (index == -1)
        return;
    // The sign is dropped for the event: an index of -3 is sent as 3. The value -1 has already
    // returned above and never reaches the graphics.
    const auto payload = static_cast<std::uint8_t>(std::abs(index));
    NotifyAbonnes(this, kBlockEventPicture, &payload, sizeof(payload), 1, kKindGfxFonction);
}

// --- Size ------------------------------------------------------------------

k52::platform::SurfaceSize CFctBase::GetSize()
{
    // Without a model there are no pin names to count, so a small fixed size is returned.
    if (!GetModel())
        return {4, 4};
    if (GetFamily() == kFamilyPicture) {
        const k52::platform::PictureHandle picture = GetPicture(0);
        return {picture.Width(), picture.Height()};
    }
    const SideCounts counts = CountSides(*this);
    // The upper and lower pins set the width, the left and right pins the height. With 5 pins on
    // the left and 2 on the right the height is 65.
    return {SideLength(std::max(counts.up, counts.down)), SideLength(std::max(counts.left, counts.right))};
}

// --- Summaries -------------------------------------------------------------

k52::platform::SurfaceRect CFctBase::MeasureParamSummary(k52::platform::IDrawSurface& dc,
                                                         const k52::platform::SurfaceRect& rect)
{
    const k52::platform::SurfaceSize size = fct::MeasureTextLines(dc, GetParamSummary());
    // Only the left and top of rect are used; the extent comes from the text, with a margin of 1
    // all round. Text of 50 by 12 at (10, 20) gives (9, 19, 61, 33).
    return {rect.left - 1, rect.top - 1, rect.left + size.cx + 1, rect.top + size.cy + 1};
}

void CFctBase::DrawParamSummary(k52::platform::IDrawSurface& dc, const k52::platform::SurfaceRect& rect)
{
    fct::DrawTextLines(dc, GetParamSummary(), rect);
}

// --- Block-list columns ----------------------------------------------------

void CFctBase::GetColumnText(int column, QString& text)
{
    // Cleared first, so a column without a case below, such as 5, yields an empty text.
    text.clear();
    switch (column) {
    case 1:
        GetDisplayName(text);
        break;
    case 2:
        FormatNumber(text);
        break;
    case 3:
        text = GetParamSummary();
        // The summary's hint to look further on makes no sense in a list row, so it is swapped for
        // the double-click hint.
        if (text == LoadResString(kTextSeeDetails))
            text = LoadResString(kTextDoubleClick);
        break;
    case 4:
        text = !HasPowerCutParam() ? kNoValue : LoadResString(IsPowerCutRetentionOn() ? kTextYes : kTextNo);
        break;
    case 6: {
        std::vector<int> numeric;
        for (int i = 0; i < GetOutputCount(); ++i) {
            const std::int32_t kind = GetOutputKind(i);
            // Outputs of kinds 1 and 2 are left out; only the others are listed with their values.
            if (kind != 1 && kind != 2)
                numeric.push_back(i);
        }
        // Spreads the outputs over at most three lines: up to 3 stand one to a line, 4 give 4 / 3
        // + 1 = 2 per line, and 7 give 3 per line.
        const int perLine = numeric.size() > 3 ? int(numeric.size()) / 3 + 1 : 1;
        int onLine = 0;
        for (const int i : numeric) {
            if (onLine > 0)
                text += QStringLiteral("     ");
            QString label;
            GetOutputLabel(i, label);
            // arg() applies to the literal alone, so a "%" in the label is not taken for a
            // placeholder.
            text += label + QStringLiteral(" = %1").arg(GetPinValue(i, kPinGroupOutput));
            if (++onLine == perLine) {
                text += u'\n';
                onLine = 0;
            }
        }
        break;
    }
    case 7:
        if (!HasRetentionOption(GetType()))
            text = kNoValue;
        else
            text = LoadResString(m_instance && m_instance->TypeDirective == 1 ? kTextNo : kTextYes);
        break;
    case 8:
        text = GetCommentText();
        break;
    default:
        break;
    }
}

// --- Pin labels ------------------------------------------------------------

QString CFctBase::StripUpToUnderscore(const QString& text)
{
    // Without an underscore indexOf gives -1, so the text is taken from position 0 and kept whole.
    // Only the first underscore separates; later ones become spaces.
    QString result = text.mid(text.indexOf(u'_') + 1);
    result.replace(u'_', u' ');
    return result;
}

void CFctBase::GetInputLabel(int i, QString& text)
{
    QString list;
    GetInputLabels(list);
    text = LabelFromList(list, GetInputModelName(i));
}

void CFctBase::GetOutputLabel(int i, QString& text)
{
    QString list;
    GetOutputLabels(list);
    text = LabelFromList(list, GetOutputModelName(i));
}

void CFctBase::GetPsLabel(int i, QString& text)
{
    // PS pins have no label list of their own here; their tokens are looked up in the output list
    // by the PS model name.
    QString list;
    GetOutputLabels(list);
    text = LabelFromList(list, GetPsModelName(i));
}
