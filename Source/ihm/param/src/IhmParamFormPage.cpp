/*
 * Gives form pages a table-driven way to move parameters between a ParamBlock and integer fields,
 * and helpers that build their controls in code. A page describes its fields as ParamFieldSpec
 * entries, which LoadParamFields and StoreParamFields walk in opposite directions. The Add helpers
 * create a control, place it in a row or in the page's column, and enter it under its id through
 * Register. From then on the control takes part in UpdateData, and commands reach the page through
 * OnCommand and OnClicked.
 */
#include "param/IhmParamFormPage.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/BaseRessources.h"
#include "controls/IhmSpinButton.h"

namespace {

// Returns false when there is nothing to load. A Ps entry holding -1 counts as unset, while an
// ordinary parameter passes -1 on as a value.
bool ReadEntry(const ParamFieldSpec& spec, const ParamBlock& params, std::int32_t& value)
{
    if (spec.place == ParamPlace::Ps) {
        const int index = FindOutputParam(spec.name, params);
        if (index < 0)
            return false;
        value = params.Entries[kParamBlockPsBase + index].Val;
        return value != -1;
    }
    const int index = FindParam(spec.name, params);
    if (index < 0)
        return false;
    value = params.Entries[index].Val;
    return true;
}

}  // namespace

void LoadParamFields(std::span<const ParamFieldSpec> table, const ParamBlock& params)
{
    for (const ParamFieldSpec& spec : table) {
        std::int32_t value = 0;
        // A skipped entry leaves the field untouched, so whatever default the page gave it
        // survives.
        if (!ReadEntry(spec, params, value))
            continue;
        // The two choice encodings look at the low byte alone: a stored 0x0101 reads as 1, or as 0
        // when inverted. Any other low byte leaves the field as it is.
        const int lowByte = value & 0xFF;
        switch (spec.encoding) {
        case ParamEncoding::Signed16:
            *spec.field = static_cast<std::int16_t>(value);
            break;
        case ParamEncoding::Whole:
            *spec.field = value;
            break;
        case ParamEncoding::Choice01:
            if (lowByte == 0 || lowByte == 1)
                *spec.field = lowByte;
            break;
        case ParamEncoding::InvertedChoice01:
            if (lowByte == 0 || lowByte == 1)
                *spec.field = 1 - lowByte;
            break;
        }
    }
}

void StoreParamFields(std::span<const ParamFieldSpec> table, ParamBlock& params)
{
    for (const ParamFieldSpec& spec : table) {
        const int field = *spec.field;
        std::int32_t value = 0;
        switch (spec.encoding) {
        case ParamEncoding::Signed16:
            // Keeps the low 16 bits with their sign, so 40000 would be stored as -25536. Range
            // checks belong in the page's exchange.
            value = static_cast<std::int16_t>(field);
            break;
        case ParamEncoding::Whole:
            value = field;
            break;
        case ParamEncoding::Choice01:
            // A field of -1, meaning no choice, is stored as 255, which LoadParamFields then
            // ignores.
            value = field & 0xFF;
            break;
        case ParamEncoding::InvertedChoice01:
            // Without a definite choice there is nothing to invert. The continue moves to the next
            // field, so the stored entry keeps its old value.
            if (field != 0 && field != 1)
                continue;
            value = 1 - field;
            break;
        }
        if (spec.place == ParamPlace::Ps)
            SetOutputParamValue(spec.name, value, params);
        else
            SetParamValue(spec.name, value, params);
    }
}

bool CIhmParamFormPage::DoDataExchange(bool save)
{
    // A cancelled page reports success without reading its controls, so unfinished input neither
    // reaches the fields nor raises a range message. A page can opt out through
    // ExchangesWhenCancelled.
    if (save && m_cancelled && !ExchangesWhenCancelled())
        return true;
    return k52::ui::ControlRegistry::UpdateData(save);
}

bool CIhmParamFormPage::OnCommand(int id)
{
    OnClicked(id);
    return true;
}

QBoxLayout& CIhmParamFormPage::Column()
{
    // Created on first use, so a page that adds no control through these helpers stays free to
    // install its own layout.
    if (!m_column)
        m_column = new QVBoxLayout(this);
    return *m_column;
}

QHBoxLayout* CIhmParamFormPage::AddRow(QBoxLayout* layout)
{
    auto* row = new QHBoxLayout;
    (layout ? *layout : Column()).addLayout(row);
    return row;
}

void CIhmParamFormPage::Register(int id, QWidget* control, QBoxLayout* layout)
{
    // The id is entered in the page's own table and in the registry's, because UpdateData runs
    // through the registry.
    SetControl(id, control);
    k52::ui::ControlRegistry::SetControl(id, control);
    (layout ? *layout : Column()).addWidget(control);
}

QCheckBox* CIhmParamFormPage::AddCheck(int id, std::uint32_t textId, QBoxLayout* layout)
{
    auto* box = new QCheckBox(LoadShellString(textId), this);
    Register(id, box, layout);
    return box;
}

QLabel* CIhmParamFormPage::AddLabel(int id, const QString& text, QBoxLayout* layout)
{
    auto* label = new QLabel(text, this);
    Register(id, label, layout);
    return label;
}

QLineEdit* CIhmParamFormPage::AddEdit(int id, QBoxLayout* layout)
{
    auto* edit = new QLineEdit(this);
    Register(id, edit, layout);
    // Leaving the field or pressing Enter saves the whole page, not this edit alone, so the checks
    // of the other fields run too.
    connect(edit, &QLineEdit::editingFinished, this, [this] { UpdateData(true); });
    return edit;
}

void CIhmParamFormPage::AddRadios(std::initializer_list<std::pair<int, std::uint32_t>> radios, QBoxLayout* layout)
{
    // A group of its own among the page's other radio buttons, which share
    // its parent: one Tab stop, the arrow keys moving the choice. The data
    // exchange may still show no choice at all.
    auto* group = new QButtonGroup(this);
    for (const auto& [id, textId] : radios) {
        auto* radio = new QRadioButton(LoadShellString(textId), this);
        Register(id, radio, layout);
        group->addButton(radio);
    }
}

void CIhmParamFormPage::AddSpinEdit(int editId, int spinId, int labelId, int minimum, int maximum, QBoxLayout* layout)
{
    QHBoxLayout* row = new QHBoxLayout;
    (layout ? *layout : Column()).addLayout(row);
    AddEdit(editId, row);
    Register(spinId, new CIhmSpinButton(this), row);
    if (labelId != 0)
        AddLabel(labelId, QString(), row);
    // SetupSpinButton receives ids only, so the edit, the spin button and the optional range label
    // must be registered before it. A labelId of 0 means no label.
    SetupSpinButton(this, spinId, editId, labelId, minimum, maximum, 0);
}

void CIhmParamFormPage::EnableControls(std::initializer_list<int> ids, bool enabled)
{
    // An id without a control is passed over, so callers may list optional controls, or call this
    // before the page is built.
    for (const int id : ids)
        if (QWidget* control = GetDlgItem(id))
            control->setEnabled(enabled);
}

void CIhmParamFormPage::ShowControls(std::initializer_list<int> ids, bool shown)
{
    for (const int id : ids)
        if (QWidget* control = GetDlgItem(id))
            control->setVisible(shown);
}

void CIhmParamFormPage::AddLockedCheck(QBoxLayout* layout)
{
    Register(kIdLockedCheck, new QCheckBox(this), layout);
    // Must follow Register, since only the id is handed over.
    SetUpLockedCheck(kIdLockedCheck);
}
