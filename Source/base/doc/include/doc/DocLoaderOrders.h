// The loader orders of the document, and its reads of a controller's
// identity, over the loader bridge of the current session and the monitoring
// bridge.
#pragma once

#include "doc/DocTargetHosts.h"

#include <functional>

class CDllDC43;
class CDllK52DC46;
class ICarteFilleConfig;
class ILabelTable;

class CDocLoaderOrders : public IDocTargetOrders {
public:
    struct Sources {
        // The loader bridge bound to the current document's session; null: none.
        std::function<CDllK52DC46*()> loader;
        CDllDC43* monitoring = nullptr;
        // The current document's daughter-board image and label table, sent
        // with a transfer to a communicating controller.
        std::function<ICarteFilleConfig*()> carteFille;
        std::function<ILabelTable*()> labels;
    };

    // The identity byte that selects the controller's operating mode: the
    // program type it runs (2 = FBD), the same byte the connected
    // controller's description takes its operating mode from.
    static constexpr int kProgramTypeIndex = 89;

    explicit CDocLoaderOrders(Sources sources) : m_sources(std::move(sources)) {}

    bool ReadEtat(int destination, int& state, int& result) override;
    bool StopTarget(int destination, int& result) override;
    bool Arret(int destination, int& result) override;
    bool ReadConfProg(int destination, std::uint8_t* image, int& result) override;
    bool CalculChecksum(int destination, std::uint8_t* image, const CDevVexa& controller, int& result) override;
    bool ListMetier(int destination, DocSlotList& list, const CDevVexa& controller, int& result) override;
    bool EraseSlot(int destination, std::uint16_t type, std::uint16_t versionIndex, int& result) override;
    bool LoadMetier(int destination, const std::uint8_t* table, const CDevVexa& controller, int& result) override;
    bool ReadTabConf(int destination, DocConfigTable& table, int& result) override;
    bool WriteProgramme(int destination, const std::uint8_t* image, bool withBoard, const CDevVexa& controller,
                        const std::uint8_t* metierTable, int& result) override;
    bool WriteHeureEte(int destination, const DocSummerTimeRecord& record, int& result) override;
    bool WriteHeure(int destination, const DocClockRecord& clock, int& result) override;
    bool ReadHeure(int destination, DocClockRecord& clock, int& result) override;
    bool WriteSimuTime(int destination, std::uint8_t factor, int& result) override;
    bool StartMonitoring(int destination, const CDevVexa& controller, int& result) override;
    bool StopMonitoring(int destination, const CDevVexa* controller, int& result) override;
    bool InitEtMarche(int destination, int& result) override;
    bool ReadDonnees(int destination, const CDevVexa& controller, int& result) override;
    bool Ordre74(int destination, int& result) override;
    bool ModifierLangue(int destination, std::uint8_t language, int& result) override;
    bool SaveToFile(int destination, const QString& path, const CDevVexa& controller, std::uint8_t language,
                    int& result) override;
    std::vector<std::uint8_t> SaveMetierZones() override;
    void RestoreMetierZones(const std::vector<std::uint8_t>& zones) override;
    bool StartWriteProgrammeAsync(std::uint8_t* image, const CDevVexa& controller, bool withBoard,
                                  const std::uint8_t* metierTable, int& status,
                                  k52::platform::Event& done) override;
    bool StartReadAndCompareAsync(int destination, std::uint8_t* image, const CDevVexa& controller, bool withBoard,
                                  int& status, k52::platform::Event& done) override;
    bool StartMonitoringAsync(int destination, const CDevVexa& controller, int& status,
                              k52::platform::Event& done) override;
    int GetProgramTypeIndex() const override { return kProgramTypeIndex; }
    void SetErrorDisplay(bool on) override;
    bool GetErrorDisplay() const override;
    void ShowError(int code) override;
    bool ReadDataParam(int destination, ProgramTable& program, std::uint8_t* data,
                       const CDevVexa& controller) override;
    void SetMonitoringErrorDisplay(bool on) override;
    void ShowMonitoringError(int code, bool forced) override;

private:
    CDllK52DC46* Loader() const { return m_sources.loader ? m_sources.loader() : nullptr; }
    ICarteFilleConfig* Board(bool withBoard) const;
    ILabelTable* Labels(bool withBoard) const;
    // Runs one order of the bridge: its success, with its code in `result`.
    template <typename Order>
    bool Run(int& result, Order order) const;

    Sources m_sources;
};

// The identity reads of the version checks over the loader bridge.
class CDocLoaderIdentity : public IDocLoaderBridge {
public:
    explicit CDocLoaderIdentity(std::function<CDllK52DC46*()> loader) : m_loader(std::move(loader)) {}
    bool ReadIdentiteCible(int destination, DocIdentity& identity, int& status) override;
    DocVersionSummary BuildVersionBytes(const DocIdentity& identity, int position) override;
    std::uint32_t GetIdentityNumber(const DocIdentity& identity, int position) override;
    bool CheckIdentityCode(const QString& reference, const DocIdentity& identity) override;

private:
    std::function<CDllK52DC46*()> m_loader;
};
