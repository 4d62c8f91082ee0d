// The firmware choice: for the controller and each extension, one of the
// firmware packages of the firmware folder that fit it, listed by version
// from the lowest to the highest.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "connexion/IdentiteCible.h"
#include "dev/DevBinaire.h"
#include "dev/DevModeFonc.h"
#include "dialogs/BaseDialog.h"

class QCheckBox;
class QListWidget;

class CIhmDlgChoixFirmware : public CIhmDlgHelp {
    Q_OBJECT
public:
    static constexpr int kTemplate = 461;
    static constexpr int kHelpTopic = 10017;
    static constexpr int kLanguage = 8720;
    static constexpr int kHint = 8719;
    static constexpr int kHintIcon = 8718;
    static constexpr int kControllerBox = 2196;
    static constexpr int kExtension1Box = 2197;
    static constexpr int kExtension2Box = 2198;
    static constexpr int kControllerName = 2236;
    static constexpr int kExtension1Name = 2239;
    static constexpr int kExtension2Name = 2243;
    static constexpr int kControllerVersion = 2237;
    static constexpr int kExtension1Version = 2240;
    static constexpr int kExtension2Version = 2244;
    static constexpr int kControllerList = 2234;
    static constexpr int kExtension1List = 2235;
    static constexpr int kExtension2List = 2241;

    // The packages that fit a request (FindFirmwareBinaries by default).
    using Finder = std::function<std::vector<std::unique_ptr<CDevBinaireDevice>>(const DevFirmwareRequest&,
                                                                                 bool withHeaders, DevBinaryLink)>;

    explicit CIhmDlgChoixFirmware(QWidget* parent = nullptr);

    // The base description's operating modes, the identified controller,
    // the workshop's language and whether the session's link is Ethernet.
    void SetOperatingModes(const std::vector<std::unique_ptr<CDevModeFonc>>* modes) { m_modes = modes; }
    void SetIdentity(const CIdentiteCible* identity) { m_identity = identity; }
    void SetLanguageIndex(unsigned index) { m_language = index; }
    void SetEthernet(bool ethernet) { m_ethernet = ethernet; }
    void SetFinder(Finder finder) { m_finder = std::move(finder); }

    // The chosen packages' paths, empty when not chosen.
    const QString& GetBaseFile() const { return m_files[0]; }
    const QString& GetExtension1File() const { return m_files[1]; }
    const QString& GetExtension2File() const { return m_files[2]; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    struct Slot {
        int box, name, version, list;
        int section;  // the section whose version a line shows
        std::vector<std::unique_ptr<CDevBinaireDevice>> binaries;
    };
    void BuildControls();
    // Looks the packages up; false (after 37164) when none fits.
    bool Find(Slot& slot, const DevFirmwareRequest& request, const QString& name);
    void Fill(Slot& slot);
    void EnableSlot(const Slot& slot, bool enable);
    QString Chosen(const Slot& slot) const;

    const std::vector<std::unique_ptr<CDevModeFonc>>* m_modes = nullptr;
    const CIdentiteCible* m_identity = nullptr;
    unsigned m_language = 0;
    bool m_ethernet = false;
    Finder m_finder;
    Slot m_slots[3];
    QString m_files[3];
};
