/*
 * Edits a message block: its transport, recipients, subject and a body into which variables are
 * dragged. LoadParams copies the block's record into the page's members and StoreParams writes
 * them back, leaving the ParamBlock unused. The variable list is derived from the block, the mode
 * and the variables already placed in the body, so RebuildVariables runs whenever one of them is
 * set anew. Once OnInitDialog has run, the body editor and the recipient list work directly on
 * page members, while the subject editor has its own zone that is copied back on changes.
 */
#include "param/IhmParamMessage.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "app/AppRecipientDirectory.h"
#include "app/BaseRessources.h"
#include "config/IhmDlgChoixDestControle.h"
#include "controls/IhmCtrlAnnuaire.h"
#include "controls/IhmCtrlEditDisplay.h"
#include "controls/IhmCtrlEditMsg.h"
#include "fct/FctBase.h"
#include "fct/FctCarteFille.h"
#include "fct/blocks/FctMessageFBD.h"
#include "fct/blocks/FctReseau.h"
#include "param/ListDragStart.h"
#include "platform/MessageBox.h"
#include "platform/ui/ModalRun.h"

namespace {

constexpr std::uint32_t kTextValue = 34260;
constexpr std::uint32_t kTextMessage = 41467;
constexpr std::uint32_t kTextRecipients = 41466;
constexpr std::uint32_t kTextSubject = 41463;
constexpr std::uint32_t kTextBody = 41462;
constexpr std::uint32_t kTextEmail = 41525;
constexpr std::uint32_t kTextFtp = 35210;
constexpr std::uint32_t kTextSms = 41959;
constexpr std::uint32_t kTextChooserInstruction = 41477;
constexpr std::uint32_t kTextChooserProgram = 41520;
constexpr std::uint32_t kTextChooserFunction = 41428;
constexpr std::uint32_t kTextChooserSend = 41429;
constexpr int kValueColumnWidth = 130;
constexpr int kListFontHeight = 20;
constexpr int kRecipientColumnsWidth = 603;
constexpr int kSubjectColumns = 18;
constexpr int kLastDecimalPosition = 5;
constexpr int kCellPadding = 4;

// These two modes can lose the first transport, gain a label variable, and start their decimal
// lists one place later.
bool HidesSms(int mode)
{
    return mode == 3 || mode == 4;
}

// A character grid at the size of its cells: it has no scroll bars, so every
// row shows whole, and each cell is wide enough for a character.
void FitToCells(CIhmCtrlCharGrid& grid)
{
    const int frame = 2 * grid.frameWidth();
    // Sized by a wide letter plus padding. If W takes 10 pixels, a cell needs 14, and 18 columns
    // need 252 plus the frame on both sides.
    const int cell = grid.fontMetrics().horizontalAdvance(QLatin1Char('W')) + kCellPadding;
    grid.setMinimumWidth(grid.GetCols() * cell + frame);
    grid.setFixedHeight(grid.verticalHeader()->length() + frame);
}

}  // namespace

CIhmParamMessage::CIhmParamMessage(QWidget* parent)
    : CIhmParamPropPage(kTemplate, parent), m_list(new CIhmCtrlList(this)),
      m_subjectEditor(new CIhmCtrlEditDisplay(1, this)), m_bodyEditor(new CIhmCtrlEditMsg(this)),
      m_recipientList(new CIhmCtrlAnnuaire(this))
{
    auto* grid = new QGridLayout(this);
    const auto add = [&](QGridLayout& into, int id, QWidget* control, int row, int column, int rowSpan = 1,
                         int columnSpan = 1) {
        // Registers the id and places the control in one step, since the rest of the page reaches
        // its controls by id.
        SetControl(id, control);
        into.addWidget(control, row, column, rowSpan, columnSpan);
        return control;
    };
    // The button ids 0 and 1 are the values of m_transport, which DoDataExchange relies on in both
    // directions.
    m_transportGroup = new QButtonGroup(this);
    m_transportGroup->addButton(static_cast<QRadioButton*>(add(*grid, kFirstTransport, new QRadioButton(this), 0, 0)),
                                0);
    m_transportGroup->addButton(static_cast<QRadioButton*>(add(*grid, kSecondTransport, new QRadioButton(this), 0, 1)),
                                1);
    // Each group holds its fields within its frame.
    auto* recipients = new QGroupBox(this);
    auto* recipientsGrid = new QGridLayout(recipients);
    add(*grid, kRecipientsGroup, recipients, 1, 0, 1, 3);
    add(*recipientsGrid, kRecipientList, m_recipientList, 0, 0, 1, 2);
    auto* choose = new QPushButton(QStringLiteral("..."), this);
    add(*recipientsGrid, kRecipientsButton, choose, 0, 2);
    // The subject and the body, then beside them the variables and the
    // decimal lists of the values: one under the other, the page ran off a
    // 768-pixel screen.
    auto* message = new QGroupBox(this);
    auto* messageGrid = new QGridLayout(message);
    add(*grid, kMessageGroup, message, 2, 0, 1, 3);
    add(*messageGrid, kSubjectCaption, new QLabel(this), 0, 0);
    add(*messageGrid, kSubject, m_subjectEditor, 1, 0);
    add(*messageGrid, kBodyCaption, new QLabel(this), 2, 0);
    add(*messageGrid, kBody, m_bodyEditor, 3, 0);
    // Row 4 is empty and takes the spare height, so the subject and body stay together at the top.
    // The variable list and the decimals span all five rows.
    messageGrid->setRowStretch(4, 1);
    add(*messageGrid, kVariableList, m_list, 0, 1, 5, 1);
    auto* decimals = new QVBoxLayout;
    messageGrid->addLayout(decimals, 0, 2, 5, 1);
    for (int i = 0; i < kDecimalLists; ++i) {
        auto* list = new QComboBox(this);
        // Hidden until InitDecimalLists assigns it to a value, so lists without a value do not
        // show.
        list->hide();
        SetControl(kFirstDecimalList + i, list);
        decimals->addWidget(list);
        connect(list, &QComboBox::activated, this, [this] { OnDecimalChange(); });
    }
    decimals->addStretch();
    m_subject.SetRectAndText({0, 0, kSubjectColumns, 1}, QString());
    m_body.SetRectAndText({0, 0, kMessageColumns, kMessageRows}, QString());
    connect(m_transportGroup, &QButtonGroup::idClicked, this, [this] { OnTransportClicked(); });
    connect(choose, &QPushButton::clicked, this, [this] { OnRecipients(); });
    // The drag handler works with row numbers, which double as keys of m_variables.
    new CListDragStart(*m_list,
                       [this](QTreeWidgetItem* row) { OnBeginDragVariable(m_list->indexOfTopLevelItem(row)); });
    connect(m_bodyEditor, &CIhmCtrlCharGrid::EditNotified, this, [this](int code) {
        if (code == CIhmCtrlCharGrid::kNotifyChar)
            OnBodyChanged();
    });
    connect(m_subjectEditor, &CIhmCtrlCharGrid::EditNotified, this, [this](int code) {
        if (code == CIhmCtrlCharGrid::kNotifyChar)
            OnSubjectChanged();
    });
}

CIhmParamMessage::~CIhmParamMessage()
{
    // Both widgets are children, which Qt deletes in the base destructor, after m_body and
    // m_recipients are gone. Their pointers to those members are therefore cleared here.
    m_bodyEditor->SetEditedBody(nullptr);
    m_recipientList->SetDirectory(nullptr);
}

CFctMessageFBD* CIhmParamMessage::MessagePart() const
{
    // Null when the block is no message; loading and storing then do nothing, and CheckParams
    // accepts.
    return dynamic_cast<CFctMessageFBD*>(m_block);
}

void CIhmParamMessage::SetFonction(CFctBase* block)
{
    CIhmParamPropPage::SetFonction(block);
    // The block and the mode both shape the variable list, so each setter rebuilds it and they may
    // be called in either order.
    RebuildVariables();
}

void CIhmParamMessage::SetMode(int mode)
{
    m_mode = mode;
    RebuildVariables();
}

int CIhmParamMessage::BuildBaseVariables()
{
    // Fills the fixed entries and returns the next free key: 2 normally, or 3 in the modes that
    // add the label. Values are numbered on from there without gaps.
    m_variables.clear();
    m_variables[0] = {0, CIhmMessageVariable(CIhmMessageVariable::kDate, 0, u'.', kLastDecimalPosition)};
    m_variables[1] = {0, CIhmMessageVariable(CIhmMessageVariable::kTime, 0, u'.', kLastDecimalPosition)};
    if (!HidesSms(m_mode))
        return 2;
    m_variables[2] = {0, CIhmMessageVariable(CIhmMessageVariable::kLabel, 0, u'.', kLastDecimalPosition)};
    return 3;
}

void CIhmParamMessage::RebuildVariables()
{
    // For a network block the list is built afresh from the values in use. For another block the
    // existing entries stay and only take over the settings found in the body.
    if (auto* network = dynamic_cast<CFctBaseReseau*>(m_block)) {
        int key = BuildBaseVariables();
        VariableMap used;
        network->GetUsedVariables(used);
        for (const auto& [number, record] : used)
            m_variables[key++] = {0, CIhmMessageVariable(CIhmMessageVariable::kValue,
                                                         static_cast<std::uint8_t>(number & 0xFF), u'.',
                                                         kLastDecimalPosition)};
    }
    if (m_variables.empty())
        return;
    // Starting one list later leaves one fewer list for values in these modes.
    m_firstDecimalList = HidesSms(m_mode) ? kFirstDecimalList + 1 : kFirstDecimalList;
    for (auto& [key, entry] : m_variables) {
        if (entry.variable.GetKind() != CIhmMessageVariable::kValue)
            continue;
        for (int i = 0; i < m_body.GetVarCount(); ++i) {
            const CMsgGridVar* placed = m_body.GetVarAt(i);
            if (placed && placed->variable.GetKind() == CIhmMessageVariable::kValue &&
                placed->variable.GetNumber() == entry.variable.GetNumber())
                entry.variable = placed->variable;
        }
    }
}

void CIhmParamMessage::LoadParams(ParamBlock /*params*/)
{
    CFctMessageFBD* message = MessagePart();
    if (!message)
        return;
    // The record is loaded before anything is taken from it.
    message->LoadRecord();
    message->FillRecipients(m_recipients);
    message->GetMessageType(m_transport);
    // Emptied to its fixed size first, so text from an earlier load cannot remain under the new
    // one. The body is treated the same way below.
    m_subject.SetRectAndText({0, 0, kSubjectColumns, 1}, QString());
    message->SubjectToZone(m_subject);
    m_body.SetRectAndText({0, 0, kMessageColumns, kMessageRows}, QString());
    message->BodyToCorps(m_body);
    // The values' decimal lists follow the values the body already holds.
    RebuildVariables();
}

void CIhmParamMessage::StoreParams(ParamBlock& /*params*/)
{
    CFctMessageFBD* message = MessagePart();
    if (!message)
        return;
    message->SetRecipients(m_recipients);
    message->SetMessageType(m_transport, m_firstFlag, m_secondFlag);
    message->SetSubject(m_subject);
    message->CorpsToBody(m_body);
    // Comes last, so that the record is stored with the recipients, type, subject and body just
    // set.
    message->StoreRecord();
}

int CIhmParamMessage::CheckParams()
{
    CFctMessageFBD* message = MessagePart();
    int index = -1;
    // 1 accepts the page and 0 refuses it. If the block reports no record index, the user is
    // asked, and answering yes accepts it all the same.
    if (!message || message->GetRecordIndex(index, false, false))
        return 1;
    const int answer = k52::platform::AppMessageBox(LoadShellString(kTextInvalidChoice),
                                                    k52::platform::kMbYesNo | k52::platform::kMbIconQuestion);
    return answer == k52::platform::kAnswerYes ? 1 : 0;
}

void CIhmParamMessage::OnInitDialog()
{
    CIhmParamPropPage::OnInitDialog();
    // From here on showEvent may set the texts.
    m_initialised = 1;
    FitToCells(*m_bodyEditor);
    FitToCells(*m_subjectEditor);
    // Wide enough for the recipients' columns and a vertical scroll bar: the
    // names and addresses read without scrolling sideways.
    m_recipientList->setMinimumWidth(kRecipientColumnsWidth + 2 * m_recipientList->frameWidth() +
                                     m_recipientList->verticalScrollBar()->sizeHint().width());
    // Without a document the editors stay unattached and the lists empty.
    if (!GetActiveProjetDoc())
        return;
    // The list receives a pointer, so after later changes to m_recipients a call to FillList is
    // enough.
    m_recipientList->SetDirectory(&m_recipients);
    FillVariableList();
    InitDecimalLists();
    if (m_firstFlag == 0 && HidesSms(m_mode)) {
        GetDlgItem(kFirstTransport)->hide();
        // The first transport is no longer on offer, so a message still using it moves to the
        // second. This precedes the enabling below, which depends on m_transport.
        if (m_transport == 0)
            m_transport = 1;
    }
    // The editor works on m_body in place, which is why OnBodyChanged has nothing to copy.
    m_bodyEditor->SetEditedBody(&m_body);
    m_bodyEditor->RefreshGrid(0);
    InitSubjectEditor();
    if (m_docMode == kModeEdition) {
        UpdateEnable();
    } else {
        // Outside edition mode the page is for reading: the transports are locked here and the
        // other fields by EnableControls.
        GetDlgItem(kFirstTransport)->setEnabled(false);
        GetDlgItem(kSecondTransport)->setEnabled(false);
        EnableControls(0);
    }
    m_bodyEditor->RefreshAll();
    m_bodyEditor->SetSelection(0, 0, 0, 0);
    SetTexts();
    UpdateData(false);
}

void CIhmParamMessage::FillVariableList()
{
    // A new list is headed "1": its header is named here whatever it reads.
    if (m_list->headerItem()->text(0) != LoadShellString(kTextValue)) {
        m_list->setColumnCount(1);
        m_list->setHeaderLabels({LoadShellString(kTextValue)});
        m_list->setColumnWidth(0, kValueColumnWidth);
        QFont font = m_list->font();
        font.setPixelSize(kListFontHeight);
        m_list->setFont(font);
        m_list->setRootIsDecorated(false);
        m_list->header()->setSectionsClickable(false);
    }
    // Removes the rows of an earlier fill. New rows follow the order of the map, and since
    // OnBeginDragVariable uses the row number as the key, the two must agree.
    m_list->clear();
    for (const auto& [key, entry] : m_variables) {
        auto* row = new QTreeWidgetItem(m_list);
        row->setText(0, entry.variable.GetKindLabel());
    }
}

void CIhmParamMessage::InitDecimalLists()
{
    int id = m_firstDecimalList;
    for (auto& [key, entry] : m_variables) {
        if (entry.variable.GetKind() != CIhmMessageVariable::kValue)
            continue;
        // The lists there are: a further value gets none.
        auto* list = Item<QComboBox>(id);
        if (!list) {
            // 0 marks a value without a list; OnDecimalChange skips it because 0 lies below the
            // first list id.
            entry.decimalList = 0;
            continue;
        }
        entry.decimalList = id;
        FillDecimalList(id, entry.variable.GetNumber());
        list->show();
        // Item index and decimal position are the same number, an equality that the sorting in
        // FillDecimalList provides.
        list->setCurrentIndex(entry.variable.GetDecimalPos());
        ++id;
    }
}

void CIhmParamMessage::FillDecimalList(int id, int number)
{
    auto* list = Item<QComboBox>(id);
    if (!list)
        return;
    // Cleared first so that a second call does not double the entries. The loop below makes six
    // texts, one for each position from 5 down to 0.
    list->clear();
    CIhmMessageVariable value(CIhmMessageVariable::kValue, static_cast<std::uint8_t>(number), u'.',
                              kLastDecimalPosition);
    QStringList texts;
    for (int position = kLastDecimalPosition; position >= 0; --position) {
        value.SetDecimalPos(position);
        texts << value.GetPlaceholder();
    }
    // Sorted, as the list is: the item index is the decimal position.
    texts.sort();
    list->addItems(texts);
}

void CIhmParamMessage::EnableControls(int enable)
{
    const std::uint32_t type = MessageTypeCode(m_transport, m_firstFlag, m_secondFlag);
    // Type 2 is the only one with both variables and a subject. Type 1 has variables alone, types
    // 3 and 5 a subject alone, and other types keep just the recipients and the body.
    const bool variables = type == 1 || type == 2;
    const bool subject = type == 2 || type == 3 || type == 5;
    const auto set = [this](int id, bool on) {
        if (QWidget* control = GetDlgItem(id))
            control->setEnabled(on);
    };
    for (const int id : {kRecipientsGroup, kRecipientList, kMessageGroup, kBodyCaption, kBody, kRecipientsButton})
        set(id, enable != 0);
    for (int i = 0; i < kDecimalLists; ++i)
        set(kFirstDecimalList + i, enable && variables);
    set(kVariableList, enable && variables);
    set(kSubjectCaption, enable && subject);
    set(kSubject, enable && subject);
}

void CIhmParamMessage::UpdateEnable()
{
    // The fields are switched off only when the first flag is set and the second transport, then
    // labelled FTP, is chosen. With the flag clear, both transports keep them.
    EnableControls(!(m_firstFlag && m_transport));
}

void CIhmParamMessage::OnTransportClicked()
{
    // The clicked radio has to reach m_transport before UpdateEnable reads it.
    UpdateData(true);
    UpdateEnable();
    UpdateData(false);
}

void CIhmParamMessage::InitSubjectEditor()
{
    // Variables are blanked in the subject before it is handed over. The editor is emptied first,
    // and the selection returns to the first cell once the text is in.
    m_subject.BlankVars();
    m_subjectEditor->ClearZone();
    m_subjectEditor->SetSelection(0, 0, 0, 0);
    m_subjectEditor->MoveZone(m_subject);
    m_subjectEditor->SetSelection(0, 0, 0, 0);
}

bool CIhmParamMessage::DoDataExchange(bool save)
{
    // Only the transport is exchanged here; the handlers of the other controls keep their members
    // current. With no radio checked, checkedId gives -1, which becomes transport 0.
    if (save)
        m_transport = std::max(0, m_transportGroup->checkedId());
    else if (QAbstractButton* button = m_transportGroup->button(m_transport))
        button->setChecked(true);
    return true;
}

void CIhmParamMessage::SetTexts()
{
    m_bodyEditor->show();
    m_subjectEditor->show();
    Item<QLabel>(kSubjectCaption)->show();
    Item<QLabel>(kBodyCaption)->show();
    Item<QGroupBox>(kMessageGroup)->setTitle(LoadShellString(kTextMessage));
    Item<QGroupBox>(kRecipientsGroup)->setTitle(LoadShellString(kTextRecipients));
    Item<QLabel>(kSubjectCaption)->setText(LoadShellString(kTextSubject));
    Item<QLabel>(kBodyCaption)->setText(LoadShellString(kTextBody));
    // The first flag decides what the pair of radios stands for: e-mail and FTP when set, SMS and
    // e-mail when clear.
    Item<QRadioButton>(kFirstTransport)->setText(LoadShellString(m_firstFlag ? kTextEmail : kTextSms));
    Item<QRadioButton>(kSecondTransport)->setText(LoadShellString(m_firstFlag ? kTextFtp : kTextEmail));
    m_recipientList->InitColumns(kRecipientColumnsWidth, 1);
    m_recipientList->FillList();
}

void CIhmParamMessage::showEvent(QShowEvent* event)
{
    CIhmParamPropPage::showEvent(event);
    // A show event arriving before OnInitDialog leaves the texts alone; later ones refresh them
    // together with the recipient list.
    if (m_initialised)
        SetTexts();
}

void CIhmParamMessage::OnDecimalChange()
{
    // One handler serves all the decimal lists and is not told which one changed, so it reads them
    // all again.
    for (auto& [key, entry] : m_variables) {
        if (entry.decimalList < m_firstDecimalList)
            continue;
        auto* list = Item<QComboBox>(entry.decimalList);
        if (!list)
            continue;
        const int position = list->currentIndex();
        entry.variable.SetDecimalPos(position);
        // Every placed variable of that value follows.
        CIhmMessageCorps updated;
        // The body is rebuilt from its rectangle and text, and the variables are then put back one
        // by one with the new position. If value 4 is placed twice and its list is set to index 2,
        // both copies get position 2.
        updated.SetRectAndText(m_body.GetRect(), m_body.GetBodyText());
        for (int i = 0; i < m_body.GetVarCount(); ++i) {
            CMsgGridVar placed = *m_body.GetVarAt(i);
            if (placed.variable.GetKind() == CIhmMessageVariable::kValue &&
                placed.variable.GetNumber() == entry.variable.GetNumber())
                placed.variable.SetDecimalPos(position);
            updated.PutVar(placed);
        }
        // Assigned in place, so the pointer the body editor holds to m_body stays valid.
        m_body = updated;
    }
    m_bodyEditor->RefreshAll();
}

int CIhmParamMessage::OnBeginDragVariable(int row)
{
    const auto found = m_variables.find(row);
    // Returns -1 when the row has no variable, otherwise the column at which the variable is held.
    if (row < 0 || found == m_variables.end())
        return -1;
    CMsgGridVar placed;
    placed.variable = found->second.variable;
    CIhmMessageCorps dragged;
    dragged.PutVar(placed);
    const TextZoneRect rect = placed.GetRect();
    CIhmMessageCorps shaped;
    // The dragged zone is given exactly the rectangle of the variable, without surrounding text.
    shaped.SetRectAndText(rect, QString());
    shaped.PutVar(placed);
    // Held in the middle, rounded down: a variable 7 cells wide is held at column 3.
    const int grab = rect.Width() / 2;
    m_bodyEditor->BeginDrag(shaped, grab, 0);
    return grab;
}

void CIhmParamMessage::OnBodyChanged()
{
    // The body editor edits the page's body itself.
}

void CIhmParamMessage::OnSubjectChanged()
{
    // Copies the whole zone back, since the subject editor does not work on m_subject itself.
    m_subject.CopyFrom(m_subjectEditor->GetZone());
}

void CIhmParamMessage::OnRecipients()
{
    // The application's directory lives for the whole run: only a document is needed.
    IFctDocument* document = GetActiveProjetDoc();
    if (!document)
        return;
    const CBaseAnnuaireDestinataire& application = GetAppRecipientDirectory();
    if (application.GetCount() == 0) {
        k52::platform::AppMessageBox(LoadShellString(kTextEmptyDirectory), k52::platform::kMbOk);
        m_recipientList->FillList();
        return;
    }
    // Stays empty if the document has no such card. It is declared before the chooser, which keeps
    // a pointer to it, and so outlives it.
    CBaseAnnuaireDestinataire program;
    if (const CProgCarteFille* carte = document->GetCarteFille())
        carte->RecipientsToDirectory(program);
    CIhmDlgChoixDestControle chooser(this);
    chooser.instruction = LoadShellString(kTextChooserInstruction);
    chooser.leftTitle = LoadShellString(kTextChooserProgram);
    chooser.rightTitle = LoadShellString(kTextChooserFunction);
    chooser.addText = LoadShellString(kTextChooserSend);
    chooser.source = &program;
    // The dialog works on a copy of the recipients, so cancelling leaves m_recipients as it was.
    m_recipients.CopyTo(chooser.Chosen());
    if (chooser.DoModal() == k52::ui::kIdOk) {
        chooser.Chosen().CopyTo(m_recipients);
        m_subject.CopyFrom(m_subjectEditor->GetZone());
    }
    m_recipientList->FillList();
}
