/*
 * Lets the user pick one macro of a wizard and hands its graphic to a receiver. On opening, the
 * dialog loads the wizard's macros into m_body, gives their definitions and pins the wizard's
 * texts, and adds one row per graphic with the graphic's address stored in it. The row painter and
 * OnOK both get back to the macro through that address, so the rows must not outlive the graphics
 * held by m_body. OK moves the chosen graphic from m_body to the receiver, and the destructor
 * disposes of the rest.
 */
#include "dialogs/IhmWizardMacro.h"

#include "app/BaseRessources.h"
#include "base/BaseGestObjet.h"
#include "fct/FctLien.h"
#include "fct/FctMacro.h"
#include "fct/FctMacroDef.h"
#include "fct/FctServices.h"
#include "platform/gfx/QtPicture.h"
#include "platform/ui/DataExchange.h"

#include <QFontDatabase>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr std::uint32_t kTextChoose = 41662;  // "Choisissez la macro à utiliser"
constexpr std::uint32_t kTextIcon = 41663;    // "Icone"
constexpr std::uint32_t kTextName = 41664;    // "Nom"
constexpr int kIconColumnWidth = 55;
constexpr int kNameColumnWidth = 250;
constexpr int kTextIndent = 4;

// Gives null when the graphic's block is absent or not a macro, so callers test the result before
// they use it.
CFctMacro* MacroOf(CBaseObjet* graphic) { return dynamic_cast<CFctMacro*>(BlockOfGraphic(graphic)); }
}  // namespace

CIhmViewGridCtrl::CIhmViewGridCtrl(QWidget* parent) : CIhmCtrlList(parent)
{
    setItemDelegate(MakeRowDelegate());
}

QAbstractItemDelegate* CIhmViewGridCtrl::MakeRowDelegate()
{
    return new CIhmViewGridDelegate(this);
}

CBaseObjet* CIhmViewGridCtrl::GraphicOf(const QTreeWidgetItem& row)
{
    // The address is stored as an integer. A row without that data yields 0 and so a null pointer,
    // which OnOK treats as no choice.
    return reinterpret_cast<CBaseObjet*>(row.data(0, Qt::UserRole).value<quintptr>());
}

void CIhmViewGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Only column 0 carries the address, so a name cell has to ask its sibling for the macro it
    // belongs to.
    auto* graphic = reinterpret_cast<CBaseObjet*>(index.siblingAtColumn(0).data(Qt::UserRole).value<quintptr>());
    CFctMacro* macro = MacroOf(graphic);
    painter->save();
    if (index.column() == 0) {
        const k52::platform::PictureHandle picture = macro ? macro->GetPicture(macro->GetPictureIndex())
                                                           : k52::platform::PictureHandle();
        // The image is scaled to the cell. A graphic without a macro, or a macro without an image,
        // leaves the icon cell unpainted.
        if (const QImage* image = k52::platform::GetQtImage(picture))
            painter->drawImage(option.rect, *image);
    } else {
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette& palette = option.palette;
        QRect cell = option.rect;
        // An unselected cell leaves a strip of one pixel unfilled at its left and bottom edges; a
        // selected one is filled whole.
        if (!selected)
            cell.adjust(1, 0, 0, -1);
        painter->fillRect(cell, selected ? palette.highlight() : palette.base());
        painter->setPen(selected ? palette.highlightedText().color() : palette.text().color());
        painter->setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
        const QString name = macro ? macro->GetName() : QString();
        // The indent counts from option.rect and not from the adjusted cell, so the name does not
        // shift when the selection changes.
        painter->drawText(option.rect.adjusted(kTextIndent, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, name);
    }
    painter->restore();
}

void ApplyWizardTexts(const CFctWizardMacro& wizard, CFctMacroDef& definition)
{
    // The wizard's texts are looked up by the definition's identifier, not by the name that is
    // replaced just below.
    const QString section = definition.GetIdentifier();
    QString text;
    if (wizard.GetMacroName(section, text))
        definition.SetMacroName(text);
    for (CFctLienExterne* pin : definition.Pins()) {
        // m_macroPin counts from 0 and the wizard's texts from 1, so pin 0 asks for name number 1.
        // Pins of the PS group are looked up among the outputs, and pins of any other group keep
        // their label.
        const int number = pin->m_macroPin + 1;
        const bool found = pin->m_pinGroup == kPinGroupInput ? wizard.GetInputName(section, number, text)
                           : pin->m_pinGroup == kPinGroupOutput || pin->m_pinGroup == kPinGroupPs
                               ? wizard.GetOutputName(section, number, text)
                               : false;
        // The buffer is shared by all lookups and may still hold an earlier text, so it is copied
        // only after a successful one.
        if (found)
            pin->m_label = text;
    }
}

CIhmWizardMacro::CIhmWizardMacro(CFctWizardMacro& wizard, CBaseGestObjet& receiver, QWidget* parent)
    : CIhmDlgHelp(kTemplate, parent), m_wizard(wizard), m_receiver(receiver)
{
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(this);
    m_list = new CIhmViewGridCtrl(this);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    auto* cancel = new QPushButton(this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addWidget(label);
    layout->addWidget(m_list);
    layout->addLayout(buttons);
    SetControl(kLabel, label);
    SetControl(kList, m_list);
    SetControl(k52::ui::kIdOk, ok);
    SetControl(k52::ui::kIdCancel, cancel);
    resize(360, 320);
}

CIhmWizardMacro::~CIhmWizardMacro()
{
    // The macros not chosen go with the dialog: block, graphic, definition.
    m_list->clear();
    // Must follow the clearing of the rows: they hold bare addresses of these graphics, and a
    // repaint would follow them.
    m_body.Dispose();
    if (m_batchDocument)
        m_batchDocument->SetBatchUpdating(false);
}

bool CIhmWizardMacro::OnInitDialog()
{
    CIhmDlgHelp::OnInitDialog();
    QString title;
    m_wizard.GetTitle(title);
    setWindowTitle(title);
    k52::ui::SetControlText(*this, kLabel, LoadShellString(kTextChoose));
    k52::ui::SetControlText(*this, k52::ui::kIdCancel, LoadShellString(36016));
    // The document is remembered so that the destructor ends the batch on the one where it was
    // begun, even if another has become active meanwhile.
    m_batchDocument = GetActiveProjetDoc();
    if (m_batchDocument)
        m_batchDocument->SetBatchUpdating(true);

    m_body.Take(m_wizard.LoadMacroData());
    if (m_body.Graphics().empty()) {
        GetDlgItem(k52::ui::kIdOk)->setEnabled(false);
        return false;
    }
    // Runs before the rows are built, so that GetName is read below with the wizard's names
    // already applied.
    for (CBaseObjet* graphic : m_body.Graphics()) {
        if (CFctMacro* macro = MacroOf(graphic); macro && macro->GetMacroDef())
            ApplyWizardTexts(m_wizard, *macro->GetMacroDef());
    }
    m_list->InitOwnerDraw(3, 1);
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({LoadShellString(kTextIcon), LoadShellString(kTextName)});
    m_list->setColumnWidth(0, kIconColumnWidth);
    m_list->setColumnWidth(1, kNameColumnWidth);
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    for (CBaseObjet* graphic : m_body.Graphics()) {
        CFctMacro* macro = MacroOf(graphic);
        const QString name = macro ? macro->GetName() : QString();
        // The delegate draws neither of these texts, as it asks the macro again; they are what the
        // item model reports for the row.
        auto* row = new QTreeWidgetItem(m_list, {name, name});
        row->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(graphic)));
    }
    // The first macro stands chosen: OK places it without a click on its row
    // first (with no row chosen OK places nothing).
    m_list->setCurrentItem(m_list->topLevelItem(0));
    return true;
}

void CIhmWizardMacro::OnOK()
{
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    CBaseObjet* graphic = selected.isEmpty() ? nullptr : CIhmViewGridCtrl::GraphicOf(*selected.front());
    if (!graphic) {
        OnCancel();
        return;
    }
    // Release takes the graphic out of m_body before the dialog ends; otherwise the destructor
    // would dispose of an object the receiver now holds.
    m_receiver.Add(m_body.Release(graphic));
    EndDialog(k52::ui::kIdOk);
}
