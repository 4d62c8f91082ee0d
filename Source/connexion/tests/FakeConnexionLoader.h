// A scripted loader for the connection tests: every order is logged by
// name; each answers what its handler says (success with code 0 unless set).
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "connexion/ConnexionLoader.h"

// Implements the whole loader interface without a controller. Order names are the keys of the
// script: a misspelt name in On or Answer goes unnoticed, and the order then succeeds by default.
class FakeConnexionLoader : public IConnexionLoader {
public:
    // (result code in/out, data buffer or null) -> the operation's 1 or 0.
    using Handler = std::function<int(std::int32_t& code, std::uint8_t* data)>;

    void On(const std::string& order, Handler handler);
    // The order answers `done` with `code`.
    void Answer(const std::string& order, int done, std::int32_t code);
    std::vector<std::string> Orders() const;
    // Matches the exact name and counts refused orders too, since logging comes before the
    // handler.
    int Count(const std::string& order) const;
    // Forgets the logged names only; handlers, keys, conditions and reported codes stay.
    void ClearLog();

    int BeginConnection(std::uint8_t condition, std::int32_t* result) override;
    int EndConnection(std::uint8_t condition, std::int32_t* result) override;
    // Logged as STATUS, whereas ReadStatus uses STATUS_WORD; a script must pick the right one.
    int TestDestination(std::uint32_t, std::int32_t* result, bool) override { return Run("STATUS", result, nullptr); }
    int ReadGammeProduit(std::uint32_t, std::int32_t* result, QString* reference) override;
    int StartKeepAliveAsync(std::uint32_t, std::int32_t* result) override;
    int GetErrorDisplay() const override { return errorDisplay; }
    void SetErrorDisplay(int display) override { errorDisplay = display; }
    // Collects the code in `reported` and adds nothing to the order log.
    int ReportError(std::int32_t code) override;
    DllTargetSettings& TargetSettings() override { return settings; }
    int ReadStatus(std::uint32_t, std::uint32_t* status, std::int32_t* result) override;
    int ReadIdentiteCible(std::uint32_t, std::uint8_t* identity, std::int32_t* result) override;
    // The handler receives the buffer but not its size, so it must know how much it may fill.
    // Without a handler the call succeeds and the buffer keeps its former content. The other plain
    // reads below work the same way.
    int ReadVirBoot(std::uint32_t, std::uint8_t* version, std::uint32_t, std::int32_t* result) override
    {
        return Run("LIRE_VIR_BOOT", result, version);
    }
    int ReadVirBootloader(std::uint32_t, std::uint8_t* version, std::uint32_t, std::int32_t* result) override
    {
        return Run("LIRE_VIR_BOOTLOADER", result, version);
    }
    int ReadIdentiteBootExtensionW3TN(std::uint32_t, std::uint8_t* identity, int, std::int32_t* result) override
    {
        return Run("IDENTITE_BOOT_EXTENSION_W3TN", result, identity);
    }
    int ReadEtat(std::uint32_t, std::uint8_t* state, std::uint32_t, std::int32_t* result) override
    {
        return Run("ETAT", result, state);
    }
    // The key argument is ignored, so a handler cannot tell which one was used.
    int ReadDonnees(std::uint32_t, std::int32_t* result, const DES_K7*, std::uint8_t* image) override
    {
        return Run("LIRE_DONNEES", result, image);
    }
    int ReadDonneesMonitoring(std::uint32_t, std::int32_t* result, const DES_K7*, std::uint8_t* image) override
    {
        return Run("LIRE_DONNEES_MONITORING", result, image);
    }
    int Ordre72(std::uint32_t, std::int32_t* result) override { return Run("ORDRE_72", result, nullptr); }
    int Ordre73(std::uint32_t, std::int32_t* result, const DES_K7*, std::uint8_t* image) override
    {
        return Run("ORDRE_73", result, image);
    }
    // The forcing data is not passed on: the handler gets a null buffer and must not touch it.
    int Forcage(std::uint32_t, const std::uint8_t*, std::int32_t* result, const DES_K7*) override
    {
        return Run("FORCAGE", result, nullptr);
    }
    int ForceBouton(std::uint32_t, const std::uint8_t* key, std::int32_t* result) override;
    int RunSimu(std::uint32_t, std::int32_t* result) override { return Run("RUN_SIMU", result, nullptr); }
    int Arret(std::uint32_t, std::int32_t* result) override { return Run("ARRET", result, nullptr); }
    int ReadHeure(std::uint32_t, std::uint8_t* clock, std::int32_t* result) override
    {
        return Run("LIRE_HEURE", result, clock);
    }
    // The clock written is neither kept nor shown to the handler; a test can only see that the
    // order was sent.
    int WriteHeure(std::uint32_t, const std::uint8_t*, std::int32_t* result) override
    {
        return Run("ECRIRE_HEURE", result, nullptr);
    }
    int ReadTabConf(std::uint32_t, std::uint8_t* table, std::int32_t* result) override
    {
        return Run("LIRE_TABCONF", result, table);
    }
    // The table written is kept in `writtenTable`.
    int WriteTabConf(std::uint32_t, const std::uint8_t* table, std::int32_t* result) override;
    int ReadEcran(std::uint32_t, std::uint8_t* screen, std::int32_t* result, const DES_K7*) override
    {
        return Run("LIRE_ECRAN", result, screen);
    }

    int errorDisplay = 1;
    std::vector<std::int32_t> reported;
    // The front panel's keys: the first byte of each record sent, and the
    // records of kKeyRecordBytes bytes.
    static constexpr std::size_t kKeyRecordBytes = 8;
    // Both lists grow together, one element per key sent, so the same index in each describes the
    // same key.
    std::vector<std::uint8_t> keys;
    std::vector<std::vector<std::uint8_t>> keyRecords;
    // Begin and end conditions share this list in call order; the order log tells which is which.
    std::vector<std::uint8_t> conditions;
    // Handed out by ReadGammeProduit on success, and only when the caller asks for the reference.
    QString productRange;
    // 361 zero bytes by default. A test that assigns another size also changes how many bytes
    // ReadIdentiteCible copies.
    std::vector<std::uint8_t> identity = std::vector<std::uint8_t>(361, 0);
    std::uint32_t statusWord = 0;
    // Empty until a table write succeeds, then replaced by each later success.
    std::vector<std::uint8_t> writtenTable;
    DllTargetSettings settings;
    // Called for each keep-alive in place of a worker.
    std::function<void(std::int32_t*)> keepAlive;

private:
    // The common path of the orders. A null `result` is accepted; otherwise it receives the
    // handler's code, or 0 without a handler.
    int Run(const std::string& order, std::int32_t* result, std::uint8_t* data);

    // Mutable so that the const readers of the log can lock it.
    mutable std::mutex m_lock;
    std::vector<std::string> m_log;
    std::map<std::string, Handler> m_handlers;
};
