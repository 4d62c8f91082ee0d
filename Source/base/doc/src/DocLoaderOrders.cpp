/*
 * Turns the document's requests into calls on the loader and monitoring libraries. The synchronous
 * loader orders mostly pass through Run, which fetches the loader, calls the order and separates
 * success from the result code. The asynchronous ones go to the loader's workers instead and
 * report later through a status and an event owned by the caller. Parameter reading and its error
 * display use the monitoring library from m_sources, while the identity class has its own loader
 * source. A missing library makes an order fail rather than crash.
 */
#include "doc/DocLoaderOrders.h"

#include "dev/DevExtension.h"
#include "dev/DevVexa.h"
#include "dll/DllDC43.h"
#include "dll/DllK52DC46.h"
#include "dll/DllLoaderWorkers.h"
#include "platform/CodePage1252Qt.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace {

// The result code callers see when there is no loader, and also when an order returns without
// writing its own code.
constexpr std::int32_t kNoBridge = 96;
// The converter's clock answer: the clock record first.
constexpr std::size_t kClockAnswerBytes = 14;

std::uint32_t Destination(int destination)
{
    // A negative destination would wrap to a large unsigned value.
    return static_cast<std::uint32_t>(destination);
}

// The simulated controller is the program's: its inputs, outputs and
// analogue inputs, those the analogue inputs' window numbers, its network,
// which its panel's communication menu offers, and its extensions.
CDllK52DC46::SimulatedHardware SimulatedHardwareOf(const CDevVexa& controller)
{
    using Network = CDllK52DC46::SimulatedNetwork;
    const DES_K7& record = controller.Record();
    CDllK52DC46::SimulatedHardware hardware;
    hardware.inputs = record.Nb_e;
    hardware.outputs = record.Nb_s;
    hardware.analogInputs = controller.AnalogInputCount();
    // The Ethernet test comes first, so it decides if both variant tests were to hold.
    hardware.network = controller.IsEthernetVariant() ? Network::Ethernet
                       : controller.IsGprsVariant()   ? Network::Gprs
                                                      : Network::None;
    // Extensions sit in positions 2 and 3, after the base.
    for (int i = 0; i < 2; ++i)
        if (const CDevExtension* extension = controller.FindExtensionAt(i + 2)) {
            // Index 0 stands for position 2 and index 1 for position 3; an empty position leaves
            // its entry as it was constructed.
            hardware.extensionInputs[i] = extension->Record().Nb_e;
            hardware.extensionOutputs[i] = extension->Record().Nb_s;
        }
    return hardware;
}

}  // namespace

// Runs one order against the current loader. The result is written in every case, from a local
// code preset to 96, so a caller never reads a stale value. Success means that the order returned
// exactly 1; any other return is a failure, whatever the code says. The order is not called at all
// without a loader, so the lambdas may use their reference unchecked.
template <typename Order>
bool CDocLoaderOrders::Run(int& result, Order order) const
{
    CDllK52DC46* loader = Loader();
    std::int32_t code = kNoBridge;
    const bool done = loader && order(*loader, &code) == 1;
    result = code;
    return done;
}

ICarteFilleConfig* CDocLoaderOrders::Board(bool withBoard) const
{
    // Null tells the loader that no board configuration goes along, either because the caller
    // wants none or because no source is set.
    return withBoard && m_sources.carteFille ? m_sources.carteFille() : nullptr;
}

ILabelTable* CDocLoaderOrders::Labels(bool withBoard) const
{
    // Follows the same rule as Board, so one withBoard flag governs both the configuration and the
    // labels.
    return withBoard && m_sources.labels ? m_sources.labels() : nullptr;
}

bool CDocLoaderOrders::ReadEtat(int destination, int& state, int& result)
{
    const bool done = Run(result, [&](CDllK52DC46& l, std::int32_t* code) {
        return l.ReadEtat(Destination(destination), nullptr, 0, code);
    });
    // The order has a single code, which serves as both state and result. Without a loader both
    // are therefore 96, so check the return value before using the state.
    state = result;
    return done;
}

bool CDocLoaderOrders::StopTarget(int destination, int& result)
{
    return Run(result, [&](CDllK52DC46& l, std::int32_t* code) { return l.StopTarget(Destination(destination), code); });
}

bool CDocLoaderOrders::Arret(int destination, int& result)
{
    return Run(result, [&](CDllK52DC46& l, std::int32_t* code) { return l.Arret(Destination(destination), code); });
}

bool CDocLoaderOrders::ReadConfProg(int destination, std::uint8_t* image, int& result)
{
    return Run(result, [&](CDllK52DC46& l, std::int32_t* code) {
        return l.ReadConfProg(Destination(destination), image, code);
    });
}

bool CDocLoaderOrders::CalculChecksum(int destination, std::uint8_t* image, const CDevVexa& controller, int& result)
{
    return Run(result, [&](CDllK52DC46& l, std::int32_t* code) {
        return l.CalculChecksum(Destination(destination), image, code, &controller.Record());
    });
}

bool CDocLoaderOrders::ListMetier(int destination, DocSlotList& list, const CDevVexa& controller, int& result)
{
    // Cleared before the order, so without a loader the caller finds zeros and not the slots of an
    // earlier read.
    list.fill(0);
    return Run(result, [&](CDllK52DC46& l, std::int32_t* code) {
        return l.ListMetier(Destination(destination), list.data(), code, &controller.Record());
    });
}

bool CDocLoaderOrders::EraseSlot(int destination, std::uint16_t type, std::uint16_t versionIndex, int& result)
{
    return Run(result, [&](CDllK52DC46& l, std::int32_t* code) {
        return l.EraseSlot(Destination(destination), type, versionIndex, code);
    });
}

bool CDocLoaderOrders::LoadMetier(int destination, const std::uint8_t* table, const CDevVexa& controller,
                                  int& result)
{
    return Run(result, [&](CDllK52DC46& l, std::int32_t* code) {
        return l.LoadMetier(Destination(destination), table, code, &controller.Record());
    });
}

bool CDocLoaderOrders::ReadTabConf(int destination, DocConfigTable& table, int& result)
{
    return Run(result, [&](CDllK52DC46& l, std::int32_t* code) {
        return l.ReadTabConf(Destination(destination), table.data(), code);
    });
}

bool CDocLoaderOrders::WriteProgramme(int destination, const std::uint8_t* image, bool withBoard,
                                      const CDevVexa& controller, const std::uint8_t* metierTable, int& result)
{
    return Run(result, [&](CDllK52DC46& l, std::int32_t* code) {
        // The simulator has to know the controller's inputs, outputs and extensions before it
        // receives the program, so the description comes first. Other destinations skip it. Being
        // inside the lambda, it also runs only when there is a loader.
        if (destination == kDocDestSimulator)
            l.DescribeSimulatedHardware(SimulatedHardwareOf(controller));
        return l.WriteProgramme(Destination(destination), image, Board(withBoard), Labels(withBoard), code,
                                &controller.Record(), metierTable);
    });
}

bool CDocLoaderOrders::WriteHeureEte(int destination, const DocSummerTimeRecord& record, int& result)
{
    return Run(result, [&](CDllK52DC46& l, std::int32_t* code) {
        return l.WriteHeureEte(Destination(destination), record.data(), code);
    });
}

bool CDocLoaderOrders::WriteHeure(int destination, const DocClockRecord& clock, int& result)
{
    // The loader is given the whole clock record, as the summer time order
    // gives it (the clock, then the summer time and the drift), of which this
    // order sends the clock; its trace reads all of it.
    DocSummerTimeRecord whole{};
    // The bytes after the clock keep the zeros of the initialisation. The clock record must not be
    // longer than the summer time record, or this copy would run past its end.
    std::copy(clock.begin(), clock.end(), whole.begin());
    return Run(result, [&](CDllK52DC46& l, std::int32_t* code) {
        return l.WriteHeure(Destination(destination), whole.data(), code);
    });
}

bool CDocLoaderOrders::ReadHeure(int destination, DocClockRecord& clock, int& result)
{
    // The order answers with more than the clock, so it writes into a 14-byte buffer of its own
    // and not into the caller's shorter record.
    std::uint8_t answer[kClockAnswerBytes] = {};
    const bool done = Run(result, [&](CDllK52DC46& l, std::int32_t* code) {
        return l.ReadHeure(Destination(destination), answer, code);
    });
    // Copied whether or not the order succeeded: without a loader the clock becomes all zeros, so
    // callers must look at the return value first. The clock record may not exceed the 14 bytes of
    // the answer.
    std::memcpy(clock.data(), answer, clock.size());
    return done;
}

bool CDocLoaderOrders::WriteSimuTime(int destination, std::uint8_t factor, int& result)
{
    return Run(result, [&](CDllK52DC46& l, std::int32_t* code) {
        return l.WriteSimuTime(Destination(destination), factor, code);
    });
}

bool CDocLoaderOrders::StartMonitoring(int destination, const CDevVexa& controller, int& result)
{
    return Run(result, [&](CDllK52DC46& l, std::int32_t* code) {
        return l.StartMonitoring(Destination(destination), code, &controller.Record());
    });
}

bool CDocLoaderOrders::StopMonitoring(int destination, const CDevVexa* controller, int& result)
{
    return Run(result, [&](CDllK52DC46& l, std::int32_t* code) {
        // The controller is optional here, unlike in StartMonitoring, so monitoring can be stopped
        // when no controller is at hand.
        return l.StopMonitoring(Destination(destination), code, controller ? &controller->Record() : nullptr);
    });
}

bool CDocLoaderOrders::InitEtMarche(int destination, int& result)
{
    return Run(result,
               [&](CDllK52DC46& l, std::int32_t* code) { return l.InitEtMarche(Destination(destination), code); });
}

bool CDocLoaderOrders::ReadDonnees(int destination, const CDevVexa& controller, int& result)
{
    return Run(result, [&](CDllK52DC46& l, std::int32_t* code) {
        return l.ReadDonnees(Destination(destination), code, &controller.Record());
    });
}

bool CDocLoaderOrders::Ordre74(int destination, int& result)
{
    return Run(result, [&](CDllK52DC46& l, std::int32_t* code) { return l.Ordre74(Destination(destination), code); });
}

bool CDocLoaderOrders::ModifierLangue(int destination, std::uint8_t language, int& result)
{
    return Run(result, [&](CDllK52DC46& l, std::int32_t* code) {
        return l.ModifierLangue(Destination(destination), language, code);
    });
}

bool CDocLoaderOrders::SaveToFile(int destination, const QString& path, const CDevVexa& controller,
                                  std::uint8_t language, int& result)
{
    return Run(result, [&](CDllK52DC46& l, std::int32_t* code) {
        return l.SaveToFile(Destination(destination), path, code, &controller.Record(), language);
    });
}

std::vector<std::uint8_t> CDocLoaderOrders::SaveMetierZones()
{
    CDllK52DC46* loader = Loader();
    // An empty vector means that there was no loader to save from. RestoreMetierZones passes on
    // whatever it is given, so the two calls belong together as a pair.
    return loader ? loader->SaveMetierZones() : std::vector<std::uint8_t>();
}

void CDocLoaderOrders::RestoreMetierZones(const std::vector<std::uint8_t>& zones)
{
    if (CDllK52DC46* loader = Loader())
        loader->RestoreMetierZones(zones);
}

// Starts the write on the loader's workers and returns at once with whether it could be started;
// the outcome comes through status and done. Both are passed by address, as are the image and the
// controller's record, so the caller must keep them alive until the work has ended. When there is
// no loader neither status nor done is touched, so never wait for the event after a false return.
bool CDocLoaderOrders::StartWriteProgrammeAsync(std::uint8_t* image, const CDevVexa& controller, bool withBoard,
                                                const std::uint8_t* metierTable, int& status,
                                                k52::platform::Event& done)
{
    CDllK52DC46* loader = Loader();
    return loader
           && loader->Workers().StartWriteProgrammeAsync(image, &controller.Record(), Board(withBoard),
                                                         Labels(withBoard), &status, &done,
                                                         const_cast<std::uint8_t*>(metierTable))
                  == 1;
}

// The same rules hold as for StartWriteProgrammeAsync: true means only that the work has started,
// and the image, status and event must outlive it.
bool CDocLoaderOrders::StartReadAndCompareAsync(int destination, std::uint8_t* image, const CDevVexa& controller,
                                                bool withBoard, int& status, k52::platform::Event& done)
{
    CDllK52DC46* loader = Loader();
    return loader
           && loader->Workers().StartReadAndCompareAsync(Destination(destination), image, &controller.Record(),
                                                         Board(withBoard), Labels(withBoard), &status, &done)
                  == 1;
}

// The status and the event belong to the caller here too, and stay untouched when there is no
// loader.
bool CDocLoaderOrders::StartMonitoringAsync(int destination, const CDevVexa& controller, int& status,
                                            k52::platform::Event& done)
{
    CDllK52DC46* loader = Loader();
    return loader
           && loader->Workers().StartMonitoringAsync(Destination(destination), &controller.Record(), &status, &done)
                  == 1;
}

void CDocLoaderOrders::SetErrorDisplay(bool on)
{
    if (CDllK52DC46* loader = Loader())
        loader->SetErrorDisplay(on ? 1 : 0);
}

bool CDocLoaderOrders::GetErrorDisplay() const
{
    const CDllK52DC46* loader = Loader();
    // Without a loader the display counts as on, so saving the state, switching it off and
    // restoring it works with no special case.
    return !loader || loader->GetErrorDisplay() != 0;
}

void CDocLoaderOrders::ShowError(int code)
{
    CDllK52DC46* loader = Loader();
    if (!loader)
        return;
    // Must stay a named local: it has to live until ReportError has returned, and a temporary
    // would end before that call.
    CDllBase::ShownOnThisThread shown;
    loader->ReportError(code);
}

bool CDocLoaderOrders::ReadDataParam(int destination, ProgramTable& program, std::uint8_t* data,
                                     const CDevVexa& controller)
{
    CDllK52DC46* loader = Loader();
    // The loader is needed only to supply the data area when the caller passes none. With its own
    // data, a caller can read parameters through the monitoring library alone.
    if (!m_sources.monitoring || (!data && !loader))
        return false;
    std::int32_t result = 0;
    Dc43DataArgs args;
    args.destination = Destination(destination);
    args.application = &program;
    // The caller's area comes first; the loader's target data is the fallback, and the test above
    // ensures that the loader exists when it is used.
    args.targetData = data ? data : loader->GetTargetData();
    args.result = &result;
    args.controller = &controller.Record();
    // The library's result code stays in the local variable, so the caller learns only whether the
    // read succeeded.
    return m_sources.monitoring->ReadDataParam(args) == 1;
}

void CDocLoaderOrders::SetMonitoringErrorDisplay(bool on)
{
    if (m_sources.monitoring)
        m_sources.monitoring->SetErrorDisplay(on ? 1 : 0);
}

void CDocLoaderOrders::ShowMonitoringError(int code, bool forced)
{
    CDllDC43* monitoring = m_sources.monitoring;
    if (!monitoring)
        return;
    // Held in an optional so that it outlasts the if below and still exists during ReportError;
    // declared inside the if, it would end too early. When not forced it stays empty.
    std::optional<CDllBase::ShownOnThisThread> shown;
    if (forced)
        shown.emplace();
    monitoring->ReportError(code);
}

bool CDocLoaderIdentity::ReadIdentiteCible(int destination, DocIdentity& identity, int& status)
{
    // Zeroed first, so without a loader the caller gets an empty identity and a status of 96, as
    // Run would give.
    identity.fill(0);
    CDllK52DC46* loader = m_loader ? m_loader() : nullptr;
    std::int32_t code = kNoBridge;
    const bool done = loader && loader->ReadIdentiteCible(Destination(destination), identity.data(), &code) == 1;
    status = code;
    return done;
}

DocVersionSummary CDocLoaderIdentity::BuildVersionBytes(const DocIdentity& identity, int position)
{
    DocVersionSummary summary{};
    // A static function of the loader class, so the summary can be built from a stored identity
    // when there is no loader.
    CDllK52DC46::BuildVersionBytes(summary.data(), identity.data(), position);
    return summary;
}

std::uint32_t CDocLoaderIdentity::GetIdentityNumber(const DocIdentity& identity, int position)
{
    return CDllK52DC46::GetIdentityNumber(identity.data(), position);
}

bool CDocLoaderIdentity::CheckIdentityCode(const QString& reference, const DocIdentity& identity)
{
    // The code is compared over at most 8 characters: pad the text so that
    // the comparison never reads past it.
    QByteArray text = k52::platform::EncodeCp1252(reference);
    // Eight zeros suffice for any length: an empty reference becomes 8 bytes, and one of 3
    // characters becomes 11.
    text.append(QByteArray(8, '\0'));
    return CDllK52DC46::CheckIdentityCode(text.constData(), identity.data(), 0) == 1;
}
