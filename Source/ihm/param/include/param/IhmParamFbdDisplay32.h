// The page of the display blocks: one item on the controller's 18 x 4 text
// screen, a text or a value of one of fourteen kinds, held in the block's
// parameters by position. This part holds the page's fields and their
// exchange with the parameter block: load, store, the limits of the extreme
// values and their check; the screen where every display block of the
// program is drawn, and the list that switches between their copies, which
// OK writes back all together.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QString>

#include "param/IhmPropPage.h"

class CFctFbdDisplayBase;
class CIhmCtrlEditDisplay;
class QComboBox;
class QVBoxLayout;
class QLabel;

// The screen as the page draws it: every display block's preview text at its
// start cell, the current block's last.
struct DisplayScreenPreview {
    QString cells;  // 72 characters
    bool othersOverlap = false;
    bool currentOverlaps = false;
    int start = 0;
    int length = 0;
};

class CIhmParamFbdDisplay32 : public CIhmParamPropPage {
    Q_OBJECT
public:
    static constexpr int kTemplate = 2074;
    static constexpr std::uint32_t kTextMinimumBelowMaximum = 37588;
    static constexpr int kDefaultDigits = 5;
    static constexpr int kBlockList = 1031;
    static constexpr int kScreenGrid = 8119;
    static constexpr int kOverlapLabel = 34087;
    static constexpr std::uint32_t kTextOthersOverlap = 36169;
    static constexpr std::uint32_t kTextCurrentOverlaps = 34087;
    static constexpr std::uint32_t kTextItemOffScreen = 37221;
    static constexpr std::uint32_t kHighlightColour = 0x0C66FC;  // RGB(252, 102, 12) as 0x00BBGGRR
    static constexpr std::uint32_t kNavyColour = 0x800000;       // RGB(0, 0, 128)
    static constexpr std::uint32_t kWhiteColour = 0xFFFFFF;
    static constexpr std::uint32_t kBlackColour = 0;

    explicit CIhmParamFbdDisplay32(QWidget* parent = nullptr);

    void SetFonction(CFctBase* block) override;
    void LoadParams(ParamBlock params) override;
    void StoreParams(ParamBlock& params) override;
    int CheckParams() override;

    // The limits of the minimum and maximum for the current kind and
    // format; false when they are equal (nothing to choose).
    bool GetLimits(std::int32_t& lowest, std::int32_t& highest) const;
    // The text typed over the whole screen: its leading blanks give the
    // start cell, trailing blanks are dropped.
    void SetScreenText(const QString& screen);
    // The number of digits; a change puts the extreme values back to the limits.
    void SetDigits(int digits);
    int GetModificationAllowed() const { return m_modificationAllowed; }
    void SetModificationAllowed(int on) { m_modificationAllowed = on; }
    // The highest number of digits of the block.
    int MaxDigits() const;

    // The display blocks the page switches between, each with a copy of its
    // parameters; the current one is the page's block. Called at
    // initialisation with every display block of the program.
    void SetDisplayBlocks(const std::vector<CFctBase*>& blocks);
    int GetCopyCount() const { return static_cast<int>(m_copies.size()); }
    int GetCurrentIndex() const { return m_current; }
    const ParamBlock* GetCopy(int index) const;
    // Switches to another block: the current one keeps its copy and takes
    // the common page's comments at once. An index outside the copies is
    // ignored.
    void SelectBlock(int index);
    // Stores the page into the current copy and draws the screen.
    DisplayScreenPreview DrawScreen();
    // A click on a screen cell for a value item: moves it there unless it
    // would leave the screen (message, start cell kept).
    void ClickCell(int cell);
    // 1 = light scheme (black on white), otherwise white on navy.
    void SetColourScheme(int scheme) { m_colourScheme = scheme; }
    void OnOK() override;
    void RefreshScreen();
    CIhmCtrlEditDisplay* GetEditor() const { return m_editor; }

    int kind = 0;
    int startCell = 0;
    QString text;
    int digits = kDefaultDigits;
    int decimals = 0;
    int isSigned = 0;
    std::int32_t minimum = 0;
    std::int32_t maximum = 1;
    std::uint8_t inputConnected[kInstanceMaxInputs] = {};

protected:
    void OnInitDialog() override;
    bool DoDataExchange(bool save) override;

private:
    struct DisplayCopy {
        CFctBase* block = nullptr;
        CFctFbdDisplayBase* display = nullptr;
        std::unique_ptr<ParamBlock> params;
    };

    static constexpr std::uint16_t kTypeDisplay = 7;
    static constexpr std::uint16_t kTypeDisplay32 = 125;

    void ResetExtremeValues();
    std::vector<CFctBase*> CollectProgramDisplays() const;
    std::vector<CFctBase*> CopiedBlocks() const;
    void ShowTextInEditor();
    void OnKindChosen(int chosen);
    void CreateFormatControls(QVBoxLayout& layout);
    // False when a typed extreme value is no number (refused with its message).
    bool ExchangeFormat(bool save);
    void UpdateFormatControls();
    // A typed extreme value outside the limits goes back to the one shown
    // before, with a message; false then.
    bool KeepExtremesInLimits();
    void EnableKinds();
    void OnScreenEdited();
    void ColourScreen(const DisplayScreenPreview& preview);

    std::vector<DisplayCopy> m_copies;
    int m_current = -1;
    int m_edited = -1;
    bool m_drawing = false;
    bool m_exchanging = false;
    std::int32_t m_previousMinimum = 0;
    std::int32_t m_previousMaximum = 1;  // the block the dialog was opened for
    int m_colourScheme = 0;
    CIhmCtrlEditDisplay* m_editor = nullptr;
    QComboBox* m_blockList = nullptr;
    QLabel* m_overlapLabel = nullptr;

    CFctFbdDisplayBase* m_display = nullptr;
};
