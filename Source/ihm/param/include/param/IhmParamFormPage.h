// The shared shape of the block pages built from controls in a column: each
// control registered under its number, exchanged through the dialog data
// exchange, and a table saying which parameter feeds which field and how.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <utility>

#include "param/IhmPropPage.h"
#include "platform/ui/DataExchange.h"

#include <QBoxLayout>

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QRadioButton;
class CIhmSpinButton;

// Where a field's value lives in the block's record.
enum class ParamPlace { Param, Ps };
// How the value reads and writes.
enum class ParamEncoding {
    Signed16,         // the low 16 bits, sign-extended
    Whole,            // the 32-bit value
    Choice01,         // low byte 0 or 1 selects that choice, other values leave it; stored as its low byte
    InvertedChoice01  // low byte 1 selects choice 0, 0 selects 1; stored 1 for 0, 0 for 1, nothing without choice
};
struct ParamFieldSpec {
    const char* name;
    ParamPlace place;
    ParamEncoding encoding;
    int* field;
};

// A missing name is never written; a missing or -1 parameter output keeps the field.
void LoadParamFields(std::span<const ParamFieldSpec> table, const ParamBlock& params);
void StoreParamFields(std::span<const ParamFieldSpec> table, ParamBlock& params);
inline void LoadParamFields(std::initializer_list<ParamFieldSpec> table, const ParamBlock& params)
{
    LoadParamFields(std::span(table.begin(), table.size()), params);
}
inline void StoreParamFields(std::initializer_list<ParamFieldSpec> table, ParamBlock& params)
{
    StoreParamFields(std::span(table.begin(), table.size()), params);
}

class CIhmParamFormPage : public CIhmParamPropPage {
    Q_OBJECT
public:
    static constexpr std::uint32_t kTextRangeLabel = 38121;   // "(%d...%d)"
    static constexpr std::uint32_t kTextRetention = 36350;    // "Sauvegarde sur coupure secteur"
    static constexpr std::uint32_t kTextRangeMessage = 37657;  // "Tapez un nombre compris entre %d et %d"

    using CIhmParamPropPage::CIhmParamPropPage;

    // A click on a registered button, by its number.
    bool OnCommand(int id) override;

protected:
    // Fields to controls (save false) or back; a failed check throws through
    // the exchange, which the base turns into a refused UpdateData.
    virtual void Exchange(k52::ui::DataExchange& /*exchange*/) {}
    // A registered button was clicked.
    virtual void OnClicked(int /*id*/) {}
    // The archive page exchanges even when the dialog was cancelled.
    virtual bool ExchangesWhenCancelled() const { return false; }

    QBoxLayout& Column();
    // A row at the end of the layout (the page's column by default).
    QHBoxLayout* AddRow(QBoxLayout* layout = nullptr);
    void Register(int id, QWidget* control, QBoxLayout* layout = nullptr);
    QCheckBox* AddCheck(int id, std::uint32_t textId, QBoxLayout* layout = nullptr);
    QLabel* AddLabel(int id, const QString& text, QBoxLayout* layout = nullptr);
    // An integer edit re-read when the user leaves it.
    QLineEdit* AddEdit(int id, QBoxLayout* layout = nullptr);
    // Radios of one group: at most one checked, possibly none.
    void AddRadios(std::initializer_list<std::pair<int, std::uint32_t>> radios, QBoxLayout* layout = nullptr);
    // An edit with its arrows and range label, set up for minimum..maximum.
    void AddSpinEdit(int editId, int spinId, int labelId, int minimum, int maximum, QBoxLayout* layout = nullptr);
    void EnableControls(std::initializer_list<int> ids, bool enabled);
    void ShowControls(std::initializer_list<int> ids, bool shown);
    // "Modification autorisée" (8604) with its text, enabled in edition only.
    void AddLockedCheck(QBoxLayout* layout = nullptr);

private:
    bool DoDataExchange(bool save) final;
    void DoDataExchange(k52::ui::DataExchange& exchange) final { Exchange(exchange); }

    QBoxLayout* m_column = nullptr;
};

// The page's controls by number are what the tests drive; the ids the pages share.
inline constexpr int kIdLockedCheck = 8604;
