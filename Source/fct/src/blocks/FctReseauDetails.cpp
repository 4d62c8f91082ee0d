// The details panel of the network blocks and their one-page dialog.
#include "fct/blocks/FctReseau.h"

#include "base/BaseUserInteraction.h"
#include "fct/FctDrawHelpers.h"
#include "fct/FctPages.h"
#include "fct/FctParamLookups.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr std::uint32_t kTextAddressRange = 41390;      // "Plage d'adresse des entrées"
constexpr std::uint32_t kTextPeriodicLog = 41819;       // "Archiver périodiquement"
constexpr std::uint32_t kTextRetention = 36350;         // "Sauvegarde sur coupure secteur"
constexpr std::uint32_t kTextHeaderData = 41972;        // "Donnée"
constexpr std::uint32_t kTextHeaderLabels = 41973;      // "Labels"
constexpr std::uint32_t kTextHeaderInitial = 41974;     // "Valeur d'initialisation"
constexpr std::uint32_t kTextHeaderUnit = 36332;        // "Unité"
constexpr std::uint32_t kTextHeaderDecimals = 41975;    // "Décimales"

constexpr int kPanelMargin = 4;
constexpr int kTableRule = 1;
constexpr int kShortestPeriod = 10;

using k52::platform::IDrawSurface;
using k52::platform::SurfaceRect;
using k52::platform::SurfaceSize;

// One line of the panel: a text, a tick-box line or a table.
struct Element {
    // The kind decides which fields count: number and ticked belong to kTick, and text serves the
    // other two.
    enum Kind { kText, kTick, kTable } kind = kText;
    QString text;
    std::uint32_t number = 0;
    bool ticked = false;
};

bool IsRetentionOn(const ParamBlock& params)
{
    for (const ParamBlockEntry& entry : params.Entries) {
        // An entry without a name marks the end of the filled ones.
        if (!entry.Nom)
            break;
        // The name only has to contain the parameter's name. The stored value works in reverse: 1
        // means off and any other value means on. Without such an entry, retention counts as off.
        if (std::strstr(entry.Nom, kParamRetention))
            return entry.Val != 1;
    }
    return false;
}

// Shows the number of decimals as a fraction: 0 gives "1/1" and 2 gives "1/100". Values are held
// to 0 to 9, so 12 is shown like 9, and rounding removes any inexactness of the floating-point
// power.
QString Decimals(std::int32_t decimals)
{
    const int clamped = std::clamp(decimals, 0, 9);
    return QStringLiteral("1/") + QString::number(static_cast<long long>(std::llround(std::pow(10.0, clamped))));
}

// Builds tab-separated rows in one of two forms: for event sections the event and its data,
// otherwise a heading with one row for each variable in use. An empty result makes BuildElements
// leave the table out.
QString LabelTable(const CFctBaseReseau& network, std::int16_t code, const VariableMap& used)
{
    const QString section = network.GetSectionName();
    if (network.GetLabelSectionType() == kLabelEvent) {
        // Event codes count from 1, so code 3 reads entry 2 of the list. The second check covers a
        // list that holds fewer events than the code asks for.
        if (code < 1 || code > kLabelEventEntries)
            return {};
        std::vector<EventLabelText> events;
        network.GetEventLabels(events, true);
        if (events.size() < static_cast<std::size_t>(code))
            return {};
        const EventLabelText& entry = events[static_cast<std::size_t>(code - 1)];
        QString text = QStringLiteral("%1_%2\t%3\n").arg(section).arg(code).arg(entry.name);
        for (const auto& [number, record] : used) {
            // An event has two data labels, so used variables with other numbers get no row.
            if (number != 1 && number != 2)
                continue;
            const LabelText& data = number == 1 ? entry.data1 : entry.data2;
            text += QStringLiteral("%1_%2_%3\t%4\t%5\t%6\n")
                        .arg(section)
                        .arg(code)
                        .arg(number)
                        .arg(data.label, data.unit, Decimals(data.decimals));
        }
        return text;
    }

    // Decides on the initial value column for heading and rows alike; both tests have to agree or
    // the cells would shift under the wrong headings.
    const bool withInitial = !network.IsOutputSection();
    QString text = LoadResString(kTextHeaderData) + u'\t' + LoadResString(kTextHeaderLabels) + u'\t';
    if (withInitial)
        text += LoadResString(kTextHeaderInitial) + u'\t';
    text += LoadResString(kTextHeaderUnit) + u'\t' + LoadResString(kTextHeaderDecimals) + u'\n';
    std::vector<LabelText> labels;
    network.GetLabels(labels, true);
    for (const auto& [number, record] : used) {
        // A nonzero code is the first label of the block's range: code 5 and variable 3 give label
        // 7. With code 0 the variable number is the label itself.
        const int label = code != 0 ? code + number - 1 : number;
        // A label outside the list still gets its row, filled with default values, so a variable
        // in use does not vanish from the table.
        const LabelText shown = label >= 1 && label <= static_cast<int>(labels.size())
                                    ? labels[static_cast<std::size_t>(label - 1)]
                                    : LabelText{};
        text += QStringLiteral("%1_%2\t").arg(section).arg(label) + shown.label + u'\t';
        if (withInitial)
            text += QString::number(shown.defaultValue) + u'\t';
        text += shown.unit + u'\t' + Decimals(shown.decimals) + u'\n';
    }
    return text;
}

// Gathers the panel's lines from top to bottom without drawing anything, so that measuring and
// drawing work from the same kind of list.
std::vector<Element> BuildElements(CFctBase& block, CFctBaseReseau& network, const RangeChoiceList& rows)
{
    std::vector<Element> elements;
    auto params = std::make_unique<ParamBlock>();
    // When the parameters cannot be read, the code becomes -1, the period 0 and retention off, and
    // the panel is still built.
    const bool read = block.GetParamValues(params.get(), false) != 0;
    network.BuildVariableMap();
    const auto code = static_cast<std::int16_t>(read ? ::GetParamValue(kParamAdresse, *params) : -1);

    // A code without a row in the choice list simply gives no address line.
    if (const RangeChoice_s* row = rows.FindByCode(code))
        elements.push_back({Element::kText, LoadResString(kTextAddressRange) + QStringLiteral(" : ") + row->text});

    if (network.GetLabelSectionType() == kLabelDatalog) {
        const std::int32_t period = read ? ::GetParamValue(kParamPeriod, *params) : 0;
        // The tick line is always present for a data-logging section; the time below it appears
        // only for a nonzero period.
        elements.push_back({Element::kTick, {}, kTextPeriodicLog, period != 0});
        if (period != 0) {
            // Shorter periods are shown as the shortest one: 4 reads 00:00::10. A period of 3725
            // splits into 1 hour, 2 minutes and 5 seconds and reads 01:02::05.
            const int seconds = std::max(period, kShortestPeriod);
            const int hours = seconds / 3600;
            const int minutes = (seconds - 3600 * hours) / 60;
            elements.push_back({Element::kText, QString::asprintf("%02d:%02d::%02d", hours, minutes, seconds % 60)});
        }
    }
    if (!network.IsOutputSection())
        elements.push_back({Element::kTick, {}, kTextRetention, read && IsRetentionOn(*params)});

    VariableMap used;
    if (network.GetUsedVariables(used) > 0) {
        const QString table = LabelTable(network, code, used);
        if (!table.isEmpty())
            elements.push_back({Element::kTable, table});
    }
    return elements;
}

SurfaceSize MeasureElement(IDrawSurface& dc, const Element& element, int x, int y)
{
    switch (element.kind) {
    case Element::kTick: {
        // Measured from an empty rectangle at the line's position, so the size comes from the icon
        // and text alone.
        const SurfaceRect rect = fct::MeasureIconTextById(dc, element.number, element.ticked, {x, y, x, y}, {}, {});
        return {rect.Width(), rect.Height()};
    }
    case Element::kTable:
        return fct::MeasureTextTable(dc, element.text, kTableRule, false);
    case Element::kText:
    default:
        return dc.MeasureText(element.text.toStdU16String());
    }
}

// Lays the elements out from the rectangle's top-left corner, drawing each
// when asked; answers the panel's rectangle.
SurfaceRect Layout(IDrawSurface& dc, const std::vector<Element>& elements, const SurfaceRect& rect, bool draw)
{
    int y = rect.top;
    int widest = 0;
    for (const Element& element : elements) {
        // Each element is measured in both passes, and its size moves y on, so positions are the
        // same whether or not it is drawn.
        const SurfaceSize size = MeasureElement(dc, element, rect.left, y);
        if (draw) {
            const SurfaceRect place{rect.left, y, rect.left + size.cx, y + size.cy};
            switch (element.kind) {
            case Element::kTick:
                fct::DrawIconTextById(dc, element.number, element.ticked, place, {}, {});
                break;
            case Element::kTable:
                fct::DrawTextTable(dc, element.text, place, kTableRule, false);
                break;
            case Element::kText:
                dc.DrawText(rect.left, y, element.text.toStdU16String());
                break;
            }
        }
        widest = std::max(widest, size.cx);
        y += size.cy;
    }
    // The margin is added on the right and at the bottom only. A rectangle 200 wide with a widest
    // line of 150 gives a panel 204 wide.
    return {rect.left, rect.top, rect.left + std::max(rect.Width(), widest) + kPanelMargin, y + kPanelMargin};
}

}  // namespace

namespace fct_reseau {

k52::platform::SurfaceRect MeasureDetails(CFctBase& block, CFctBaseReseau& network, const RangeChoiceList& rows,
                                          k52::platform::IDrawSurface& dc, const k52::platform::SurfaceRect& rect)
{
    return Layout(dc, BuildElements(block, network, rows), rect, false);
}

// Builds the elements again instead of reusing those of MeasureDetails, so a parameter changed in
// between can alter the size drawn.
void DrawDetails(CFctBase& block, CFctBaseReseau& network, const RangeChoiceList& rows,
                 k52::platform::IDrawSurface& dc, const k52::platform::SurfaceRect& rect)
{
    Layout(dc, BuildElements(block, network, rows), rect, true);
}

void ShowNetworkPage(CFctBase& block, CFctBaseReseau& network, const RangeChoiceList& rows)
{
    FctPageSettings settings;
    // The settings hold addresses, not copies, so the block, the network part and the choice list
    // must outlive the dialog's use of them.
    settings.block = &block;
    settings.network = &network;
    settings.typeNumber = block.GetType();
    settings.outputSection = network.IsOutputSection();
    settings.rangeChoices = &rows;
    RunBlockParamDialog(block, {{kPageDatalogging, settings}}, block.GetChoiceTitle(0));
}

}  // namespace fct_reseau
