// The bridge to the block-model library K7dc41_ModLog: block models,
// controller and extension models, execution-time tables. Loading it
// registers the three internal model blocks.
#pragma once

#include "K52Entries.h"
#include "dll/DllBase.h"

class CDllDC41 : public CDllBase {
public:
    // Type codes of the internal model blocks (bit, word, double word).
    static constexpr std::uint16_t kInternalModelTypes[3] = {0xFB80, 0xFB81, 0xFB82};

    CDllDC41();
    ~CDllDC41() override;

    int Load(const QString& path) override;
    void Unload() override;
    int Init(DllIdentity* identity) override;

    // Shows the text of `code` in format 37108 (display on); the answer.
    virtual int ReportError(int code, std::uint32_t extraText = 0);

    virtual int GetModele(std::uint16_t type, BlockModelRecord* buffer);
    virtual int AddModele(std::uint16_t type, const BlockModelRecord* record);
    // A type that is not registered counts as removed.
    virtual int RemoveModele(std::uint16_t type, const BlockModelRecord* record);
    virtual int AddModeleK5(std::int32_t key, DES_K7* record);
    virtual int GetModeleK5(std::int32_t key, DES_K7* buffer);
    virtual int RemoveModeleK5(std::int32_t key);
    // Registered under the key byte and the record's 8-character reference.
    virtual int AddModeleX(std::uint8_t key, DES_X_K5* record);
    // Copies the extension record registered under the key byte and the
    // 8-character reference into `buffer`; 0 when there is none.
    virtual int GetModeleX(std::uint8_t key, const char reference[8], DES_X_K5* buffer);
    virtual int ModelePerfCmd11(std::uint8_t key, ExecutionTimeTable* table);
    virtual int ModelePerfCmd14(std::uint8_t key, ExecutionTimeTable* table);
    virtual int AddModelePerf(std::uint8_t key, ExecutionTimeTable* table);

    // The internal model record of kInternalModelTypes[i], as Load registers it.
    static const BlockModelRecord& GetInternalModel(int i);

private:
    int Answer(int result);
    int PerfCommand(std::uint32_t command, std::uint8_t key, ExecutionTimeTable* table);

    K5DC41_MODELE_LOGIQUE_FN m_modeles = nullptr;
    K5DC41_MODELE_K5_FN m_modelesK5 = nullptr;
    K5DC41_MODELE_X_FN m_modelesX = nullptr;
    K5DC41_MODELE_PERF_FN m_modelesPerf = nullptr;
};
