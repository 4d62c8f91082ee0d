/*
 * Holds the checks and layout sums behind the configuration of a macro: its identifier, its help
 * sheet, the column widths and the pin rows. The identifier check answers with a text number, 0
 * meaning accepted, and ApplyMacroHelpStep with an outcome that is empty on success. That function
 * alone changes files; the others only compute from their arguments.
 */
#include "dialogs/MacroConfigChecks.h"

#include "fct/FctBase.h"
#include "fct/FctGraphe.h"
#include "fct/FctLien.h"
#include "fct/FctMacroDef.h"
#include "fct/FctWizardFolder.h"

#include <QFileInfo>

#include <algorithm>

std::uint32_t CheckMacroIdentifierText(const QString& text)
{
    QString trimmed = text;
    // Trailing white space does not count towards the length, leading white space does. The
    // caller's text stays as it is.
    while (!trimmed.isEmpty() && trimmed.back().isSpace())
        trimmed.chop(1);
    if (trimmed.isEmpty())
        return kTextIdentifierRequired;
    if (trimmed.size() > kMaxIdentifierText)
        return kTextIdentifierTooLong;
    static const QString forbidden = QStringLiteral("\\/:*?\"<>|.&");
    for (const QChar c : trimmed) {
        // Line breaks are let through although they are control characters, since an identifier
        // may span lines; a tab inside the text is refused.
        const bool lineBreak = c == u'\r' || c == u'\n';
        if (forbidden.contains(c) || (c.category() == QChar::Other_Control && !lineBreak))
            return kTextIdentifierCharacters;
    }
    return 0;
}

namespace {

// Why a copy to `destination` failed, as the user is told.
MacroHelpOutcome CopyFailure(const QString& source, const QString& destination, const QString& refused)
{
    // The cause is worked out after the failure, so the order matters: a missing source is named
    // first, then a missing target folder, and anything else is reported as unknown.
    if (!QFileInfo(source).isFile())
        return {kTextFileAccessError, source};
    if (!QFileInfo(QFileInfo(destination).absolutePath()).isDir())
        return {kTextFileAccessDenied, refused};
    return {kTextUnknownError, {}};
}

}  // namespace

MacroHelpOutcome ApplyMacroHelpStep(const MacroHelpStep& step)
{
    const QString newSheet = GetDocPdfPath(step.newText, step.newText);
    if (!step.custom) {
        const QString oldSheet = GetDocPdfPath(step.oldText, step.oldText);
        // A sheet that does not exist needs no deletion and counts as success.
        if (!oldSheet.isEmpty() && QFileInfo::exists(oldSheet) && !DeleteFileIfAny(oldSheet))
            return {kTextFileAccessDenied, newSheet};
        return {};
    }
    QString destination = newSheet;
    if (!step.chosenFile.isEmpty()) {
        if (newSheet.isEmpty() || !CopyFileReplace(step.chosenFile, newSheet, false))
            return CopyFailure(step.chosenFile, newSheet, newSheet);
    } else if (StripLineBreaks(step.newText) != StripLineBreaks(step.oldText)) {
        // A copy, not a move: the old identifier's sheet stays for the
        // library's macro of that identifier, for an Undo that gives the
        // identifier back, and for a reconfiguration that keeps the sheet
        // across the folder's renewal.
        const QString oldSheet = GetDocPdfPath(step.oldText, step.oldText);
        // This path is built from both identifiers and can differ from newSheet. CopyFailure
        // therefore gets both: one to examine, the other to show.
        destination = GetDocPdfPath(step.newText, step.oldText);
        if (destination.isEmpty() || !CopyFileReplace(oldSheet, destination, false))
            return CopyFailure(oldSheet, destination, newSheet);
    }
    // Also reached when nothing was copied, so a custom sheet kept under an unchanged identifier
    // is checked too.
    if (destination.isEmpty() || !CanAppendFile(destination))
        return {kTextFileAccessDenied, destination};
    return {};
}

std::array<int, 4> MacroConfigColumnWidths(int groupWidth, int scrollBarWidth)
{
    const int width = groupWidth - scrollBarWidth;
    // With a group of 320 and a scroll bar of 20 the width is 300, which gives 0, 50, 95 and 150.
    // The sum of 295 stays below the width.
    return {0, width / 6, 2 * width / 6 - 5, 3 * width / 6};
}

std::array<int, 4> FitMacroConfigHeaders(std::array<int, 4> widths, const std::array<int, 4>& needed)
{
    constexpr std::size_t kName = 3;
    for (const std::size_t column : {std::size_t{1}, std::size_t{2}}) {
        const int missing = needed[column] - widths[column];
        const int spare = widths[kName] - needed[kName];
        // A column takes what it lacks, but no more than the name column can spare. From {0, 50,
        // 95, 150} with needs {0, 60, 90, 100}, column 1 takes 10 and column 2 nothing, giving {0,
        // 60, 95, 140}; the total is unchanged. The inner max keeps the upper bound from going
        // below 0, which std::clamp does not allow.
        const int taken = std::clamp(missing, 0, std::max(spare, 0));
        widths[column] += taken;
        widths[kName] -= taken;
    }
    return widths;
}

std::vector<MacroConfigPinRow> CollectMacroConfigRows(CFctMacroDef& definition, bool outputs)
{
    std::vector<MacroConfigPinRow> rows;
    for (CFctLienExterne* pin : definition.Pins()) {
        const bool output = pin->m_pinGroup == kPinGroupOutput || pin->m_pinGroup == kPinGroupPs;
        if (pin->m_pinGroup != kPinGroupInput && !output)
            continue;
        if (output != outputs)
            continue;
        CFctBase* block = definition.FindPinBlock(*pin);
        if (!block)
            continue;
        MacroConfigPinRow row;
        row.pin = pin;
        // Counts the rows kept so far, so skipped pins leave no gaps in the numbers.
        row.number = QString::number(rows.size() + 1);
        // The block's own number, without the macro's in the high byte.
        row.block = QString::asprintf("B%02d ", block->GetNumber() & 0xFF) + definition.GetInnerPinLabel(*pin);
        row.name = pin->m_label;
        rows.push_back(row);
    }
    return rows;
}

bool IsMacroIdentifierUsedElsewhere(CFctMacroDef& definition, const QString& text)
{
    CFctGraphe* graph = definition.GetGraphe();
    if (!graph)
        return false;
    // The definition itself is passed over, so keeping its own identifier is no clash.
    for (CFctMacroDef* other : graph->MacroDefs())
        if (other != &definition && other->GetIdentifierLines() == text)
            return true;
    return false;
}
