// The description of one extension module attached beside a controller.
#pragma once

#include "DeviceRecords.h"
#include "dev/DevBase.h"
#include "dev/DevExtensionSettings.h"

#include <memory>

class CBaseBuffer;
class CDevVexa;

// Families of extensions (`TypeX`): which extension place they fit.
enum DevExtensionFamily : std::uint32_t {
    kDevFamilyOther = 0,
    kDevFamilyXcs1 = 1,    // first place (position 2)
    kDevFamilyXcs2 = 2,    // second place (position 3)
    kDevFamilyXncont = 3,  // dropped when a project is loaded
};

class CDevExtension : public CDevBase {
public:
    CDevExtension();
    ~CDevExtension() override;

    bool Serialize(CBaseBuffer& stream) override;

    void GetSummaryText(QString& text) const override { GetParamSummary(text); }
    void CopyDescriptionFrom(const CDevBase& other) override;
    QString GetFirmwareName() const override { return firmwareName; }
    std::uint32_t GetCatalogueNumber() const override { return m_record->NumX; }
    QString GetReference() const override { return ReferenceToText(m_record->Reference); }
    void SetIoKind(std::int32_t kind) override { m_ioKind = kind; }

    // The settings summary of the reference's family.
    void GetParamSummary(QString& text) const;
    // The characteristics that equivalent references share (not the name, the
    // numbers, the reference, the cycle time, the settings or the firmware name).
    void CopyFrom(const CDevExtension& other);
    // A full copy: list, position and texts, the record, the settings and the I/O kind.
    void CopyRecord(const CDevExtension& other);
    // After a project is read: takes the catalogue's texts and record, or
    // rebuilds the texts from the record when the catalogue lacks the reference.
    void ResolveFromCatalogue();
    // The catalogue label of input or output n (from 0) with the extension's
    // ordinal put in: 1 in place 2, 2 in place 3.
    QString GetPlacedIoLabel(int n, bool input, int place) const;

    std::uint32_t GetFamily() const { return m_record->TypeX; }
    void SetFamily(std::uint32_t family) { m_record->TypeX = family; }
    std::int32_t GetIoKind() const { return m_ioKind; }
    void SetController(CDevVexa* controller) { m_controller = controller; }
    CDevVexa* GetController() const { return m_controller; }
    void SetBlock(CBaseObjet* block) { m_block = block; }
    CBaseObjet* GetBlock() const { return m_block; }
    // The value with its low 16 bits replaced by the generic number.
    std::uint32_t GetBlockId(std::uint32_t value) const;

    void SetCommSettings(const std::uint8_t* source);
    void SetDefaultCommSettings();
    const DevSettingsBlock& GetCommSettings() const { return m_settings; }

    DES_X_K5& Record() { return *m_record; }
    const DES_X_K5& Record() const { return *m_record; }

    QString firmwareName;

private:
    std::unique_ptr<DES_X_K5> m_record;
    DevSettingsBlock m_settings{};
    CDevVexa* m_controller = nullptr;
    std::int32_t m_ioKind = 1;
    CBaseObjet* m_block = nullptr;
};

// Place 2 gives index 1, place 3 index 2, anything else 0; and back.
int ExtensionPositionToIndex(int position);
int ExtensionIndexToPosition(int index);
