// What a firmware update uses around it: the loader bridge's workers and
// language orders, the document's connection session, the LAN discovery
// service and Ethernet list, the firmware progress dialog, the command trace
// and one clock for every wait. The workshop's own ones serve the real
// program; tests script them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <QString>

#include "platform/Sync.h"

class CDllLoaderWorkers;
struct DevSectionHeader;

// Every wait and pause of an update: the real clock in the program, a
// clock of their own in the tests.
class IFirmwareClock {
public:
    virtual ~IFirmwareClock() = default;
    virtual std::uint32_t TickCount() = 0;
    virtual void Sleep(std::uint32_t milliseconds) = 0;
    // True when the event is set within the time.
    virtual bool WaitEvent(k52::platform::Event& event, std::uint32_t milliseconds) = 0;
};
IFirmwareClock& SystemFirmwareClock();

// The loader bridge as the update uses it: the workers of the long loads and
// the two language orders of the controller itself (destination 5).
class IFirmwareBridge {
public:
    virtual ~IFirmwareBridge() = default;
    virtual CDllLoaderWorkers& Workers() = 0;
    virtual int TesterLangue(std::uint8_t language, std::int32_t* result) = 0;
    virtual int ModifierLangue(std::uint8_t language, std::int32_t* result) = 0;
};

// The document's connection session. Addresses have their first octet in the
// lowest byte, as the link parameters hold them.
class IFirmwareSession {
public:
    virtual ~IFirmwareSession() = default;
    virtual bool IsEthernet() = 0;
    // The 14-character identification the controller must present.
    virtual QString PeerName() = 0;
    virtual std::uint32_t GetIP() = 0;
    // Where the next opening reaches the controller.
    virtual void SetIP(std::uint32_t address) = 0;
    // 1 when the link is open.
    virtual int Open() = 0;
    virtual void Close() = 0;
    // The next operation identifies the controller again, whatever the
    // bridge kept of the software it had before the update.
    virtual void MarkForIdentification() = 0;
};

// One controller of the Ethernet list.
struct FirmwareLanEntry {
    std::uint32_t host = 0;  // first octet in the lowest byte
    std::string label;
    std::uint32_t productId = 0;
    std::uint32_t code8 = 0;
    bool manual = false;
    friend bool operator==(const FirmwareLanEntry&, const FirmwareLanEntry&) = default;
};

// The Ethernet list and the discovery service. The LAN waits call it from a
// worker thread while the user-interface thread shows the dialog, never from
// both at once.
class IFirmwareLan {
public:
    virtual ~IFirmwareLan() = default;
    // The list as published now.
    virtual std::vector<FirmwareLanEntry> Entries() = 0;
    virtual void DeleteByProdId(std::uint32_t code8, std::uint32_t productId) = 0;
    virtual bool IsLabelKnown(const std::string& label) = 0;
    virtual bool SendSearchLabel(const std::string& label, std::uint32_t productId, std::uint32_t code8,
                                 std::uint32_t port) = 0;
    // A controller added by address (no label).
    virtual bool AddController(std::uint32_t host, std::uint32_t port) = 0;
    virtual bool SendSearchToIp(std::uint32_t host, std::uint32_t port) = 0;
};

// The firmware progress dialog, created for one update and run modally
// around each load and each LAN search.
class IFirmwareProgressUi {
public:
    virtual ~IFirmwareProgressUi() = default;
    virtual void Open(const QString& title) = 0;
    // Modal until the event is set (the dialog then ends by itself).
    virtual void RunUntil(k52::platform::Event& done) = 0;
    virtual void SetTotal(std::uint32_t total) = 0;
    virtual void Advance(std::uint32_t count) = 0;
    // The reconnection text and animation, or back to the title.
    virtual void SetReconnection(bool on) = 0;
    virtual void Refresh() = 0;
    virtual void Close() = 0;
};

// The record of an update in the command trace. No access code or password
// ever passes through it.
class IFirmwareTrace {
public:
    virtual ~IFirmwareTrace() = default;
    virtual void Parameter(const char* name, const QString& text) = 0;
    virtual void Result(const char* name, const QString& text) = 0;
    virtual void ResultByte(const char* name, std::uint8_t value) = 0;
    virtual void Header(const char* name, const DevSectionHeader& header) = 0;
    virtual void Data(const char* name, const std::vector<std::uint8_t>& bytes) = 0;
    virtual void Error(const QString& text) = 0;
    virtual void Report(int result) = 0;
};
