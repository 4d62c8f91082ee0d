// C entries of the libraries that pass the link record: the communication
// libraries' K52_COMM and the loader's K5DC46_CHARGEUR. Callers resolve them by
// name with dlsym; the typedefs give the pointer types.
#pragma once

#include <cstdint>

#include "CommLinkContext.h"

extern "C" {

// Commands of K52_COMM.
enum : std::uint32_t {
    kCommIdentity = 0,
    kCommOpen = 1,
    kCommClose = 2,
    kCommReadBase = 3,
    kCommWriteBase = 4,
    kCommCheck = 5,
    kCommReadCf = 7,
    kCommWriteCf = 8,
    kCommReadExtension = 11,
    kCommWriteExtension = 12,
};

// One command on the link: product (low 8 bits go into every request), command,
// out (command 0 writes the 6-byte identity there), the link record (required
// to open, may be null otherwise), time-out in ms, mode (not read by the
// Ethernet driver), count (low 16 bits), controller address, and the buffer
// that a read fills or a write sends. Returns 0 on success.
std::int32_t K52_COMM(std::uint32_t product, std::uint32_t command, void* out,
                      CommLinkContext* ctx, std::uint32_t timeoutMs, std::uint32_t mode,
                      std::uint32_t count, std::uint32_t address, std::uint8_t* buffer);
using K52CommEntry = decltype(&K52_COMM);

// Why the link last failed, in terms a person can act on. A failed open, or
// an exchange whose reply tells why it failed, records its cause; the next
// open and an exchange that succeeds clear it.
enum : std::int32_t {
    kCommCauseNone = 0,
    kCommCauseNothingListens = 1,     // detail: address:port
    kCommCausePeerNotTls = 2,         // detail: address:port, what turns TLS on (settings file or tls folder)
    kCommCauseCertificateUntrusted = 3, // detail: address:port, the authority file used
    kCommCauseNameDiffers = 4,        // detail: address:port, expected name
    kCommCauseCredentials = 5,        // detail: the credential file, settings file
    kCommCauseNoAnswer = 6,           // detail: address:port, or the serial port and its device "COM3 (/dev/ttyUSB0)"
    kCommCausePeerRefused = 7,        // detail: address:port, the workshop's certificate file used
    kCommCauseDeviceMissing = 8,      // detail: port, device, settings file
    kCommCauseDeviceNotOpened = 9,    // detail: port, device, system's reason
    kCommCauseKeyExposed = 10,        // detail: the key file, settings file
    kCommCausePeerWantsTls = 11,      // detail: address:port, settings file
    kCommCausePeerNotController = 12, // detail: address:port
    kCommCausePeerGone = 13,          // detail: address:port
    kCommCauseLineNotQuiet = 14,      // detail: port, device
    kCommCauseNoPortName = 15,        // detail: settings file
    kCommCauseTlsNotAgreed = 16,      // detail: address:port, what the handshake met (the controller's alert)
    kCommCauseCertificateExpired = 17,     // detail: address:port, end of its validity, the authority file used
    kCommCauseCertificateNotYetValid = 18, // detail: address:port, start of its validity
    kCommCauseCertificateKeyRefused = 19,  // detail: address:port, the authority file used
    kCommCauseLinkLost = 20,          // detail: address:port
};

// The cause of the last failure and its subjects: the fields of `detail`,
// separated by line feeds, NUL-terminated and cut to `capacity` bytes. An
// optional entry of the communication libraries.
std::int32_t K52_COMM_CAUSE(char* detail, std::uint32_t capacity);
using K52CommCauseEntry = decltype(&K52_COMM_CAUSE);

// How many replies the link has received whole since the library was
// loaded; it wraps. Any thread. An optional entry of the communication
// libraries.
std::uint32_t K52_COMM_ANSWERS();
using K52CommAnswersEntry = decltype(&K52_COMM_ANSWERS);

// One loader order: the request bytes, the response buffer with its capacity
// in *respLen (the length written on return), the progress function and the
// dlopen handles of the block models, the simulator build and the
// communication library.
std::int32_t K5DC46_CHARGEUR(const std::uint8_t* req, std::uint32_t reqLen, std::uint8_t* resp,
                             std::uint32_t* respLen,
                             void (*progress)(std::int32_t total, std::uint32_t done,
                                              std::uint32_t attempt, std::int32_t flag),
                             void* modelLib, void* simuLib, void* commLib);
using K5dc46ChargeurEntry = decltype(&K5DC46_CHARGEUR);

} // extern "C"
