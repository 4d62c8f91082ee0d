// The generic page of a plug-in block whose library describes its
// parameters instead of bringing its own page: a list of the described
// parameters and, for the one selected, its editor (radio buttons or a
// drop-down list for a choice, a number with arrows and unit for a value,
// a text for characters). Leaving a parameter writes it into the page's
// copy of the block's parameters, bit field by bit field.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "fct/FctMetierInfos.h"
#include "param/IhmParamFormPage.h"
#include "param/MetierParamFields.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class CIhmSpinButton;

class CIhmDlgParamMetier : public CIhmParamFormPage {
    Q_OBJECT
public:
    static constexpr int kTemplate = 361;
    static constexpr int kPrompt = 1235;
    static constexpr int kParamList = 1234;
    static constexpr int kGroup = 1237;
    static constexpr int kRadios[3] = {1011, 1012, 1013};
    static constexpr int kChoiceList = 1236;
    static constexpr int kTextEdit = 1246;
    static constexpr int kValueEdit = 1250;
    static constexpr int kValueSpin = 1176;
    static constexpr int kUnit = 1249;
    static constexpr std::uint32_t kTextPrompt = 36193;  // "Sélectionner un paramètre :"
    static constexpr int kAccessReadOnly = 2;
    static constexpr int kFamilyReadOnlyEditable = 3;
    static constexpr int kMaxRadios = 3;

    // Reads the library's parameter description (kMetierInfosSize bytes).
    explicit CIhmDlgParamMetier(const std::uint8_t* infos);
    ~CIhmDlgParamMetier() override;

    // The page works on its own copy of the block's parameters.
    void LoadParams(ParamBlock params) override;
    void StoreParams(ParamBlock& params) override;
    // The parameter being edited must pass its checks before OK.
    int CheckParams() override;
    void OnOK() override;
    // A plug-in block's pages get the Cancel command, not the cancelled
    // flag: the parameter being edited is let go, so no later focus change
    // checks or stores it.
    void OnCancel() override;

    // Selection of a list row: the row being left is stored first; when
    // its checks fail that row stays selected.
    void OnSelectParam(int row);
    // Stores the row's editor into the page's parameters; false when the
    // editor's checks fail or the row names no parameter.
    bool StoreCurrent(int row);

    const ParamBlock& Params() const { return *m_params; }
    const FctMetierInfos& Infos() const { return m_infos; }
    int GetSelectedRow() const { return m_selectedRow; }
    MetierEntryKind GetKind() const { return m_kind; }

protected:
    void OnInitDialog() override;
    void Exchange(k52::ui::DataExchange& exchange) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const FctMetierEntry* EntryOfRow(int row) const;
    void FillList();
    void HideEditors();
    void ShowEntry(const FctMetierEntry& entry);
    void ShowChoice(const FctMetierEntry& entry);
    void ShowValue(const FctMetierEntry& entry);
    void ShowCharacters(const FctMetierEntry& entry);
    // The option value chosen in the shown editor; false when none is.
    bool ChosenOption(const FctMetierEntry& entry, std::int32_t& value) const;
    void SelectRowQuietly(int row);

    FctMetierInfos m_infos;
    std::vector<MetierRow> m_rows;
    std::unique_ptr<ParamBlock> m_params;
    bool m_loaded = false;
    int m_value = 0;
    int m_radio = -1;
    QString m_text;
    int m_selectedRow = -1;
    MetierEntryKind m_kind = MetierEntryKind::None;
    int m_maxText = 0;
    int m_minimum = 0;
    int m_maximum = 0;

    QListWidget* m_list = nullptr;
    QGroupBox* m_group = nullptr;
    QComboBox* m_combo = nullptr;
    QLineEdit* m_textEdit = nullptr;
    QLineEdit* m_valueEdit = nullptr;
    CIhmSpinButton* m_spin = nullptr;
    QLabel* m_unit = nullptr;
    std::vector<QRadioButton*> m_radios;
};
