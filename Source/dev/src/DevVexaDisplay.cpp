// What the user interface shows of a controller: the text of the controller
// box and the filters of the module choice wizard.
#include "dev/DevVexa.h"

#include "base/BaseUserInteraction.h"
#include "dev/DevServices.h"
#include "dev/DevText.h"

#include <algorithm>

using k52::dev::LabelLine;

namespace {

constexpr std::uint32_t kTextRestrictedMenu = 36107;
constexpr std::uint32_t kTextSummerTimeActive = 38217;

// The text of a code in a table of consecutive string numbers; empty outside.
QString TextOfCode(int code, int first, int count, std::uint32_t firstNumber)
{
    // Codes map to consecutive string numbers: month 3 with first 1 and firstNumber 38062 loads
    // string 38064. A code outside the range gives an empty text, not a neighbouring string.
    if (code < first || code >= first + count)
        return {};
    return LoadResString(firstNumber + static_cast<std::uint32_t>(code - first));
}

}  // namespace

// Turns characters 4, 5 and 7 of the reference into filter values; the communication filter comes
// from m_commVariant instead. The text "51741102" gives supply 2, size 2, display 1 and outputs 1.
// Any other prefix, or fewer than 8 characters, leaves the filters as the reset made them.
void CDevVexa::DecodeReferenceFilters(DevReferenceFilters& filters) const
{
    filters = {};
    const QString reference = GetReference();
    if (reference.size() <= 7 || !reference.startsWith(QLatin1StringView("5174")))
        return;
    const QChar supply = reference[4];
    filters.supply = supply == u'1' ? 2 : supply == u'3' ? 1 : supply == u'5' ? 16 : 0;
    const QChar size = reference[5];
    filters.size = size == u'1' ? 2 : size == u'2' ? 1 : 0;
    switch (m_commVariant) {
    case 0:
    case 3: filters.communication = 1; break;
    case 1: filters.communication = 2; break;
    case 6: filters.communication = 4; break;
    default: filters.communication = 0; break;
    }
    switch (reference[7].unicode()) {
    case u'2': filters.display = 1; filters.outputs = 1; break;
    case u'3': filters.display = 1; filters.outputs = 2; break;
    case u'4': filters.display = 1; filters.outputs = 4; break;
    case u'0':
    case u'1': filters.display = 2; filters.outputs = 0; break;
    // Other characters leave display and outputs at their reset values.
    default: break;
    }
}

// Part 0 gives the whole text, as CalcTextRect measures it; parts 1, 2 and 3 give the program
// settings, the date format and the clock changes, which DrawText places between its icon lines.
// Without a document host or settings the caller's text is left as it was, because it is cleared
// only after that test.
void CDevVexa::BuildSummaryText(QString& text, int part) const
{
    IDevDocumentHost* host = GetDevDocumentHost();
    DevProgramSettings settings;
    if (!host || !host->GetProgramSettings(settings))
        return;
    text.clear();
    if (part == 0 || part == 1) {
        text += FormatText(QStringLiteral("%s : %d x %d ms"),
                           {LoadResString(36032), QString::number(settings.cycleMultiple),
                            QString::number(m_record->Temps.IncrementCycleBaseK7)});
        text += u'\n';
        text += LabelLine(34318, TextOfCode(settings.watchdog, 0, 3, 38212)) + u'\n';
        const QString filter = settings.inputFilter == 1   ? LoadResString(38171)
                               : settings.inputFilter == 2 ? LoadResString(38170)
                                                           : QString();
        text += LabelLine(36287, filter) + u'\n';
        if (HasPwmOutput()) {
            static const char* const kFrequencies[] = {"1758.24 Hz", "451.59 Hz", "225.80 Hz",
                                                       "112.90 Hz",  "56.45 Hz",  "14.11 Hz"};
            // Indexes 0 to 5 have a frequency; a higher one shows ERROR instead of reading past
            // the table.
            const QString frequency = settings.pwmFrequency < std::size(kFrequencies)
                                          ? QString::fromLatin1(kFrequencies[settings.pwmFrequency])
                                          : QStringLiteral("ERROR");
            text += LabelLine(36204, frequency);
        }
    }
    if (part == 0)
        text += QStringLiteral("\n\n");
    else if (part == 2)
        text += u'\n';
    if (part == 0 || part == 2) {
        static const char* const kDateFormats[] = {"dd/mm/yyyy", "mm/dd/yyyy", "yyyy/mm/dd"};
        const QString format = settings.dateFormat < std::size(kDateFormats)
                                   ? QString::fromLatin1(kDateFormats[settings.dateFormat])
                                   : QString();
        text += LabelLine(36052, format);
    }
    if (part == 0)
        text += u'\n';
    if ((part == 0 || part == 3) && hardClock) {
        struct Zone {
            std::uint8_t summerWeek, summerMonth, winterWeek, winterMonth;
            std::uint32_t textNumber;
        };
        // All four values have to match for a known zone: weeks 5 and 5 with months 3 and 10 give
        // string 38178. A single difference falls back to 38181.
        static constexpr Zone kZones[] = {{5, 3, 5, 10, 38178}, {1, 4, 5, 10, 38180}};
        std::uint32_t zone = 38181;
        for (const Zone& candidate : kZones) {
            if (candidate.summerWeek == settings.summerWeek && candidate.summerMonth == settings.summerMonth &&
                candidate.winterWeek == settings.winterWeek && candidate.winterMonth == settings.winterMonth) {
                zone = candidate.textNumber;
                break;
            }
        }
        // Month 3 and week 5 load strings 38064 and 38177. A value out of range leaves its place
        // empty, but the comma stays.
        const auto change = [](std::uint32_t label, std::uint8_t month, std::uint8_t week) {
            return FormatText(QStringLiteral("%s : %s, %s"),
                              {LoadResString(label), TextOfCode(month, 1, 12, 38062), TextOfCode(week, 1, 5, 38173)});
        };
        text += LabelLine(38182, LoadResString(zone)) + u'\n';
        text += change(38215, settings.summerMonth, settings.summerWeek) + u'\n';
        text += change(38216, settings.winterMonth, settings.winterWeek);
    }
}

// On entry rect is the space to measure in, on return the size needed. The icon lines are not part
// of the summary text, so their heights are added and the widest line sets the width. The
// conditions have to stay in step with DrawText, or the box will not fit what is drawn.
void CDevVexa::CalcTextRect(IDevDrawContext& dc, QRect& rect)
{
    QString text;
    BuildSummaryText(text, 0);
    QRect measured = dc.MeasureText(text, rect);
    const auto addIconLine = [&](std::uint32_t number) {
        const QRect line = dc.MeasureIconText(number, rect);
        measured.setHeight(measured.height() + line.height());
        measured.setWidth(std::max(measured.width(), line.width()));
    };
    addIconLine(kTextRestrictedMenu);
    if (hardClock)
        addIconLine(kTextSummerTimeActive);
    // Leaves a margin of one unit on each side.
    rect = measured.adjusted(-1, -1, 1, 1);
}

void CDevVexa::DrawText(IDevDrawContext& dc, const QRect& rect)
{
    DevProgramSettings settings;
    IDevDocumentHost* host = GetDevDocumentHost();
    if (host)
        host->GetProgramSettings(settings);
    int top = rect.top();
    // The space still free below what has been drawn. QRect::bottom() is top + height - 1, hence
    // the + 1: a rect with top 10 and height 50 leaves 30 once top reaches 30. The height stops at
    // 0 when the content runs over.
    const auto area = [&] { return QRect(rect.left(), top, rect.width(), std::max(0, rect.bottom() + 1 - top)); };
    const auto block = [&](int part) {
        QString text;
        BuildSummaryText(text, part);
        const QRect where = area();
        // Measured in the same area as it is drawn in, so that wrapped lines count in the step
        // down to the next block.
        const int height = dc.MeasureText(text, where).height();
        dc.DrawText(text, where);
        top += height;
    };
    const auto iconLine = [&](std::uint32_t number, bool checked) {
        const QRect where = area();
        const int height = dc.MeasureIconText(number, where).height();
        dc.DrawIconText(number, where, checked);
        top += height;
    };
    block(1);
    // Only the low four bits decide: 0x21 ticks the line, 0x12 does not.
    iconLine(kTextRestrictedMenu, (settings.frontPanelRestriction & 0x0F) == 1);
    block(2);
    if (hardClock) {
        iconLine(kTextSummerTimeActive, settings.summerTimeChange);
        block(3);
    }
}
