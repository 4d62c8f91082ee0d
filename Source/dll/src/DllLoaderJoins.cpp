/*
 * Lets monitoring, the workers and the firmware orders share one loader bridge through three
 * interfaces. Program, clock and monitoring calls go to the bridge, with untyped document pointers
 * cast on the way. Firmware calls go to the firmware object, which holds this object as its
 * exchange and so reaches the bridge through Exchange. Keep-alive is the exception with logic of
 * its own: it pins a particular session under the library lock before it calls the bridge.
 */
#include "DllLoaderJoins.h"

#include <cstring>
#include <memory>

#include "FormatEntries.h"
#include "dll/DllK52DC46.h"

namespace {

// A cast from void* adjusts nothing, so the caller must have converted from an ICarteFilleConfig
// pointer exactly; a pointer to a derived object could land at the wrong base. Null stays null.
ICarteFilleConfig* AsCarteFille(void* daughterBoard)
{
    return static_cast<ICarteFilleConfig*>(daughterBoard);
}

// Same contract as above, with ILabelTable as the type the pointer must have had.
ILabelTable* AsLabels(void* labels)
{
    return static_cast<ILabelTable*>(labels);
}

// The failure code of an operation for a caller that wants 0 on success.
int Outcome(int done, std::int32_t result, std::int32_t* error)
{
    // With done 0 and result 11, the error becomes 11 and 0 is returned; with done 1 the error
    // becomes 0 even if the bridge left another code. A null error is accepted.
    if (error)
        *error = done ? 0 : result;
    return done;
}

}  // namespace

// The bridge is held by reference and must outlive this object.
CDllLoaderJoins::CDllLoaderJoins(CDllK52DC46& bridge) : m_bridge(bridge), m_firmware(*this) {}

void CDllLoaderJoins::EnterDllLock()
{
    // The lock is a static one of CDllDC46, not one per object, and it is the same that KeepAlive
    // takes below. Each entry needs its matching leave.
    CDllDC46::EnterDllLock();
}

void CDllLoaderJoins::LeaveDllLock()
{
    CDllDC46::LeaveDllLock();
}

int CDllLoaderJoins::WriteParams(std::uint32_t destination, std::uint8_t* targetData, const std::uint8_t* paramBlock,
                                 const DES_K7* controller, std::int32_t* error)
{
    // Stays in force until the method returns, so it covers the whole bridge call.
    CDllDC46::QuietReports quiet;
    std::int32_t result = 0;
    const int done = m_bridge.WriteParams(destination, targetData, paramBlock, controller, &result);
    return Outcome(done, result, error);
}

// The controller is part of the interface but plays no part in a screen read.
int CDllLoaderJoins::ReadEcran(std::uint32_t destination, std::uint8_t* screen, const DES_K7*, std::int32_t* error)
{
    CDllDC46::QuietReports quiet;
    std::int32_t result = 0;
    const int done = m_bridge.ReadEcran(destination, screen, &result);
    return Outcome(done, result, error);
}

int CDllLoaderJoins::WriteProgramme(std::uint32_t destination, void* programImage, void* daughterBoard, void* labels,
                                    std::int32_t* result, const DES_K7* controller, void* plugins)
{
    // The bridge's code reaches the caller as it is, without the conversion to 0 that the
    // monitoring calls apply.
    return m_bridge.WriteProgramme(destination, static_cast<const std::uint8_t*>(programImage),
                                   AsCarteFille(daughterBoard), AsLabels(labels), result, controller, plugins);
}

int CDllLoaderJoins::ReadProgramme(std::uint32_t destination, void* programImage, void* daughterBoard, void* labels,
                                   std::int32_t* result, const DES_K7* controller)
{
    return m_bridge.ReadProgramme(destination, static_cast<std::uint8_t*>(programImage), AsCarteFille(daughterBoard),
                                  AsLabels(labels), result, controller);
}

int CDllLoaderJoins::ReadAndCompare(std::uint32_t destination, void* programImage, void* daughterBoard, void* labels,
                                    std::int32_t* result, const DES_K7* controller)
{
    // The image is passed as const, since it is the reference for the comparison, unlike in
    // ReadProgramme, where it is the destination.
    return m_bridge.ReadAndCompare(destination, static_cast<const std::uint8_t*>(programImage),
                                   AsCarteFille(daughterBoard), AsLabels(labels), result, controller);
}

int CDllLoaderJoins::Ordre75(std::uint32_t destination, void* output, std::uint32_t capacity,
                             std::uint32_t parameter, std::int32_t* result)
{
    // Capacity comes before parameter. Both have the same type, so exchanging them would compile
    // without complaint.
    return m_bridge.Ordre75(destination, static_cast<std::uint8_t*>(output), capacity, parameter, result);
}

int CDllLoaderJoins::Ordre78(std::uint32_t destination, void* labels, std::int32_t* result)
{
    return m_bridge.Ordre78(destination, AsLabels(labels), result);
}

int CDllLoaderJoins::StartMonitoring(std::uint32_t destination, std::int32_t* result, const DES_K7* controller)
{
    return m_bridge.StartMonitoring(destination, result, controller);
}

int CDllLoaderJoins::ReadHeure(std::uint32_t destination, std::uint8_t* clock, std::int32_t* result)
{
    return m_bridge.ReadHeure(destination, clock, result);
}

DllSessionRef CDllLoaderJoins::CurrentSession()
{
    // The reference is a weak one: holding it does not keep the session alive, and KeepAlive must
    // lock it before use.
    return m_bridge.GetBoundSessionRef();
}

int CDllLoaderJoins::KeepAlive(const DllSessionRef& session, std::uint32_t destination, std::int32_t* result)
{
    // Under the library lock, which a session takes to unbind itself: the
    // check and the exchange see the same session, held until the end.
    CDllDC46::EnterDllLock();
    // Null if the session has gone since the reference was taken. Declared outside the block
    // below, this owner lasts until the return, so if it is the last one the session is destroyed
    // after the lock is left.
    const std::shared_ptr<IDllLinkSession> served = session.lock();
    int done = 0;
    // For a vanished or closed session nothing is sent, 0 is returned and result is left as the
    // caller set it.
    if (served && served->GetState() != IDllLinkSession::kClosed) {
        // Ends with this block, hence before the library lock is released.
        CDllDC46::ServedSession serving(m_bridge, served.get());
        // The loader call's own after-call check closes the served session on 10.
        done = m_bridge.KeepAlive(destination, result);
    }
    CDllDC46::LeaveDllLock();
    return done;
}

int CDllLoaderJoins::LoadFirmwareBase(std::uint32_t destination, const std::uint8_t* image, std::uint8_t option,
                                      std::int32_t* result)
{
    return m_firmware.LoadFirmwareBase(destination, image, option, result);
}

int CDllLoaderJoins::LoadFirmwareFille(std::uint32_t destination, const std::uint8_t* image, std::uint8_t option,
                                       std::int32_t* result)
{
    return m_firmware.LoadFirmwareFille(destination, image, option, result);
}

int CDllLoaderJoins::Ordre82(std::uint32_t destination, const std::uint8_t* image, std::uint8_t option,
                             std::int32_t* result)
{
    return m_firmware.Ordre82(destination, image, option, result);
}

int CDllLoaderJoins::LoadFirmwareExtension(std::uint32_t destination, const std::uint8_t* image, int extensionKind,
                                           std::int32_t* result)
{
    // The kind is a number handed on unchanged; the workers send 2 or 3 here.
    return m_firmware.LoadFirmwareExtension(destination, image, extensionKind, result);
}

int CDllLoaderJoins::LoadFirmwareExtensionW3TNOld(std::uint32_t destination, const std::uint8_t* image,
                                                  int extensionKind, std::int32_t* result)
{
    // Expects the same 2 or 3 as the call above; the workers have already reduced their own kinds
    // 4 and 5.
    return m_firmware.LoadFirmwareExtensionW3TNOld(destination, image, extensionKind, result);
}

int CDllLoaderJoins::LoadBootloaderBase(std::uint32_t destination, const std::uint8_t* image, std::int32_t* result)
{
    return m_firmware.LoadBootloaderBase(destination, image, result);
}

int CDllLoaderJoins::LoadBootloaderFille(std::uint32_t destination, const std::uint8_t* image, std::int32_t* result)
{
    return m_firmware.LoadBootloaderFille(destination, image, result);
}

int CDllLoaderJoins::Ordre80(std::uint32_t destination, const std::uint8_t* image, std::int32_t* result)
{
    return m_firmware.Ordre80(destination, image, result);
}

int CDllLoaderJoins::Ordre81(std::uint32_t destination, const std::uint8_t* image, std::int32_t* result)
{
    return m_firmware.Ordre81(destination, image, result);
}

std::int32_t CDllLoaderJoins::Exchange(const LoaderExchangeRequest& request)
{
    // The image block: a 32-bit little-endian count, then the bytes.
    LoaderBinaryImage binary{0, nullptr};
    ConverterInputs inputs;
    if (request.image) {
        const std::uint8_t* count = request.image;
        // Assembled byte by byte, so neither the host's byte order nor the block's alignment
        // matters. Bytes 10 27 00 00 in hexadecimal give 0x2710, that is 10000.
        binary.byteCount = std::uint32_t(count[0]) | std::uint32_t(count[1]) << 8 | std::uint32_t(count[2]) << 16 |
                           std::uint32_t(count[3]) << 24;
        // Points past the four count bytes into the caller's block without copying, so the block
        // must stay valid until the exchange returns.
        binary.bytes = request.image + sizeof binary.byteCount;
        inputs.binary = &binary;
    }
    inputs.data = request.data;
    inputs.dataLength = request.dataLength;
    // Carries the capacities of both directions, while the actual data and its length travel in
    // the inputs.
    const CDllK52DC46::Order order{.code = request.order,
                                   .requestBytes = request.requestCapacity,
                                   .responseBytes = request.responseCapacity,
                                   .progress = request.progressKind};
    // Starts as a failure code, so an exchange that ends without setting a result is not taken for
    // a success. The bridge's own return value is not used; this code is the answer.
    std::int32_t result = kLoaderUndecodable;
    // Firmware answers are not decoded: no answer reader.
    m_bridge.Exchange(order, request.destination, inputs, &result);
    return result;
}
