// The macro choice of a macro wizard: the macros of the wizard's body with
// their pictures; the chosen one's block graphic goes to the receiver.
#pragma once

#include "controls/IhmCtrlList.h"
#include "dialogs/BaseDialog.h"
#include "fct/FctWizard.h"

#include <QStyledItemDelegate>

class CBaseGestObjet;
class CFctMacroDef;
class IFctDocument;

// The list of the choice: column 0 the macro's picture, the others its name.
class CIhmViewGridCtrl : public CIhmCtrlList {
    Q_OBJECT
public:
    explicit CIhmViewGridCtrl(QWidget* parent = nullptr);
    // The block graphic of a row (the row's item data).
    static CBaseObjet* GraphicOf(const QTreeWidgetItem& row);

protected:
    // Its rows draw the macro's picture and name, owner-drawn or not.
    QAbstractItemDelegate* MakeRowDelegate() override;
};

// Draws a row of the choice as the list's owner-drawn rows.
class CIhmViewGridDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The wizard's texts for a macro it offers: MACRO_NAME names the macro,
// "E%02d" its inputs and "S%02d" its outputs and parameter outputs (macro
// pin index + 1), each in the section of the definition's identifier.
void ApplyWizardTexts(const CFctWizardMacro& wizard, CFctMacroDef& definition);

class CIhmWizardMacro : public CIhmDlgHelp {
    Q_OBJECT
public:
    static constexpr int kTemplate = 453;
    static constexpr int kList = 8753;
    static constexpr int kLabel = 8754;

    CIhmWizardMacro(CFctWizardMacro& wizard, CBaseGestObjet& receiver, QWidget* parent = nullptr);
    ~CIhmWizardMacro() override;

    CIhmViewGridCtrl& List() const { return *m_list; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    CFctWizardMacro& m_wizard;
    CBaseGestObjet& m_receiver;
    CFctWizardBody m_body;
    IFctDocument* m_batchDocument = nullptr;
    CIhmViewGridCtrl* m_list = nullptr;
};
