// The time switch: its variable parameter list, its two pages and the
// events table shown in place of a summary.
#include "fct/blocks/FctFbdTimeSw.h"

#include "base/BaseUserInteraction.h"
#include "fct/FctDrawHelpers.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Parameter pages.
constexpr std::string_view kPageTimeSwJour = "CIhmParamFbdTimeSwJour";

constexpr std::uint32_t kTextTime = 36176;        // "Horaire"
constexpr std::uint32_t kTextDays = 36177;        // "Jour(s)"
constexpr std::uint32_t kTextNumber = 36179;      // "Numéro"
constexpr std::uint32_t kTextSwitchTo = 36180;    // "Passage à"
constexpr std::uint32_t kTextWeeks = 36181;       // "Semaine(s)"
constexpr std::uint32_t kTextEveryYear = 36207;   // "Chaque année le %d %s"
constexpr std::uint32_t kTextEveryMonth = 36208;  // "Chaque mois le %d"
constexpr std::uint32_t kTextMonday = 38111;      // "LUN" .. 38117 "DIM"
constexpr std::uint32_t kTextOn = 38119;
constexpr std::uint32_t kTextOff = 38120;
constexpr std::uint32_t kTextMonthBefore = 38061; // month m is 38061 + m
constexpr std::uint32_t kTextSeeDetails = 38206;

constexpr int kTableRule = 1;
// Number of parameters one dated entry takes, and below it one weekly entry; ResizeParams
// multiplies them by the entry counts.
constexpr int kDatedWidth = 6;
constexpr int kWeeklyWidth = 5;
constexpr std::int32_t kProgramParamKind = 7;
constexpr std::size_t kParamNameBuffer = 48;

// Event kinds and rules of a time-programme entry.
constexpr std::uint32_t kEntryWeekly = 1;
// DateText has no case for kRuleOneDate: its default branch handles that rule and any other value.
enum Rule : std::uint8_t { kRuleYearly = 0, kRuleMonthly = 1, kRuleOneDate = 2 };

constexpr int kDays = 7;
constexpr int kWeeks = 5;

QString Text(std::uint32_t number)
{
    return LoadResString(number);
}

QString TwoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QChar(u'0'));
}

// Items each followed by a comma; the last comma goes unless the last item
// (Sunday, week 5) ends the list.
QString JoinMask(std::uint8_t mask, int count, auto itemText)
{
    // With week numbers as items, mask 0x05 and count 5 build "1,3," and the last comma is cut;
    // mask 0x11 builds "1,5", where the final item adds no comma. An empty mask gives an empty
    // text.
    QString text;
    for (int i = 0; i < count; ++i) {
        if (!(mask & (1u << i)))
            continue;
        text += itemText(i);
        if (i + 1 < count)
            text += u',';
    }
    if (!(mask & (1u << (count - 1))) && !text.isEmpty())
        text.chop(1);
    return text;
}

QString DateText(const TimeProgEntry& entry)
{
    IFctDocument* document = GetActiveProjetDoc();
    if (!document)
        return {};
    const QString day = QString::number(entry.day);
    switch (entry.subtype) {
    case kRuleYearly: {
        // Months outside 1 to 12 have no name text and show as their number.
        const QString month = entry.month >= 1 && entry.month <= 12 ? Text(kTextMonthBefore + entry.month)
                                                                     : QString::number(entry.month);
        return FormatText(Text(kTextEveryYear), {day, month});
    }
    case kRuleMonthly:
        return FormatText(Text(kTextEveryMonth), {day});
    default: {
        // The year is stored as an offset from 2000: day 5, month 3, year 24 reads 05.03.2024 in
        // the default format.
        const int year = 2000 + entry.year;
        switch (document->GetDateFormat()) {
        case 1:
            return TwoDigits(entry.month) + u'.' + TwoDigits(entry.day) + u'.' + QString::number(year);
        case 2:
            return TwoDigits(year) + u'.' + TwoDigits(entry.month) + u'.' + QString::number(entry.day);
        default:
            return TwoDigits(entry.day) + u'.' + TwoDigits(entry.month) + u'.' + QString::number(year);
        }
    }
    }
}

// Whether a parameter name is one of the block's own (not the model's).
bool IsOwnName(const CFctBase& block, const char* name)
{
    // A name whose address lies inside the model record is part of that record and must not be
    // passed to free. Without a model, any non-null name counts as the block's own.
    const auto* model = reinterpret_cast<const char*>(block.GetModel());
    return name && !(model && name >= model && name < model + sizeof(BlockModelRecord));
}

}  // namespace

CFctFbdTimeSw::CFctFbdTimeSw() : CFctTimeProgBase(static_cast<const CFctBase&>(*this)) {}

CFctFbdTimeSw::~CFctFbdTimeSw()
{
    // FreeInstance does the same release; freed pointers are set to null, so running both does not
    // free anything twice.
    FreeProgramParams();
}

void CFctFbdTimeSw::ShowParamDialog(std::uint8_t index)
{
    FctPageSettings program;
    program.block = this;
    program.docMode = GetActiveDocMode();
    RunParamPages(index, {{kPageTimeSwJour, {}}, {kPageTimeSwitch, program}});
}

QString CFctFbdTimeSw::GetParamSummary()
{
    return Text(kTextSeeDetails);
}

k52::platform::SurfaceRect CFctFbdTimeSw::MeasureDetails(k52::platform::IDrawSurface& dc,
                                                         const k52::platform::SurfaceRect& rect)
{
    const k52::platform::SurfaceSize size = fct::MeasureTextTable(dc, GetDetailsText(), kTableRule, false);
    return {rect.left, rect.top, rect.left + size.cx, rect.top + size.cy};
}

void CFctFbdTimeSw::DrawDetails(k52::platform::IDrawSurface& dc, const k52::platform::SurfaceRect& rect)
{
    fct::DrawTextTable(dc, GetDetailsText(), rect, kTableRule, false);
}

QString CFctFbdTimeSw::GetDetailsText()
{
    QString text = Text(kTextNumber) + u'\t' + Text(kTextSwitchTo) + u'\t' + Text(kTextTime) + u'\t' +
                   Text(kTextDays) + u'\t' + Text(kTextWeeks) + u'\n';
    std::vector<TimeProgEntry> entries;
    LoadEntries(entries);
    for (const TimeProgEntry& entry : entries) {
        // One row of five tab-separated cells per entry, matching the five titles above; a new
        // column has to be added in both places and in FormatTimeProgEntry.
        for (int column = 0; column < 5; ++column)
            text += FormatTimeProgEntry(entry, column) + (column < 4 ? u'\t' : u'\n');
    }
    return text;
}

QString CFctFbdTimeSw::FormatTimeProgEntry(const TimeProgEntry& entry, int column)
{
    // Weekly entries fill columns 3 and 4 from bit masks, values[1] for days and values[0] for
    // weeks. Other kinds show a date and a dash instead.
    const bool weekly = entry.kind == kEntryWeekly;
    switch (column) {
    case 0:
        return TwoDigits(entry.channel);
    case 1:
        return Text(entry.flag ? kTextOn : kTextOff);
    case 2:
        return TwoDigits(entry.values[2]) + u':' + TwoDigits(entry.values[3]);
    case 3:
        if (weekly)
            return JoinMask(entry.values[1], kDays, [](int day) { return Text(kTextMonday + day); });
        return DateText(entry);
    case 4:
        if (!weekly)
            return QStringLiteral("-");
        return JoinMask(entry.values[0], kWeeks, [](int week) { return QString::number(week + 1); });
    default:
        return {};
    }
}

void CFctFbdTimeSw::DispatchParamValues(ParamBlock* block, ParamPageSet& pages)
{
    if (!GetActiveProjetDoc() || !block)
        return;
    // The second bound keeps a count larger than kMaxPages from reading past the page array; empty
    // slots are skipped.
    for (int i = 0; i < pages.count && i < ParamPageSet::kMaxPages; ++i) {
        if (pages.pages[i])
            pages.pages[i]->StoreParams(*block);
    }
}

void CFctFbdTimeSw::FreeInstance()
{
    // This must come before the base call, while the record can still be reached through
    // GetInstance.
    FreeProgramParams();
    CFctStandardFBD<29>::FreeInstance();
}

// Sets the parameter count for the given entries and creates the names and cells that are missing.
// Existing ones are kept, so a resize does not lose their contents; after shrinking, entries past
// the new end stay allocated until FreeProgramParams.
void CFctFbdTimeSw::ResizeParams(int dated, int weekly)
{
    BlockInstance* record = GetInstance();
    if (!record)
        return;
    if (dated < 0 || weekly < 0)
        return;
    // Two dated and three weekly entries need 6 * 2 + 5 * 3 = 27 parameters on top of
    // kModelParams. The sum is 64-bit so that large int counts cannot overflow before the limit
    // check; a total above the limit leaves the record unchanged.
    const std::int64_t total = std::int64_t{kDatedWidth} * dated + std::int64_t{kWeeklyWidth} * weekly + kModelParams;
    if (total > kInstanceMaxParameters)
        return;
    record->Nb_p = static_cast<std::uint16_t>(total);
    for (int i = kModelParams; i < static_cast<int>(total); ++i) {
        ParamEntry& entry = record->P_FCT[i];
        if (!entry.Nom) {
            // Names and cells come from calloc because FreeProgramParams releases them with free.
            // Numbering starts at 1, so index i is named P followed by i + 1. If the allocation
            // fails, Nom stays null and the next resize tries again.
            entry.Nom = static_cast<char*>(std::calloc(kParamNameBuffer, 1));
            if (entry.Nom)
                std::snprintf(entry.Nom, kParamNameBuffer, "P%d", i + 1);
            entry.Type = kProgramParamKind;
            entry.Precis = 0;
        }
        if (!entry.Cnx) {
            entry.Cnx = static_cast<P_CNX*>(std::calloc(1, sizeof(P_CNX)));
            if (entry.Cnx)
                entry.Cnx->Etat = kCellStateCreated;
        }
    }
}

void CFctFbdTimeSw::FreeProgramParams()
{
    BlockInstance* record = GetInstance();
    if (!record)
        return;
    // The walk goes to the record's limit and not to Nb_p, because an earlier shrink may have left
    // allocated entries beyond the count.
    for (int i = kModelParams; i < kInstanceMaxParameters; ++i) {
        // Only entries that hold something are written: the record's pages
        // take memory when written.
        ParamEntry& entry = record->P_FCT[i];
        if (entry.Nom) {
            if (IsOwnName(*this, entry.Nom))
                std::free(entry.Nom);
            // A name inside the model is only detached, not freed. Clearing the pointer also lets
            // a later ResizeParams create a fresh name here.
            entry.Nom = nullptr;
        }
        if (entry.Cnx) {
            std::free(entry.Cnx);
            entry.Cnx = nullptr;
        }
    }
    // Only the model's own parameters remain, whose entries the loop above does not touch.
    record->Nb_p = kModelParams;
}
