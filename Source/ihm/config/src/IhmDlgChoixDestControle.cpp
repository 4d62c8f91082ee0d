/*
 * Lets recipients be picked from a source directory on the left into an ordered list of chosen
 * ones on the right. The caller sets the public fields, such as source, the texts and
 * maxRecipients, before OnInitDialog reads them. Add, Detach, Up and Down change m_chosen, then
 * RefillRight rebuilds the right list and the button states. The chosen entries are copies, so the
 * source directory is not altered.
 */
#include "config/IhmDlgChoixDestControle.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>

#include "app/BaseRessources.h"
#include "controls/IhmCtrlAnnuaire.h"
#include "platform/MessageBox.h"
#include "platform/ui/DataExchange.h"

namespace {
constexpr int kListWidth = 371;
constexpr std::uint32_t kTextDetach = 41430;   // "<- Détacher"
constexpr std::uint32_t kTextCaption = 41440;  // "Commandes de contrôle"
constexpr std::uint32_t kTextCancel = 36016;
constexpr std::uint32_t kTextTooMany = 41926;  // "%d destinataires maximum sont autorisés"
}  // namespace

CIhmDlgChoixDestControle::CIhmDlgChoixDestControle(QWidget* parent) : CIhmDlgHelp(kTemplate, parent)
{
    auto* layout = new QGridLayout(this);
    const auto label = [this, layout](int id, int row, int column, int span) {
        auto* text = new QLabel(this);
        text->setWordWrap(true);
        layout->addWidget(text, row, column, 1, span);
        SetControl(id, text);
    };
    label(kInstruction, 0, 0, 3);
    label(kLeftTitle, 1, 0, 1);
    label(kRightTitle, 1, 2, 1);
    m_left = new CIhmCtrlAnnuaire(this);
    m_right = new CIhmCtrlAnnuaire(this);
    m_right->SetDirectory(&m_chosen);
    layout->addWidget(m_left, 2, 0, 4, 1);
    layout->addWidget(m_right, 2, 2, 4, 1);
    SetControl(kLeftList, m_left);
    SetControl(kRightList, m_right);
    // The four buttons take rows 2 to 5 of the middle column, beside the lists that span the same
    // rows.
    int row = 2;
    for (int id : {kAdd, kDetach, kUp, kDown}) {
        auto* button = new QPushButton(this);
        layout->addWidget(button, row++, 1);
        SetControl(id, button);
    }
    // The text is set as a Qt property because GetDlgItem is used here without a cast to a button
    // type.
    GetDlgItem(kUp)->setProperty("text", QStringLiteral("+"));
    GetDlgItem(kDown)->setProperty("text", QStringLiteral("-"));
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(this);
    layout->addWidget(ok, 6, 1);
    layout->addWidget(cancel, 6, 2);
    SetControl(k52::ui::kIdOk, ok);
    SetControl(k52::ui::kIdCancel, cancel);
    for (CIhmCtrlAnnuaire* list : {m_left, m_right}) {
        connect(list, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
        connect(list, &QTreeWidget::itemClicked, this, [this] { UpdateButtons(); });
    }
    // A double click on the left works like Add, provided that a recipient is selected.
    connect(m_left, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (m_left->SelectedPosition() >= 0)
            OnAdd();
    });
}

CIhmDlgChoixDestControle::~CIhmDlgChoixDestControle() = default;

bool CIhmDlgChoixDestControle::OnInitDialog()
{
    k52::ui::SetControlText(*this, kDetach, LoadShellString(kTextDetach));
    setWindowTitle(LoadShellString(kTextCaption));
    k52::ui::SetControlText(*this, k52::ui::kIdCancel, LoadShellString(kTextCancel));
    k52::ui::SetControlText(*this, kInstruction, instruction);
    k52::ui::SetControlText(*this, kLeftTitle, leftTitle);
    k52::ui::SetControlText(*this, kRightTitle, rightTitle);
    k52::ui::SetControlText(*this, kAdd, addText);
    // Set here and not in the constructor, since the caller assigns source after construction.
    m_left->SetDirectory(source);
    for (CIhmCtrlAnnuaire* list : {m_left, m_right}) {
        list->InitColumns(kListWidth, 1);
        list->FillList();
        list->header()->setSectionsClickable(false);
    }
    // Sorting changes the rows of the left list but not the directory, so OnAdd works with
    // SelectedPosition and not with a row number.
    m_left->sortItems(sortColumn, sortAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
    GetDlgItem(kUp)->setVisible(showMoveButtons != 0);
    GetDlgItem(kDown)->setVisible(showMoveButtons != 0);
    UpdateButtons();
    return CIhmDlgHelp::OnInitDialog();
}

bool CIhmDlgChoixDestControle::OnCommand(int id)
{
    switch (id) {
    case kAdd:
        OnAdd();
        return true;
    case kDetach:
        OnDetach();
        return true;
    case kUp:
        OnUp();
        return true;
    case kDown:
        OnDown();
        return true;
    default:
        return CIhmDlgHelp::OnCommand(id);
    }
}

// Returns the chosen copy behind the right selection, or null when nothing is selected.
CBaseDestinataire* CIhmDlgChoixDestControle::SelectedRight() const
{
    const int position = m_right->SelectedPosition();
    return position >= 0 ? m_chosen.GetAt(position) : nullptr;
}

void CIhmDlgChoixDestControle::UpdateButtons()
{
    const bool rightSelected = SelectedRight() != nullptr;
    GetDlgItem(kDetach)->setEnabled(rightSelected);
    // Moving needs at least two entries. The first and the last keep both buttons; OnUp and OnDown
    // then simply move nothing.
    GetDlgItem(kUp)->setEnabled(rightSelected && m_chosen.GetCount() > 1);
    GetDlgItem(kDown)->setEnabled(rightSelected && m_chosen.GetCount() > 1);
    GetDlgItem(kAdd)->setEnabled(m_left->SelectedPosition() >= 0);
}

// Rebuilds the right list from m_chosen and selects the row of the given entry. The entry is found
// by its address, so a moved recipient keeps its selection at the new place; null asks for no
// selection.
void CIhmDlgChoixDestControle::RefillRight(const CBaseObjet* select)
{
    m_right->FillList();
    for (int row = 0; select && row < m_right->topLevelItemCount(); ++row)
        if (m_chosen.GetAt(m_right->PositionOfRow(row)) == select)
            m_right->setCurrentItem(m_right->topLevelItem(row));
    UpdateButtons();
}

// Adds a copy of the left selection, or shows a message once maxRecipients is reached. The limit
// is tested first, so at the limit the message appears even for a recipient already chosen.
void CIhmDlgChoixDestControle::OnAdd()
{
    if (m_chosen.GetCount() >= maxRecipients) {
        k52::platform::AppMessageBox(LoadShellString(kTextTooMany).replace(QStringLiteral("%d"), QString::number(maxRecipients)),
                                     k52::platform::kMbOk);
        return;
    }
    const int position = m_left->SelectedPosition();
    const CBaseDestinataire* picked = source && position >= 0 ? source->GetAt(position) : nullptr;
    // Names identify recipients here: one whose name is already in the chosen list is silently not
    // added again.
    if (picked && !m_chosen.FindByName(picked->GetName())) {
        auto* copy = new CBaseDestinataire;
        copy->CopyFrom(*picked);
        m_chosen.Add(copy);
    }
    RefillRight();
}

// Frees the copy that OnAdd made; the recipient in the source directory remains.
void CIhmDlgChoixDestControle::OnDetach()
{
    if (CBaseDestinataire* recipient = SelectedRight()) {
        m_chosen.Remove(recipient);
        delete recipient;
    }
    RefillRight();
}

// Puts the recipient before its predecessor: with A, B, C and C selected, the order becomes A, C,
// B. The first one has no predecessor and stays.
void CIhmDlgChoixDestControle::OnUp()
{
    const int position = m_right->SelectedPosition();
    CBaseDestinataire* recipient = SelectedRight();
    if (recipient && position > 0)
        m_chosen.MoveBefore(recipient, m_chosen.GetAt(position - 1));
    RefillRight(recipient);
}

// Moves down by putting the next recipient before the selected one: with A, B, C and A selected, B
// goes before A and gives B, A, C. Without a next one nothing moves.
void CIhmDlgChoixDestControle::OnDown()
{
    const int position = m_right->SelectedPosition();
    CBaseDestinataire* recipient = SelectedRight();
    CBaseDestinataire* below = position >= 0 ? m_chosen.GetAt(position + 1) : nullptr;
    if (recipient && below)
        m_chosen.MoveBefore(below, recipient);
    RefillRight(recipient);
}
