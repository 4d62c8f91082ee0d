// The six header and footer cells of a document (mode 1) or the
// application's defaults (mode 2): text with fields inserted by buttons, or
// one picture per cell.
#pragma once

#include <QIcon>

#include <array>
#include <cstdint>
#include <functional>

#include "dialogs/BaseDialog.h"
#include "doc/PrintTemplates.h"

class QPlainTextEdit;

class CIhmDlgPrintEnTete : public CBaseDialog {
    Q_OBJECT
public:
    static constexpr int kTemplate = 292;
    static constexpr int kModeDocument = 1, kModeDefaults = 2;
    static constexpr int kFirstCell = 1097;  // to 1102
    static constexpr int kKindText = 1011, kKindLogo = 1012;
    static constexpr int kChoosePicture = 1106, kRemovePicture = 1107, kRestore = 3;
    static constexpr int kNewLineHint = 1124;
    static constexpr int kMaxTooltip = 80;
    // The field buttons: control, icon, field, tooltip.
    struct FieldButton {
        int id;
        std::uint32_t icon;
        std::uint32_t field;
        std::uint32_t tooltip;
    };
    static const std::array<FieldButton, 9> kFieldButtons;

    CIhmDlgPrintEnTete(int mode, QWidget* parent = nullptr);

    // The cells in display form: given before the run, read after OK.
    PrintCells m_cells;
    // What restore shows, in token form: mode 2 the factory defaults, mode 1
    // the application's defaults.
    void SetRestoreSource(std::function<PrintCells()> source) { m_restoreSource = std::move(source); }
    void SetIconSource(std::function<QIcon(std::uint32_t)> icons) { m_icons = std::move(icons); }

    int CurrentCell() const { return m_current; }
    int Kind() const { return m_kind; }
    // The tooltip of a control, at most 80 characters; empty for others.
    QString TooltipOf(int id) const;

    bool OnCommand(int id) override;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPlainTextEdit* Cell(int index) const;
    void MakeCurrent(int index);
    void EnableForKind(int kind);
    void InsertField(std::uint32_t field);
    void OnKindText();
    void OnKindLogo();
    void ChoosePicture();
    void Restore();
    static bool HoldsPicture(const QString& displayText);

    int m_mode;
    int m_kind = -1;
    int m_current = -1;
    std::function<PrintCells()> m_restoreSource;
    std::function<QIcon(std::uint32_t)> m_icons;
};

class CIhmPrintInfo;
class IBaseAppState;

// The document's cells through the dialog in mode 1: shown in the current
// language's names, stored back as tokens on OK. True on OK.
bool EditDocumentHeaderFooter(CIhmPrintInfo& info, QWidget* parent, const PrintCells& applicationDefaults);
// The application's defaults through the dialog in mode 2.
bool EditDefaultHeaderFooter(IBaseAppState& state, QWidget* parent, const PrintCells& factoryDefaults);
