// The identity of one macro definition: its name, its short identifier (two
// lines of five characters), its picture (standard or a custom image), the
// names of its inputs and outputs, and its help sheet in the macro library.
#pragma once

#include "dialogs/BaseDialog.h"
#include "dialogs/MacroConfigChecks.h"

#include <QString>

#include <cstdint>
#include <vector>

class CFctMacroDef;
class CIhmCtrlBitmap;
class CIhmCtrlGrid;
class IFctDocument;
class QLineEdit;
class QPlainTextEdit;

// The identifier edit after a change: `text` with '\n' as its one line
// break (the edit's form), `caret` counted in it.
struct MacroIdentifierEdit {
    QString text;
    int caret = 0;
    bool operator==(const MacroIdentifierEdit&) const = default;
};

// The key that removed text just before the change, if any.
enum class MacroIdentifierKey { kNone, kDelete, kBackspace };

// Splits the edit's text again after five characters. A key that took the
// line break away (the text is then longer than five characters without
// one) takes the character beside it as well, since the break comes back.
MacroIdentifierEdit ResplitMacroIdentifier(QString text, int caret, MacroIdentifierKey key);

class CIhmDlgConfigMacro : public CIhmDlgHelp {
    Q_OBJECT
public:
    static constexpr int kTemplate = 452;
    static constexpr int kHelpContext = 10010;
    static constexpr int kName = 8736;
    static constexpr int kIdentifier = 8743;
    static constexpr int kPictureStandard = 8734;
    static constexpr int kPictureCustom = 8735;
    static constexpr int kChoosePicture = 8578;
    static constexpr int kPreview = 2095;
    static constexpr int kHelpStandard = 42007;
    static constexpr int kHelpCustom = 42008;
    static constexpr int kChooseHelp = 42009;
    static constexpr int kOk = 8668;
    static constexpr int kCancel = 8351;
    static constexpr int kInputs = 8740;
    static constexpr int kOutputs = 8741;
    static constexpr int kMaxName = 25;
    static constexpr int kNameColumn = 3;  // the pin grids' editable column

    // The document is the program whose other macros the identifier is
    // checked against (not owned).
    explicit CIhmDlgConfigMacro(IFctDocument* document, QWidget* parent = nullptr);
    ~CIhmDlgConfigMacro() override;

    // The definition to edit (not owned): its name and identifier lines.
    void SetMacroDef(CFctMacroDef& definition);
    // The picture choice, name, identifier and help choice at opening.
    void LoadFromMacroDef();
    // The help-file step of OK; false (the reason shown) when it failed.
    bool IsValid();

    // 0: Cancel is disabled and Escape and the close box do nothing.
    void SetAllowCancel(bool allow) { m_allowCancel = allow ? 1 : 0; }
    // Set when the macro goes into the library: the identifier may then be
    // another macro's of the program.
    void SetSkipUniqueness(bool skip) { m_skipUniqueness = skip ? 1 : 0; }

    CFctMacroDef* GetMacroDef() const { return m_definition; }
    CIhmCtrlGrid& InputsGrid() const { return *m_inputs; }
    CIhmCtrlGrid& OutputsGrid() const { return *m_outputs; }
    CIhmCtrlBitmap& Preview() const { return *m_preview; }
    int PictureChoice() const { return m_pictureChoice; }
    int HelpChoice() const { return m_helpChoice; }

    bool OnCommand(int id) override;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void DoDataExchange(k52::ui::DataExchange& exchange) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void SetupGrid(CIhmCtrlGrid& grid, const std::vector<MacroConfigPinRow>& rows);
    void CommitGridEdits();
    void LoadChoices();
    bool HasProgramGraph() const;
    void RefuseIdentifier(std::uint32_t text);
    void ShowPicturePreview(int side);
    void OnPictureChoice();
    void OnChoosePicture();
    void OnStandardHelp();
    void OnCustomHelp();
    void OnChooseHelp();
    void UpdateHelpControls(int mode);
    void OnNameChanged();
    void OnIdentifierChanged();

    QString m_name;
    QString m_identifierText;  // the identifier lines, CR LF between them
    std::int32_t m_pictureChoice = 0;
    std::int32_t m_allowCancel = 1;
    std::int32_t m_helpChoice = 0;
    std::int32_t m_helpChoiceAtOpening = 0;
    QString m_identifierAtOpening;
    QString m_chosenHelpFile;
    CIhmCtrlGrid* m_inputs = nullptr;
    CIhmCtrlGrid* m_outputs = nullptr;
    CIhmCtrlBitmap* m_preview = nullptr;
    IFctDocument* m_document;
    CFctMacroDef* m_definition = nullptr;
    std::int32_t m_skipUniqueness = 0;

    std::vector<MacroConfigPinRow> m_inputRows;
    std::vector<MacroConfigPinRow> m_outputRows;
    MacroIdentifierKey m_lastKey = MacroIdentifierKey::kNone;
    bool m_resplitting = false;
};
