/*
 * Passes the loader orders of a connection on to the loader bridge and adds what some of them need
 * around the call. Most go straight through with their arguments and return value unchanged. The
 * reads that give a data image share one path, which holds the DLL lock from the read to the end
 * of the copy. Some orders also hold a QuietReports guard while they run, and the screen is read
 * through the monitoring object instead of the bridge.
 */
#include "connexion/ConnexionLoaderDC46.h"

#include <cstring>

#include "dll/DllDC43.h"
#include "dll/DllK52DC46.h"
#include "dll/DllLoaderWorkers.h"

int CConnexionLoaderDC46::BeginConnection(std::uint8_t condition, std::int32_t* result)
{
    // The condition goes on as it comes: 0 is not turned into 4 here.
    return m_bridge.BeginConnection(condition, result);
}

int CConnexionLoaderDC46::EndConnection(std::uint8_t condition, std::int32_t* result)
{
    return m_bridge.EndConnection(condition, result);
}

int CConnexionLoaderDC46::TestDestination(std::uint32_t destination, std::int32_t* result, bool fastConnection)
{
    return m_bridge.TestDestination(destination, result, fastConnection);
}

int CConnexionLoaderDC46::ReadGammeProduit(std::uint32_t destination, std::int32_t* result, QString* reference)
{
    return m_bridge.ReadGammeProduit(destination, result, reference);
}

int CConnexionLoaderDC46::StartKeepAliveAsync(std::uint32_t destination, std::int32_t* result)
{
    // The order runs on a worker, which leaves its code in `result` later: the target must stay
    // valid after this call has returned, even if the session that asked is gone by then.
    return m_bridge.Workers().StartKeepAliveAsync(destination, result);
}

int CConnexionLoaderDC46::GetErrorDisplay() const
{
    return m_bridge.GetErrorDisplay();
}

void CConnexionLoaderDC46::SetErrorDisplay(int display)
{
    // The setting is kept by the bridge, not here. A caller that wants it for one order must read
    // it first with GetErrorDisplay and put it back itself.
    m_bridge.SetErrorDisplay(display);
}

int CConnexionLoaderDC46::ReportError(std::int32_t code)
{
    return m_bridge.ReportError(code);
}

DllTargetSettings& CConnexionLoaderDC46::TargetSettings()
{
    // A reference to the bridge's own settings: what the caller changes through it needs no call
    // to store it.
    return m_bridge.TargetSettings();
}

int CConnexionLoaderDC46::ReadStatus(std::uint32_t destination, std::uint32_t* status, std::int32_t* result)
{
    return m_bridge.ReadStatus(destination, status, result);
}

int CConnexionLoaderDC46::ReadIdentiteCible(std::uint32_t destination, std::uint8_t* identity, std::int32_t* result)
{
    // No size goes with `identity`, so the caller must bring a buffer that holds the whole record;
    // the same goes for the table in ReadTabConf.
    return m_bridge.ReadIdentiteCible(destination, identity, result);
}

int CConnexionLoaderDC46::ReadVirBoot(std::uint32_t destination, std::uint8_t* version, std::uint32_t capacity,
                                      std::int32_t* result)
{
    // `capacity` must match the room in `version`, as nothing is checked on this side.
    return m_bridge.ReadVirBoot(destination, version, capacity, result);
}

int CConnexionLoaderDC46::ReadVirBootloader(std::uint32_t destination, std::uint8_t* version,
                                            std::uint32_t capacity, std::int32_t* result)
{
    return m_bridge.ReadVirBootloader(destination, version, capacity, result);
}

int CConnexionLoaderDC46::ReadIdentiteBootExtensionW3TN(std::uint32_t destination, std::uint8_t* identity,
                                                        int extension, std::int32_t* result)
{
    return m_bridge.ReadIdentiteBootExtensionW3TN(destination, identity, extension, result);
}

int CConnexionLoaderDC46::ReadTabConf(std::uint32_t destination, std::uint8_t* table, std::int32_t* result)
{
    return m_bridge.ReadTabConf(destination, table, result);
}

int CConnexionLoaderDC46::WriteTabConf(std::uint32_t destination, const std::uint8_t* table, std::int32_t* result)
{
    return m_bridge.WriteTabConf(destination, table, result);
}

int CConnexionLoaderDC46::ReadEtat(std::uint32_t destination, std::uint8_t* state, std::uint32_t capacity,
                                   std::int32_t* result)
{
    return m_bridge.ReadEtat(destination, state, capacity, result);
}

// Runs one data read, given as a callable that returns non-zero on success, and copies its data
// out. `image` needs room for kTargetDataSize bytes, or is null when the caller wants no copy.
// After a failed read it is left as it was.
template <typename Read>
int CConnexionLoaderDC46::ReadAndCopy(std::uint8_t* image, Read read)
{
    // The monitor thread reads from a worker: no box may wait for the user
    // interface while the lock is held.
    CDllDC46::QuietReports quiet;
    // The read leaves its data in the bridge, where another read could replace it before the copy,
    // so both are done under one hold of the lock. Enter and Leave are paired by hand: a return
    // added between them would leave the lock held.
    CDllDC46::EnterDllLock();
    const int done = read();
    if (done && image)
        std::memcpy(image, m_bridge.GetTargetData(), CDllDC46::kTargetDataSize);
    CDllDC46::LeaveDllLock();
    return done;
}

int CConnexionLoaderDC46::ReadDonnees(std::uint32_t destination, std::int32_t* result, const DES_K7* device,
                                      std::uint8_t* image)
{
    // The lambda is run before ReadAndCopy returns, so the arguments it captures by reference are
    // still there.
    return ReadAndCopy(image, [&] { return m_bridge.ReadDonnees(destination, result, device); });
}

int CConnexionLoaderDC46::ReadDonneesMonitoring(std::uint32_t destination, std::int32_t* result,
                                                const DES_K7* device, std::uint8_t* image)
{
    return ReadAndCopy(image, [&] { return m_bridge.ReadDonneesMonitoring(destination, result, device); });
}

int CConnexionLoaderDC46::Ordre72(std::uint32_t destination, std::int32_t* result)
{
    // The guard must be a named variable: it lasts until the return, whereas an unnamed one would
    // end before the order is sent.
    CDllDC46::QuietReports quiet;
    return m_bridge.Ordre72(destination, result);
}

int CConnexionLoaderDC46::Ordre73(std::uint32_t destination, std::int32_t* result, const DES_K7* device,
                                  std::uint8_t* image)
{
    // Its data is fetched from the bridge in the same way as that of the two reads above, so it
    // needs the same lock.
    return ReadAndCopy(image, [&] { return m_bridge.Ordre73(destination, result, device); });
}

int CConnexionLoaderDC46::Forcage(std::uint32_t destination, const std::uint8_t* record, std::int32_t* result,
                                  const DES_K7* device)
{
    // No quiet guard here, unlike ForceBouton: reports stay as the caller has set them.
    return m_bridge.Forcage(destination, record, result, device);
}

int CConnexionLoaderDC46::ForceBouton(std::uint32_t destination, const std::uint8_t* key, std::int32_t* result)
{
    CDllDC46::QuietReports quiet;
    return m_bridge.ForceBouton(destination, key, result);
}

int CConnexionLoaderDC46::RunSimu(std::uint32_t destination, std::int32_t* result)
{
    // Without a monitoring object the order is still sent, with a null image, whereas ReadEcran
    // gives up.
    CDllDC46::QuietReports quiet;
    // The simulator takes its inputs from the monitoring image of the panel.
    return m_bridge.RunSimu(destination, m_monitoring ? m_monitoring->GetImage() : nullptr, result);
}

int CConnexionLoaderDC46::Arret(std::uint32_t destination, std::int32_t* result)
{
    CDllDC46::QuietReports quiet;
    return m_bridge.Arret(destination, result);
}

int CConnexionLoaderDC46::ReadHeure(std::uint32_t destination, std::uint8_t* clock, std::int32_t* result)
{
    CDllDC46::QuietReports quiet;
    return m_bridge.ReadHeure(destination, clock, result);
}

int CConnexionLoaderDC46::WriteHeure(std::uint32_t destination, const std::uint8_t* clock, std::int32_t* result)
{
    CDllDC46::QuietReports quiet;
    return m_bridge.WriteHeure(destination, clock, result);
}

int CConnexionLoaderDC46::ReadEcran(std::uint32_t destination, std::uint8_t* screen, std::int32_t* result,
                                    const DES_K7* device)
{
    // Returns 0 with neither the screen nor the result code written, so a caller must not read
    // `result` after this failure unless it has set it beforehand.
    if (!m_monitoring)
        return 0;
    // Carries the caller's own pointers, so nothing has to be copied back after the read.
    Dc43ScreenArgs args;
    args.destination = destination;
    args.screen = screen;
    args.result = result;
    args.controller = device;
    return m_monitoring->ReadEcran(args);
}
