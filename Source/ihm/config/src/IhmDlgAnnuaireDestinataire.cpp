/*
 * Lets recipients be created, modified and deleted in a dialog that works on copies of a directory
 * and of a program image. RunRecipientDirectory fills those copies, runs the dialog and, on OK,
 * carries the result back to the application directory and the document. Deleting a recipient
 * renumbers those after it, so the dialog records each index move in m_shifts. The same moves are
 * then replayed, in the same order, on the real image.
 */
#include "config/IhmDlgAnnuaireDestinataire.h"

#include <algorithm>

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>

#include "app/BaseRessources.h"
#include "config/IhmDlgDestinataire.h"
#include "controls/IhmCtrlAnnuaire.h"
#include "dev/DevVexa.h"
#include "doc/IhmProjetDoc.h"
#include "platform/MessageBox.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/ModalRun.h"

namespace {
constexpr int kExplanation = 2168;
constexpr int kListTitle = 2173;
constexpr int kListWidth = 593;

constexpr std::uint32_t kTextCreate = 41417;
constexpr std::uint32_t kTextModify = 41422;
constexpr std::uint32_t kTextDelete = 38080;
constexpr std::uint32_t kTextOk = 36060;
constexpr std::uint32_t kTextCancel = 36016;
constexpr std::uint32_t kTextCaption = 41915;
constexpr std::uint32_t kTextExplanation = 41415;
constexpr std::uint32_t kTextListTitle = 41416;
constexpr std::uint32_t kTextFull = 41966;
constexpr std::uint32_t kTextUsed = 41964;
constexpr std::uint32_t kTextContinue = 37526;
// The undo step's name, as for the document's other parameter changes.
constexpr std::uint32_t kUndoRecipients = 39021;
}  // namespace

CIhmDlgAnnuaireDestinataire::CIhmDlgAnnuaireDestinataire(QWidget* parent) : CIhmDlgHelp(kTemplate, parent)
{
    m_helpId = kHelpContext;
    auto* layout = new QGridLayout(this);
    auto* explanation = new QLabel(this);
    explanation->setWordWrap(true);
    auto* title = new QLabel(this);
    m_list = new CIhmCtrlAnnuaire(this);
    // The list reads the directory through this pointer, so Refill must follow a change to
    // m_directory.
    m_list->SetDirectory(&m_directory);
    layout->addWidget(explanation, 0, 0, 1, 5);
    layout->addWidget(title, 1, 0, 1, 5);
    layout->addWidget(m_list, 2, 0, 1, 5);
    SetControl(kExplanation, explanation);
    SetControl(kListTitle, title);
    SetControl(kList, m_list);
    int column = 0;
    // Five buttons fill columns 0 to 4 of the bottom row, matching the span of 5 above. Their
    // texts are set in OnInitDialog.
    for (int id : {kCreate, kModify, kDelete, k52::ui::kIdOk, k52::ui::kIdCancel}) {
        auto* button = new QPushButton(this);
        layout->addWidget(button, 3, column++);
        SetControl(id, button);
    }
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
    connect(m_list, &QTreeWidget::itemClicked, this, [this] { UpdateButtons(); });
    // A double click modifies the selected recipient, or starts a new one when none is selected.
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { Selected() ? OnModify() : OnCreate(); });
}

CIhmDlgAnnuaireDestinataire::~CIhmDlgAnnuaireDestinataire() = default;

bool CIhmDlgAnnuaireDestinataire::OnInitDialog()
{
    k52::ui::SetControlText(*this, kCreate, LoadShellString(kTextCreate));
    k52::ui::SetControlText(*this, kModify, LoadShellString(kTextModify));
    k52::ui::SetControlText(*this, kDelete, LoadShellString(kTextDelete));
    k52::ui::SetControlText(*this, k52::ui::kIdOk, LoadShellString(kTextOk));
    k52::ui::SetControlText(*this, k52::ui::kIdCancel, LoadShellString(kTextCancel));
    setWindowTitle(LoadShellString(kTextCaption));
    QString explanation = LoadShellString(kTextExplanation);
    // Strips leading line breaks so that the label does not open with empty lines.
    while (explanation.startsWith(u'\n') || explanation.startsWith(u'\r'))
        explanation.remove(0, 1);
    k52::ui::SetControlText(*this, kExplanation, explanation);
    k52::ui::SetControlText(*this, kListTitle, LoadShellString(kTextListTitle));
    m_list->InitColumns(kListWidth, 1);
    m_list->header()->setSectionsClickable(false);
    Refill();
    return CIhmDlgHelp::OnInitDialog();
}

bool CIhmDlgAnnuaireDestinataire::OnCommand(int id)
{
    switch (id) {
    case kCreate:
        OnCreate();
        return true;
    case kModify:
        OnModify();
        return true;
    case kDelete:
        OnDelete();
        return true;
    default:
        return CIhmDlgHelp::OnCommand(id);
    }
}

// A negative position means that nothing is selected, and gives null.
CBaseDestinataire* CIhmDlgAnnuaireDestinataire::Selected() const
{
    const int position = m_list->SelectedPosition();
    return position >= 0 ? m_directory.GetAt(position) : nullptr;
}

void CIhmDlgAnnuaireDestinataire::Refill()
{
    m_list->FillList();
    UpdateButtons();
}

void CIhmDlgAnnuaireDestinataire::UpdateButtons()
{
    const bool selected = Selected() != nullptr;
    GetDlgItem(kModify)->setEnabled(selected);
    GetDlgItem(kDelete)->setEnabled(selected);
}

// Refuses at kMaxRecipients. Otherwise the new recipient stays owned by the unique_ptr until the
// dialog has been accepted and has stored it; in the other cases it is freed on return.
void CIhmDlgAnnuaireDestinataire::OnCreate()
{
    if (m_directory.GetCount() >= kMaxRecipients) {
        k52::platform::AppMessageBox(LoadShellString(kTextFull), k52::platform::kMbOk);
        return;
    }
    auto recipient = std::make_unique<CBaseDestinataire>();
    CIhmDlgDestinataire dialog(this);
    // The administrator status is offered only while fewer than kMaxAdministrators hold it.
    dialog.SetOfferAdministrator(m_directory.CountByStatus(CBaseDestinataire::kAdministrator) < kMaxAdministrators);
    dialog.SetDirectory(&m_directory);
    dialog.phoneAllowed = phoneAllowed;
    dialog.recipient = recipient.get();
    const int index = m_directory.NextFreeIndex();
    // A negative index means that none is free, and then nothing is added.
    if (dialog.DoModal() == k52::ui::kIdOk && dialog.IsStored() && index >= 0) {
        recipient->SetIndex(static_cast<std::uint8_t>(index));
        m_directory.Add(recipient.release());
    }
    Refill();
}

// Warns and asks when the program uses the recipient, where OnDelete refuses outright.
void CIhmDlgAnnuaireDestinataire::OnModify()
{
    CBaseDestinataire* recipient = Selected();
    if (!recipient)
        return;
    if (m_image.IsRecipientUsed(recipient->GetIndex())) {
        const QString question = LoadShellString(kTextUsed) + u' ' + LoadShellString(kTextContinue);
        if (k52::platform::AppMessageBox(question, k52::platform::kMbYesNo) != k52::ui::kIdYes)
            return;
    }
    // The dialog edits a copy, so cancelling leaves the directory's recipient untouched.
    CBaseDestinataire copy;
    copy.CopyFrom(*recipient);
    CIhmDlgDestinataire dialog(this);
    // A recipient who already is an administrator must be able to stay one even when the limit is
    // reached.
    dialog.SetOfferAdministrator(m_directory.CountByStatus(CBaseDestinataire::kAdministrator) < kMaxAdministrators ||
                                 recipient->GetStatus() == CBaseDestinataire::kAdministrator);
    dialog.SetDirectory(&m_directory);
    dialog.phoneAllowed = phoneAllowed;
    dialog.recipient = &copy;
    if (dialog.DoModal() == k52::ui::kIdOk && dialog.IsStored())
        recipient->CopyFrom(copy);
    Refill();
}

void CIhmDlgAnnuaireDestinataire::OnDelete()
{
    CBaseDestinataire* recipient = Selected();
    if (!recipient)
        return;
    // Kept aside because the recipient is freed before the renumbering needs its index.
    const std::uint8_t deleted = recipient->GetIndex();
    if (m_image.IsRecipientUsed(deleted)) {
        k52::platform::AppMessageBox(LoadShellString(kTextUsed), k52::platform::kMbOk);
        return;
    }
    m_directory.Remove(recipient);
    delete recipient;
    // Every following recipient moves down one index, in increasing order,
    // and the program's references with it: the directory and the image
    // keep naming the same people, and a later Create takes a free index.
    std::vector<CBaseDestinataire*> following;
    for (int position = 0; position < m_directory.GetCount(); ++position) {
        CBaseDestinataire* other = m_directory.GetAt(position);
        if (other && other->GetIndex() > deleted)
            following.push_back(other);
    }
    std::sort(following.begin(), following.end(),
              [](const CBaseDestinataire* a, const CBaseDestinataire* b) { return a->GetIndex() < b->GetIndex(); });
    // The order matters: after deleting 2, moving 3 to 2 first leaves 3 free for 4. The other way
    // round, references to 4 would become 3 and then move on to 2 with those of 3.
    for (CBaseDestinataire* other : following) {
        const std::uint8_t index = other->GetIndex();
        m_image.ShiftRecipientIndex(index, -1);
        m_shifts.emplace_back(index, -1);
        other->SetIndex(static_cast<std::uint8_t>(index - 1));
    }
    Refill();
}

// Runs the dialog and returns its result. Without a document or an image, only the directory is
// edited. With an image, its recipients are first merged into appDirectory by
// RecipientsToDirectory, and a later Cancel does not take that back.
int RunRecipientDirectory(CBaseAnnuaireDestinataire& appDirectory, CIhmProjetDoc* document, QWidget* parent)
{
    CProgCarteFille* image = document ? document->GetCarteFille() : nullptr;
    if (image)
        image->RecipientsToDirectory(appDirectory);

    CIhmDlgAnnuaireDestinataire dialog(parent);
    // From here on the dialog has its own directory, and image too if there is one, so leaving
    // with anything but OK needs no undoing.
    appDirectory.CopyTo(dialog.Directory());
    if (image) {
        dialog.Image().Copy(*image, true);
        const CDevVexa* controller = document->GetController();
        dialog.phoneAllowed = controller && controller->IsGprsVariant() ? 1 : 0;
    }
    const int result = dialog.DoModal();
    if (result != k52::ui::kIdOk)
        return result;

    dialog.Directory().CopyTo(appDirectory);
    if (!image)
        return result;
    // The sender as the deletions renumbered it.
    std::uint8_t senderIndex = image->GetSmtpRecipient();
    // Replayed in recorded order, each move seeing the result of the one before. A sender of 4
    // with the moves 3 to 2 and 4 to 3 ends at 3.
    for (const auto& [index, delta] : dialog.Shifts())
        if (senderIndex == index)
            senderIndex = static_cast<std::uint8_t>(index + delta);
    const CBaseDestinataire* sender = appDirectory.FindByIndex(senderIndex);
    // A sender that is set but no longer found, or that fails its check, must be cleared. No
    // sender at all needs nothing.
    const bool clearSender = senderIndex != kCarteFilleNone && (!sender || sender->Check(false) != 0);
    // With no move, no sender to clear and equal recipients, the document is left alone and gets
    // no empty undo step.
    if (dialog.Shifts().empty() && !clearSender && image->CompareWithDirectory(appDirectory) == 0)
        return result;
    // One undo step takes the moved references, the recipients and the
    // sender together.
    const int step = document->BeginUndoStep(kUndoRecipients);
    // The dialog only moved references on its copy; moving them the same way
    // here keeps what Copy would lose (the data-log file name).
    for (const auto& [index, delta] : dialog.Shifts())
        image->ShiftRecipientIndex(index, delta);
    if (GetDocServices().recipients)
        document->SetRecipientsFromDirectory();
    else
        image->RecipientsFromDirectory(appDirectory);
    // Cleared inside the undo step, so that undoing brings the sender back with the rest.
    if (clearSender)
        image->SetSmtpRecipient(kCarteFilleNone);
    document->EndUndoStep(step, false);
    return result;
}
