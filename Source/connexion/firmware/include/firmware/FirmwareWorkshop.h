// The workshop's own services of a firmware update: the loader bridge of the
// current document's session, that session, the discovery client and the
// command trace unit of the download command.
#pragma once

#include "firmware/FirmwareEnvironment.h"

class CDllK52DC46;
class CDiscoveryClient;
class CInstruAcqUnit;
class CSessionComm;

class CWorkshopFirmwareBridge : public IFirmwareBridge {
public:
    explicit CWorkshopFirmwareBridge(CDllK52DC46& bridge) : m_bridge(bridge) {}
    CDllLoaderWorkers& Workers() override;
    int TesterLangue(std::uint8_t language, std::int32_t* result) override;
    int ModifierLangue(std::uint8_t language, std::int32_t* result) override;

private:
    CDllK52DC46& m_bridge;
};

// The session of the current document, looked up at each use: closing it
// may replace it.
class CWorkshopFirmwareSession : public IFirmwareSession {
public:
    bool IsEthernet() override;
    QString PeerName() override;
    std::uint32_t GetIP() override;
    void SetIP(std::uint32_t address) override;
    int Open() override;
    void Close() override;
    // Closes the session: its next opening is a new connection, which
    // identifies the controller and sets the bridge's settings for it.
    void MarkForIdentification() override;

private:
    static CSessionComm* Session();
};

class CWorkshopFirmwareLan : public IFirmwareLan {
public:
    explicit CWorkshopFirmwareLan(CDiscoveryClient& client) : m_client(client) {}
    std::vector<FirmwareLanEntry> Entries() override;
    void DeleteByProdId(std::uint32_t code8, std::uint32_t productId) override;
    bool IsLabelKnown(const std::string& label) override;
    bool SendSearchLabel(const std::string& label, std::uint32_t productId, std::uint32_t code8,
                         std::uint32_t port) override;
    bool AddController(std::uint32_t host, std::uint32_t port) override;
    bool SendSearchToIp(std::uint32_t host, std::uint32_t port) override;

private:
    CDiscoveryClient& m_client;
};

// The update record written into a trace unit of the command layer whose
// command header is already written; null writes nothing.
class CFirmwareTraceUnit : public IFirmwareTrace {
public:
    CFirmwareTraceUnit(CInstruAcqUnit* unit, int code) : m_unit(unit), m_code(code) {}
    void Parameter(const char* name, const QString& text) override;
    void Result(const char* name, const QString& text) override;
    void ResultByte(const char* name, std::uint8_t value) override;
    void Header(const char* name, const DevSectionHeader& header) override;
    void Data(const char* name, const std::vector<std::uint8_t>& bytes) override;
    void Error(const QString& text) override;
    void Report(int result) override;

private:
    CInstruAcqUnit* m_unit;
    int m_code;
};
