// The program's copy of the published discovery table, with the accessors
// by index of the LAN dialogs and the firmware update.
#pragma once

#include <cstdint>
#include <memory>

#include <QString>

#include "discovery/DiscoveryProto.h"

class CDiscoveryClient;

// Helpers on a table; an index beyond it gives 0 or leaves the text.
std::uint32_t GetEntryHost(const disc::DiscoveryTable& table, int index);
// At most 18 bytes up to the first zero, Windows-1252, trimmed.
int GetEntryLabel(QString& text, const disc::DiscoveryTable& table, int index);
// The identification text of a controller: code8 then product id, "%07d%06d".
QString ControllerIdentification(std::uint32_t code8, std::uint32_t productId);
QString EntrySerialText(const disc::Entry& entry);
// Whether the controller listed at `entryHost` with `entryIdentification` is
// the one at `host` known by `identification` (both addresses in one byte
// order): several controllers may answer at one address (a router forwarding
// each its own ports), and once known the identification tells which.
bool IsListedController(std::uint32_t entryHost, const QString& entryIdentification, std::uint32_t host,
                        const QString& identification);
int GetEntrySerialText(QString& text, const disc::DiscoveryTable& table, int index);
int GetEntryIsClockRef(const disc::DiscoveryTable& table, int index);
int GetEntryIsManual(const disc::DiscoveryTable& table, int index);
// Heard more than 15 s before `now`; manual entries never are.
int IsEntryStale(const disc::DiscoveryTable& table, int index, std::int64_t now);
int FindDuplicateEntries(const disc::DiscoveryTable& table, int& duplicateLabels, int& duplicateHosts);

class CEthPlcList {
public:
    static constexpr double kStaleSeconds = 15.0;

    // Starts the client (and its service).
    explicit CEthPlcList(CDiscoveryClient& client);
    ~CEthPlcList();

    // Clear, KILL, stop the service, drop the copy.
    void Shutdown();
    int Fetch();
    // Takes every waiting publication and keeps the newest: its count, or -1
    // when none was waiting.
    int FetchCount();
    void Clear();

    bool SendSearch();
    // The search without waiting for the service's answer.
    bool PostSearch();
    int DeleteEntry(int index);
    // By the controller's ids, which tell it from another at its address
    // and outlive a copy emptied by a later fetch; 1 when it was deleted.
    int DeleteController(std::uint32_t code8, std::uint32_t productId);
    void DeleteByProdId(std::uint32_t code8, std::uint32_t productId);

    std::uint32_t GetHost(int index) const;
    void GetIPText(QString& text, int index) const;
    int GetLabel(QString& text, int index) const;
    int GetSerialText(QString& text, int index) const;
    int IsClockRef(int index) const;
    int IsManual(int index) const;
    int IsStale(int index, std::int64_t now) const;
    int FindDuplicates(int& duplicateLabels, int& duplicateHosts) const;
    int FindLabel(const QString& text);
    int FindHost(std::uint32_t host);

    const disc::DiscoveryTable* Copy() const { return m_copy.get(); }

private:
    CDiscoveryClient& m_client;
    std::unique_ptr<disc::DiscoveryTable> m_copy;
};

// The process's list, created (and discovery started) on first use.
CEthPlcList* GetEthPlcList();
// At exit: Shutdown, then the list is deleted; nothing re-creates it until
// the workshop starts again in the same process (as the journey tests do).
void ShutdownEthPlcList();
// At start: a list shut down by an earlier run of the workshop may be made again.
void ReopenEthPlcList();
