// The description of one controller model: its record, its operating modes,
// the extensions it accepts and those attached to it.
#pragma once

#include "DeviceRecords.h"
#include "dev/DevBase.h"
#include "dev/DevModeFonc.h"

#include <QStringList>

#include <map>
#include <memory>
#include <span>
#include <vector>

class CBaseBuffer;
class CDevExtension;

// Communication variants of the catalogue.
enum DevCommVariant : std::int32_t {
    kDevCommPlain = 0,
    kDevCommGprs = 1,
    kDevCommEthernet = 3,
    kDevCommRemoteService = 6,
    kDevCommUnknown = 255,
};

// Filter values of the module choice wizard.
struct DevReferenceFilters {
    std::int32_t supply = 0;
    std::int32_t size = 0;
    std::int32_t display = 0;
    std::int32_t communication = 0;
    std::int32_t outputs = 0;
    friend bool operator==(const DevReferenceFilters&, const DevReferenceFilters&) = default;
};

class CDevVexa : public CDevBase {
public:
    static constexpr std::uint16_t kAnyMode = 255;

    CDevVexa();
    ~CDevVexa() override;

    bool Serialize(CBaseBuffer& stream) override;
    // Attaching an extension records this controller in it.
    CBasePos Add(CBaseObjet* object) override;

    void CalcTextRect(IDevDrawContext& dc, QRect& rect) override;
    void DrawText(IDevDrawContext& dc, const QRect& rect) override;
    void CopyDescriptionFrom(const CDevBase& other) override;
    QString GetFirmwareName() const override;
    std::uint32_t GetCatalogueNumber() const override { return m_record->Compat; }
    QString GetReference() const override { return ReferenceToText(m_record->RefCtlg); }
    // The texts, then the display names of the other's modes of the same numbers.
    void CopyTexts(const CDevBase& other, bool copyName) override;
    void SetIoKind(std::int32_t kind) override { m_ioKind = kind; }

    // --- record fields ------------------------------------------------------------
    std::uint8_t GetHardwareCode() const { return m_record->HardwareCode; }
    void GetModeFirmwareVersion(std::uint8_t& major, std::uint8_t& minor) const;
    std::int32_t GetCommVariant() const { return m_commVariant; }
    void SetCommVariant(std::int32_t variant) { m_commVariant = variant; }
    bool IsCommunicating() const { return m_commVariant != 0; }
    bool IsGprsVariant() const { return m_commVariant == 1 || m_commVariant == 2; }
    bool IsGprsOrEthernetVariant() const { return m_commVariant >= 1 && m_commVariant <= 4; }
    bool IsEthernetVariant() const { return m_commVariant == 3 || m_commVariant == 4; }
    std::int32_t GetIoKind() const { return m_ioKind; }
    std::uint16_t GetNbSlotsMetier() const { return m_record->Memoire.NbSlots; }
    void SetUsedSlotsMetier(std::int32_t count) { m_slotsInUse = count; }
    std::int32_t GetFreeSlotsMetier() const { return m_record->Memoire.NbSlots - m_slotsInUse; }
    void SetParallelExtensions(std::uint8_t count) { m_record->ParallelExtensions = count; }
    void SetParallelExtensionsK5(std::uint8_t count) { m_record->ParallelExtensionsK5 = count; }
    bool HasPwmOutput() const;
    // The first input with the type word "S16"; false with the index Nb_e.
    bool FindS16Input(int& index) const;
    // The analogue inputs: those from the first "S16" one on.
    int AnalogInputCount() const;
    // The simulated analogue channel that a block's physical input number
    // reads, the number as a terminal gives it (less one: the terminal's
    // index, and in bits 5-7 its module, 0x40 the extension of place 2, 0x60
    // that of place 3): a base input counts from the base's first analogue
    // input, an attached extension's from the extension's first terminal.
    // -1 when the number reads no analogue channel.
    int AnalogChannelOf(int inputNumber) const;
    // Whether an input carries that type word (an acquisition type such as "0_10V").
    bool HasInputTypeWord(const char* word) const;
    // The first input, else output, whose name is `name`.
    DES_ES* FindIoEntry(const QString& name, int& index, bool& input);

    // --- extensions -----------------------------------------------------------------
    void AddExtension(CDevExtension* extension);
    CDevExtension* GetExtensionByIndex(int n) const;
    CDevExtension* FindExtensionAt2() const { return FindExtensionAt(2); }
    CDevExtension* FindExtensionAt3() const { return FindExtensionAt(3); }
    CDevExtension* FindExtensionAt(int position) const;
    CDevExtension* FindXncontExtension() const;
    // The first attached extension of catalogue number 3 that sits in neither
    // place 2 nor place 3, or null: the device a compile takes beside the
    // extensions of the two places. One of those is not taken again, since the
    // compiler takes the cycle time of every record it is given off the cycle.
    CDevExtension* FindExtensionNumber3() const;
    bool IsExtensionCompatible(const CDevExtension* extension) const;
    bool HasCompatibleReference(const QString& reference) const { return compatibleExtensions.contains(reference); }
    void RemoveCompatibleReference(const QString& reference) { compatibleExtensions.removeOne(reference); }
    int CountCatalogueExtensions() const;
    // Whether the extensions in places 2 and 3 are those of the list (such as
    // the ones a connected controller reports).
    bool MatchesExtensions(const std::vector<QString>& references) const;

    // --- operating modes ----------------------------------------------------------
    CDevModeFonc* GetOperatingMode() const;
    // The mode of that number (the first for 255); with `check`, null when it
    // forbids one of the attached extensions.
    CDevModeFonc* FindOperatingMode(std::uint16_t number, bool check) const;
    // Rebuilds the record from the pristine record and applies the mode (0: the
    // first); re-registers the record when the registration flag is set.
    void SelectOperatingMode(std::uint16_t number);
    // Registers the record again under its catalogue number, only when the
    // library already held it; 1 when done.
    int RegisterDescription();
    std::uint16_t GetSelectedMode() const { return m_selectedMode; }
    CDevModeFonc& AddOperatingMode();
    const std::vector<std::unique_ptr<CDevModeFonc>>& OperatingModes() const { return m_modes; }

    // --- copies and catalogue -------------------------------------------------------
    // The description data of an equivalent controller: all but the texts, the
    // position, the extensions, the reference and the mode name.
    void CopyFrom(const CDevVexa& other);
    // Makes this description the same controller as `other`.
    void Assign(const CDevVexa& other);
    // After a project is read: the catalogue's data for this reference, or the
    // user's choice when the catalogue lacks it.
    void ResolveFromCatalogue();
    void RefreshFromCatalogue();

    void ClearModbusSpeeds() { m_modbusSpeeds.clear(); }
    void AddModbusSpeed(std::int32_t index, const QString& text) { m_modbusSpeeds[index] = text; }
    void ClearGprsUrls() { m_gprsUrls.clear(); }
    void AddGprsUrl(std::int32_t index, const QString& text) { m_gprsUrls[index] = text; }
    void GetModbusSpeeds(std::map<std::int32_t, QString>& speeds) const { speeds = m_modbusSpeeds; }
    void GetGprsUrls(std::map<std::int32_t, QString>& urls) const { urls = m_gprsUrls; }

    // --- display ------------------------------------------------------------------------
    // The text of part 0 (all), 1 (cycle, watchdog, filter, PWM), 2 (date
    // format) or 3 (summer time) of the controller box; unchanged without an
    // active document.
    void BuildSummaryText(QString& text, int part) const;
    void DecodeReferenceFilters(DevReferenceFilters& filters) const;

    DES_K7& Record() { return *m_record; }
    const DES_K7& Record() const { return *m_record; }
    DES_K7& PristineRecord() { return *m_pristine; }
    const DES_K7& PristineRecord() const { return *m_pristine; }
    // Makes the pristine record the current record (as the catalogue does
    // after reading a controller's characteristics).
    void SavePristineRecord() { *m_pristine = *m_record; }

    std::int32_t registrationFlag = 1;
    std::uint16_t reservedWord1 = 255;
    std::uint16_t reservedWord2 = 255;
    std::int32_t hardClock = 0;
    std::int32_t keyboardDisplay = 0;
    QStringList compatibleExtensions;

private:
    std::unique_ptr<DES_K7> m_record;
    std::unique_ptr<DES_K7> m_pristine;
    std::int32_t m_commVariant = kDevCommPlain;
    std::int32_t m_ioKind = 0;
    std::int32_t m_slotsInUse = 0;
    std::uint16_t m_selectedMode = 0;
    std::vector<std::unique_ptr<CDevModeFonc>> m_modes;
    std::map<std::int32_t, QString> m_modbusSpeeds;
    std::map<std::int32_t, QString> m_gprsUrls;

    void CopyModesFrom(const CDevVexa& other);
};

// Reads the old program-properties record (files of family 3 or more and format
// 19 or less) into the header of the program table; a record of another size
// than 514 bytes is skipped and changes nothing.
void ReadProgPropertiesV514(CBaseBuffer& stream, std::span<std::uint8_t> programTableHeader);

// Fresh copies of the source's extensions attached to the controller; one
// without place 2 or 3 takes 2, 3, then 0 by its rank in the list.
void CopyExtensionList(const CBaseGestObjet* source, CDevVexa* controller);
