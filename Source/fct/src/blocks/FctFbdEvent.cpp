// The event and data-logging blocks.
#include "fct/blocks/FctFbdEvent.h"

#include "dev/DevVexa.h"
#include "fct/FctPages.h"

#include <algorithm>

namespace {

// Shortest non-zero logging period accepted after loading; zero is left alone.
constexpr int kShortestPeriod = 10;

// The second value is the first number in the label's range, so "17-24" holds 17 and code 3. The
// "?" row with its zeros stands for no choice yet.
const RangeChoice_s kDataloggingRows[] = {
    {QStringLiteral("?"), 0, 0, 0, 0},
    {QStringLiteral("1-8"), 1, 1, 1, 0},
    {QStringLiteral("9-16"), 9, 2, 2, 0},
    {QStringLiteral("17-24"), 17, 3, 3, 0},
};

}  // namespace

namespace fct_message_blocks {

// Measuring and drawing share this one routine so that both place the message identically. The
// result encloses the network details and the message below them.
k52::platform::SurfaceRect LayoutDetails(CFctBase& block, CFctBaseReseau& network, const RangeChoiceList& rows,
                                         CFctMessageFBD& message, k52::platform::IDrawSurface& dc,
                                         const k52::platform::SurfaceRect& rect, bool draw)
{
    const k52::platform::SurfaceRect first = fct_reseau::MeasureDetails(block, network, rows, dc, rect);
    if (draw)
        fct_reseau::DrawDetails(block, network, rows, dc, rect);
    // The message gets an area as large as the given one, moved down to the end of the network
    // details. With a height of 100 and details ending at 40 it spans 40 to 140, so the result can
    // be taller than the area passed in.
    const k52::platform::SurfaceRect place{first.left, first.bottom, first.left + rect.Width(),
                                           first.bottom + rect.Height()};
    const k52::platform::SurfaceRect second = message.MeasureMessage(dc, place);
    if (draw)
        message.DrawMessage(dc, place);
    return {std::min(first.left, second.left), std::min(first.top, second.top), std::max(first.right, second.right),
            std::max(first.bottom, second.bottom)};
}

void ShowPages(CFctBase& block, CFctBaseReseau& network, const RangeChoiceList& rows, std::string_view firstPage,
               bool datalogPeriod, bool eventFlags)
{
    FctPageSettings first;
    // The settings keep plain pointers to the block, the network and the rows, so all three must
    // outlive the dialog. The callers hold the rows in a local list for that reason.
    first.block = &block;
    first.network = &network;
    first.typeNumber = block.GetType();
    first.outputSection = network.IsOutputSection();
    first.rangeChoices = &rows;
    first.datalogPeriod = datalogPeriod;

    IFctDocument* document = GetActiveProjetDoc();
    const CDevVexa* controller = document ? document->GetControllerDescription() : nullptr;
    const QString title = block.GetChoiceTitle(0);
    // Without a document, a controller or a matching variant, just the first page is shown. Past
    // this test the document cannot be null, because the controller was obtained from it.
    if (!controller || !controller->IsGprsOrEthernetVariant()) {
        RunBlockParamDialog(block, {{firstPage, first}}, title);
        return;
    }
    first.messagePageFollows = true;
    FctPageSettings message;
    message.block = &block;
    const CProgCarteFille* carte = document->GetCarteFille();
    // The condition groups as (eventFlags || !carte), so a null carte is never read. An event
    // block gets 0 here but still takes the second flag from the carte.
    message.messageFirstFlag = eventFlags || !carte ? 0 : carte->datalogToFile;
    message.messageSecondFlag = carte ? carte->datalogPeriodic : 0;
    message.messageMode = controller->GetCommVariant();
    RunBlockParamDialog(block, {{firstPage, first}, {kPageMessage, message}}, title);
}

}  // namespace fct_message_blocks

// --- Event block ---------------------------------------------------------------------

CFctFbdEvent::CFctFbdEvent()
{
    SetRangeChoiceCount(kEvents);
    SetOwnerMark(kOwnerEvent);
    SetBlock(this);
}

void CFctFbdEvent::FillRangeChoices(RangeChoiceList& list)
{
    // The list is emptied first so that filling it again does not double the rows.
    list.RemoveAll();
    list.AddOwned(std::make_unique<RangeChoice_s>(RangeChoice_s{QStringLiteral("?"), 0, 0, 0, 0}));
    // Row 0 is the "?" entry, so a row's position equals its event number: event 3 has the label
    // "3" and the value 3.
    for (int event = 1; event <= kEvents; ++event)
        list.AddOwned(std::make_unique<RangeChoice_s>(
            RangeChoice_s{QString::number(event), static_cast<std::int16_t>(event), 0, event, 0}));
}

void CFctFbdEvent::ShowParamDialog(std::uint8_t /*index*/)
{
    BuildVariableMap();
    RangeChoiceList rows;
    FillRangeChoices(rows);
    // The object is passed twice because it acts both as the block and as its own network part.
    fct_message_blocks::ShowPages(*this, *this, rows, kPageEvent, false, true);
}

k52::platform::SurfaceRect CFctFbdEvent::MeasureDetails(k52::platform::IDrawSurface& dc,
                                                        const k52::platform::SurfaceRect& rect)
{
    RangeChoiceList rows;
    FillRangeChoices(rows);
    return fct_message_blocks::LayoutDetails(*this, *this, rows, *this, dc, rect, false);
}

void CFctFbdEvent::DrawDetails(k52::platform::IDrawSurface& dc, const k52::platform::SurfaceRect& rect)
{
    RangeChoiceList rows;
    FillRangeChoices(rows);
    fct_message_blocks::LayoutDetails(*this, *this, rows, *this, dc, rect, true);
}

IFctDocument* CFctFbdEvent::Disconnect(int index, int group, const E_CNX* key)
{
    // The value variable is removed before the base class undoes the connection.
    RemoveValueVariable(index);
    return CFctFbdReseau<105>::Disconnect(index, group, key);
}

void CFctFbdEvent::DeleteAndNotify()
{
    // The record is released while the block is still whole, and nothing of the block is used
    // after the base call.
    ReleaseRecord();
    CFctFbdReseau<105>::DeleteAndNotify();
}

// --- Data-logging block ----------------------------------------------------------------

CFctFbdDataLogging::CFctFbdDataLogging()
{
    // The count includes the "?" row, which makes it 4.
    SetRangeChoiceCount(static_cast<int>(std::size(kDataloggingRows)));
    SetOwnerMark(kOwnerDatalogging);
    SetBlock(this);
}

const RangeChoice_s* CFctFbdDataLogging::GetRangeChoices() const
{
    return kDataloggingRows;
}

void CFctFbdDataLogging::FillRangeChoices(RangeChoiceList& list)
{
    FillFromTable(list, kDataloggingRows);
}

void CFctFbdDataLogging::ShowParamDialog(std::uint8_t /*index*/)
{
    BuildVariableMap();
    RangeChoiceList rows;
    FillRangeChoices(rows);
    // Unlike the event block, this one asks for the logging period and lets the carte supply the
    // first message flag.
    fct_message_blocks::ShowPages(*this, *this, rows, kPageDatalogging, true, false);
}

// The base class must load first, since the period is read back from the loaded parameters.
void CFctFbdDataLogging::PostLoad(CBaseBuffer& stream)
{
    CFctFbdReseau<144>::PostLoad(stream);
    if (!GetModel())
        return;
    const int period = FindParam(kParamPeriod);
    if (period < 0)
        return;
    const std::int32_t value = GetParamValue(period);
    // A period of 4 becomes 10 and one of 60 is kept, while 0 passes through unchanged.
    if (value != 0 && value <= kShortestPeriod)
        SetParamValue(period, kShortestPeriod);
}

k52::platform::SurfaceRect CFctFbdDataLogging::MeasureDetails(k52::platform::IDrawSurface& dc,
                                                              const k52::platform::SurfaceRect& rect)
{
    RangeChoiceList rows;
    FillRangeChoices(rows);
    return fct_message_blocks::LayoutDetails(*this, *this, rows, *this, dc, rect, false);
}

void CFctFbdDataLogging::DrawDetails(k52::platform::IDrawSurface& dc, const k52::platform::SurfaceRect& rect)
{
    RangeChoiceList rows;
    FillRangeChoices(rows);
    fct_message_blocks::LayoutDetails(*this, *this, rows, *this, dc, rect, true);
}

E_CNX* CFctFbdDataLogging::SetInputSourcePs(PS_CNX* record, int i)
{
    E_CNX* cell = CFctFbdReseau<144>::SetInputSourcePs(record, i);
    // The channel is marked as used only once the base class has accepted the link and returned
    // its cell.
    if (cell)
        SetChannel(i, 0, 0);
    return cell;
}

E_CNX* CFctFbdDataLogging::SetInputSourceOutput(S_CNX* record, int i)
{
    E_CNX* cell = CFctFbdReseau<144>::SetInputSourceOutput(record, i);
    // The same rule holds for a link from an output: no cell, no change to the channel.
    if (cell)
        SetChannel(i, 0, 0);
    return cell;
}

IFctDocument* CFctFbdDataLogging::Disconnect(int index, int group, const E_CNX* key)
{
    RemoveValueVariable(index);
    // The channel is cleared before the base call and whatever that call returns.
    SetChannel(index, 1, 0);
    return CFctFbdReseau<144>::Disconnect(index, group, key);
}

void CFctFbdDataLogging::DeleteAndNotify()
{
    ReleaseRecord();
    CFctFbdReseau<144>::DeleteAndNotify();
}

int CFctFbdDataLogging::GetGroup() const
{
    return fct_reseau::RangeOfCode(GetEffectiveParamValue(0));
}

// The code may name a group other than the block's current one, which is why the channel numbers
// are worked out here and passed as direct. Otherwise SetChannel would add the current group's
// offset a second time.
void CFctFbdDataLogging::ClearGroupChannels(int code)
{
    const int group = fct_reseau::RangeOfCode(code);
    if (group == 0)
        return;
    for (int pin = 1; pin <= kGroupChannels; ++pin)
        SetChannel(pin + kGroupChannels * (group - 1), 1, 1);
}

void CFctFbdDataLogging::SetChannel(int number, int clear, int direct)
{
    int channel = number;
    if (!direct) {
        const int group = GetGroup();
        // Inputs beyond the group's channels and blocks with no group chosen have no channel, so
        // nothing is recorded for them.
        if (number < 1 || number > kGroupChannels || group == 0)
            return;
        // Pins count from 1 within a group. With eight channels per group, as the range labels
        // show, pin 3 of group 2 is channel 3 + 8 = 11.
        channel = number + kGroupChannels * (group - 1);
    }
    // With no active carte the call has no effect.
    if (CProgCarteFille* carte = GetActiveCarteFille())
        carte->SetDatalogChannel(channel, clear);
}
