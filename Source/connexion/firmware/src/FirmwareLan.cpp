// Finding a restarted controller again on the LAN. The searches run on a
// worker while the user-interface thread shows the firmware dialog.
#include <algorithm>
#include <thread>

#include "discovery/EthPlcList.h"
#include "firmware/FirmwareUpdater.h"
#include "platform/CodePage1252Qt.h"
#include "platform/Time.h"

namespace {
constexpr std::uint32_t kPollMs = 500;
constexpr std::uint32_t kSearchLimitSeconds = 100;
// A search that ends within this time never brings up the dialog.
constexpr std::uint32_t kShowDialogAfterMs = 10;
constexpr int kIdentificationLength = 14;

class SystemClock : public IFirmwareClock {
public:
    std::uint32_t TickCount() override { return k52::platform::TickCount(); }
    void Sleep(std::uint32_t milliseconds) override { k52::platform::Sleep(milliseconds); }
    bool WaitEvent(k52::platform::Event& event, std::uint32_t milliseconds) override
    {
        return event.Wait(std::chrono::milliseconds(milliseconds));
    }
};

// Polls `found` every 500 ms until the limit, doing `search` after each pause.
template <typename Found, typename Search>
int PollUntil(IFirmwareClock& clock, std::uint32_t limitSeconds, Found found, Search search)
{
    // The unsigned subtraction below survives a wrap of the tick counter: from 4294967000 to 704
    // it still gives 1000 ms, one second.
    const std::uint32_t start = clock.TickCount();
    for (;;) {
        // Looking before the first pause returns at once for a controller already listed, so
        // callers must remove a stale entry first.
        if (found())
            return 1;
        clock.Sleep(kPollMs);
        search();
        // Whole seconds are compared: with a limit of 100, 99999 ms counts as 99 and goes on. The
        // last look catches an answer to the search just sent. Even a limit of 0 sends one search.
        if ((clock.TickCount() - start) / 1000 >= limitSeconds)
            return found() ? 1 : 0;
    }
}
}  // namespace

IFirmwareClock& SystemFirmwareClock()
{
    // Built on the first call and shared by all callers, so the returned reference stays valid
    // while the program runs.
    static SystemClock clock;
    return clock;
}

// "00012340000567" gives "VXA 00012340000567". Longer text is cut at 14 characters; shorter text
// is not padded.
std::string FactoryLabel(const QString& identification)
{
    const QByteArray text = k52::platform::EncodeCp1252(identification.left(kIdentificationLength));
    return std::string(kFactoryLabelPrefix) + ' ' + std::string(text.constData(), static_cast<std::size_t>(text.size()));
}

// The pointer lives only as long as `entries` does. SearchHostOnLan passes a temporary list and
// therefore only tests the result for null.
const FirmwareLanEntry* FindListedController(const std::vector<FirmwareLanEntry>& entries, std::uint32_t host,
                                             const QString& identification)
{
    const auto found = std::find_if(entries.begin(), entries.end(), [&](const FirmwareLanEntry& entry) {
        return IsListedController(entry.host, ControllerIdentification(entry.code8, entry.productId), host,
                                  identification);
    });
    return found != entries.end() ? &*found : nullptr;
}

// The search blocks, so it runs on a worker while this thread serves the dialog. The worker writes
// to locals of this function.
int CFirmwareUpdater::RunSearch(const std::function<int()>& search)
{
    // Manual reset keeps the event set, so a worker that finishes between the timed wait and
    // RunUntil is not missed.
    k52::platform::Event done(k52::platform::Event::ResetMode::Manual);
    int found = 0;
    std::thread worker([&] {
        found = search();
        done.Set();
    });
    if (!m_env.clock.WaitEvent(done, kShowDialogAfterMs))
        m_env.ui.RunUntil(done);
    // Joining before the return keeps `found` and `done` alive for the worker and makes its result
    // safe to read.
    worker.join();
    return found;
}

// Blocks for up to the limit, sleeping between polls; WaitForControllerLabel therefore calls it
// through RunSearch.
int CFirmwareUpdater::WaitForLabelOnLan(const std::string& label, std::uint32_t port, std::uint32_t limitSeconds,
                                        std::uint32_t productId, std::uint32_t code8)
{
    return PollUntil(
        m_env.clock, limitSeconds, [&] { return m_env.lan.IsLabelKnown(label); },
        [&] { m_env.lan.SendSearchLabel(label, productId, code8, port); });
}

int CFirmwareUpdater::SearchHostOnLan(std::uint32_t host, const QString& identification, std::uint32_t port,
                                      std::uint32_t limitSeconds)
{
    // A controller that cannot be added gives 0 at once, without any polling.
    if (!m_env.lan.AddController(host, port))
        return 0;
    // The controller itself heard again: another one that answers at its
    // address says nothing of it.
    return PollUntil(
        m_env.clock, limitSeconds,
        [&] { return FindListedController(m_env.lan.Entries(), host, identification) != nullptr; },
        [&] { m_env.lan.SendSearchToIp(host, port); });
}

int CFirmwareUpdater::RediscoverHost(std::uint32_t host, const QString& identification, std::uint32_t port)
{
    // A copy of the list, so `listed` still points to valid data while the entry is deleted from
    // the LAN's own list.
    const std::vector<FirmwareLanEntry> entries = m_env.lan.Entries();
    const FirmwareLanEntry* listed = FindListedController(entries, host, identification);
    if (!listed)
        return 0;
    // Its own entry goes; another controller's at the address stays.
    m_env.lan.DeleteByProdId(listed->code8, listed->productId);
    // The deletion has to come first: the poll looks before it searches and would take the entry
    // from before the restart as the controller found again.
    return RunSearch([this, host, identification, port] {
        return SearchHostOnLan(host, identification, port, kSearchLimitSeconds);
    });
}

int CFirmwareUpdater::WaitForControllerLabel(std::uint32_t productId, std::uint32_t code8,
                                             const QString& identification)
{
    const std::string label = FactoryLabel(identification);
    // Removed before the search for the same reason: the entry from before the restart must not
    // pass for a new answer.
    m_env.lan.DeleteByProdId(code8, productId);
    if (!RunSearch([&] { return WaitForLabelOnLan(label, kDiscoveryPortDefault, kSearchLimitSeconds, productId, code8); }))
        return 0;
    // Only the exact factory label with this controller's ids is taken: a
    // label that merely contains the text may be another device's.
    const std::vector<FirmwareLanEntry> entries = m_env.lan.Entries();
    const auto entry = std::find_if(entries.begin(), entries.end(), [&](const FirmwareLanEntry& candidate) {
        return candidate.label == label && candidate.productId == productId && candidate.code8 == code8;
    });
    if (entry == entries.end())
        return 0;
    // The restarted controller may have another address; the session takes it here for its next
    // opening. When the search fails, the session's address is left as it was.
    m_env.session.SetIP(entry->host);
    return 1;
}

// Lets a fixed time pass without blocking the dialog: a worker sleeps and then sets the event that
// ends RunUntil.
void CFirmwareUpdater::WaitWithFirmwareDialog(std::uint32_t milliseconds)
{
    k52::platform::Event done(k52::platform::Event::ResetMode::Manual);
    IFirmwareClock& clock = m_env.clock;
    std::thread worker = k52::platform::StartDelayedSignal(
        std::chrono::milliseconds(milliseconds), done,
        [&clock](std::chrono::milliseconds delay) { clock.Sleep(static_cast<std::uint32_t>(delay.count())); });
    if (!m_env.clock.WaitEvent(done, kShowDialogAfterMs))
        m_env.ui.RunUntil(done);
    // Needed even though the event is set: destroying a thread that is still joinable ends the
    // program.
    worker.join();
}
