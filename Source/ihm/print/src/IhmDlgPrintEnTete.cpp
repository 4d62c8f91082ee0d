/*
 * Lets the user edit the header and footer texts of a print, either for one document or as the
 * application's defaults, in a grid of cells that hold text with fields or a picture. The two
 * functions at the end fill m_cells in display form, with field names in place of tokens, run the
 * dialog and convert the texts back only after OK. One cell is current at a time: the event filter
 * follows the focus, and the field, picture and radio buttons act on that cell.
 */
#include "print/IhmDlgPrintEnTete.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include "app/BaseRessources.h"
#include "base/BaseAppState.h"
#include "base/BaseUserInteraction.h"
#include "doc/IhmPrintInfo.h"
#include "platform/ui/ModalRun.h"

// A row holds the control id, the icon number, the field's string number and the tooltip's string
// number. The field string serves twice: InsertField puts it into the cell, and OnInitDialog shows
// it as the caption when there is no icon.
const std::array<CIhmDlgPrintEnTete::FieldButton, 9> CIhmDlgPrintEnTete::kFieldButtons = {{
    {1096, 295, kPrintFieldPageNumber, 34191},
    {1103, 296, kPrintFieldPageCount, 34195},
    {1104, 1061, kPrintFieldPrintDate, 34324},
    {1105, 297, kPrintFieldPrintTime, 34325},
    {1123, 299, kPrintFieldDocument, 34197},
    {1125, 1062, kPrintFieldAuthor, 34326},
    {1108, 1063, kPrintFieldFileDate, 34327},
    {1110, 1064, kPrintFieldTitle, 34328},
    {1109, 1065, kPrintFieldVersion, 34329},
}};

namespace {

constexpr std::uint32_t kTextCancel = 36016, kTextKindText = 36100, kTextKindLogo = 36101, kTextNewLine = 36102,
                        kTextBothKinds = 36104, kTextImages = 36017, kTooltipChoose = 34192,
                        kTooltipRemove = 34193;
constexpr std::uint32_t kRemoveIcon = 300;
struct ModeCaptions {
    std::uint32_t title, ok, restore;
};
constexpr ModeCaptions kDefaultsCaptions{36403, 36404, 36406};
constexpr ModeCaptions kDocumentCaptions{36103, 38127, 36405};

// The last character is cut off so that a file name can follow; ChoosePicture then closes the
// field with '}'. MakeCurrent searches for the same shortened form, as the full name would not
// match once a file name stands inside it.
QString PictureFieldName()
{
    QString name = LoadResString(kPrintFieldPicture);
    name.chop(1);
    return name;
}

// Takes a copy because the replacement works in place; the caller's stored tokens stay as they
// are.
QString ToDisplay(QString text)
{
    ReplacePrintTokensWithFieldNames(text);
    return text;
}

}  // namespace

CIhmDlgPrintEnTete::CIhmDlgPrintEnTete(int mode, QWidget* parent) : CBaseDialog(kTemplate, parent), m_mode(mode)
{
    auto* layout = new QGridLayout(this);
    for (int i = 0; i < kPrintCellCount; ++i) {
        auto* edit = new QPlainTextEdit(this);
        edit->setTabChangesFocus(true);
        // The filter records which cell had the focus last, so a click on a button still finds its
        // cell in m_current.
        edit->installEventFilter(this);
        // Three cells to a row, with every second grid row left free so that the buttons fit into
        // row 1: cell 4 goes to row 4 / 3 * 2 = 2, column 1.
        layout->addWidget(edit, i / 3 * 2, i % 3);
        SetControl(kFirstCell + i, edit);
    }
    auto* fields = new QHBoxLayout;
    for (const FieldButton& button : kFieldButtons) {
        auto* push = new QPushButton(this);
        fields->addWidget(push);
        SetControl(button.id, push);
    }
    auto* choose = new QPushButton(QStringLiteral("..."), this);
    auto* remove = new QPushButton(this);
    fields->addWidget(choose);
    fields->addWidget(remove);
    SetControl(kChoosePicture, choose);
    SetControl(kRemovePicture, remove);
    layout->addLayout(fields, 1, 0, 1, 3);
    auto* text = new QRadioButton(this);
    auto* logo = new QRadioButton(this);
    layout->addWidget(text, 4, 0);
    layout->addWidget(logo, 4, 1);
    SetControl(kKindText, text);
    SetControl(kKindLogo, logo);
    auto* hint = new QLabel(this);
    hint->hide();
    layout->addWidget(hint, 5, 0, 1, 3);
    SetControl(kNewLineHint, hint);
    auto* ok = new QPushButton(this);
    ok->setDefault(true);
    auto* restore = new QPushButton(this);
    auto* cancel = new QPushButton(this);
    layout->addWidget(ok, 6, 0);
    layout->addWidget(restore, 6, 1);
    layout->addWidget(cancel, 6, 2);
    SetControl(k52::ui::kIdOk, ok);
    SetControl(kRestore, restore);
    SetControl(k52::ui::kIdCancel, cancel);
}

// A text counts as a picture when a file name can be extracted from it. Such cells are made
// read-only, so that typing cannot break the field.
bool CIhmDlgPrintEnTete::HoldsPicture(const QString& displayText)
{
    return !ExtractPrintImageFileName(displayText).isEmpty();
}

QPlainTextEdit* CIhmDlgPrintEnTete::Cell(int index) const
{
    return Item<QPlainTextEdit>(kFirstCell + index);
}

// An id that is neither a field button nor a picture button leaves the number at 0 and gives an
// empty tooltip.
QString CIhmDlgPrintEnTete::TooltipOf(int id) const
{
    std::uint32_t number = 0;
    for (const FieldButton& button : kFieldButtons) {
        if (button.id == id)
            number = button.tooltip;
    }
    if (id == kChoosePicture)
        number = kTooltipChoose;
    else if (id == kRemovePicture)
        number = kTooltipRemove;
    return number ? LoadResString(number).left(kMaxTooltip) : QString();
}

bool CIhmDlgPrintEnTete::OnInitDialog()
{
    const ModeCaptions& captions = m_mode == kModeDefaults ? kDefaultsCaptions : kDocumentCaptions;
    setWindowTitle(LoadResString(captions.title));
    // Buttons and labels both have a Qt property "text", so no cast to the widget's class is
    // needed.
    GetDlgItem(k52::ui::kIdOk)->setProperty("text", LoadResString(captions.ok));
    GetDlgItem(kRestore)->setProperty("text", LoadResString(captions.restore));
    GetDlgItem(k52::ui::kIdCancel)->setProperty("text", LoadResString(kTextCancel));
    GetDlgItem(kKindText)->setProperty("text", LoadResString(kTextKindText));
    GetDlgItem(kKindLogo)->setProperty("text", LoadResString(kTextKindLogo));
    GetDlgItem(kNewLineHint)->setProperty("text", LoadResString(kTextNewLine));
    for (const FieldButton& button : kFieldButtons) {
        auto* push = Item<QPushButton>(button.id);
        const QIcon icon = m_icons ? m_icons(button.icon) : QIcon();
        if (icon.isNull())
            push->setText(LoadResString(button.field));
        else
            push->setIcon(icon);
    }
    // Without its picture the button says what it does, as the field buttons do.
    if (const QIcon remove = m_icons ? m_icons(kRemoveIcon) : QIcon(); remove.isNull())
        Item<QPushButton>(kRemovePicture)->setText(LoadResString(kTooltipRemove));
    else
        Item<QPushButton>(kRemovePicture)->setIcon(remove);
    // The ids of kFieldButtons are repeated here: a button added to that table gets no tooltip
    // until its id is in this list too.
    for (int id : {1096, 1103, 1104, 1105, 1123, 1125, 1108, 1110, 1109, kChoosePicture, kRemovePicture})
        GetDlgItem(id)->setToolTip(TooltipOf(id));
    for (int i = 0; i < kPrintCellCount; ++i) {
        Cell(i)->setPlainText(m_cells[i]);
        Cell(i)->setReadOnly(HoldsPicture(m_cells[i]));
    }
    m_kind = 0;
    const bool result = CBaseDialog::OnInitDialog();
    Cell(0)->setFocus();
    // Called directly because setFocus sends no FocusIn before the window is active. When the
    // event does come, cell 0 is already current and the filter leaves it alone.
    MakeCurrent(0);
    return result;
}

bool CIhmDlgPrintEnTete::eventFilter(QObject* watched, QEvent* event)
{
    // Another cell becomes the current one; the focus coming back to the
    // current cell (after the question of the Logo choice) keeps the kind
    // chosen for it.
    if (event->type() == QEvent::FocusIn) {
        for (int i = 0; i < kPrintCellCount; ++i) {
            if (watched == Cell(i) && i != m_current)
                MakeCurrent(i);
        }
    }
    return CBaseDialog::eventFilter(watched, event);
}

// Kind 0 is text, kind 1 a logo. m_kind keeps the value so that OnKindLogo can show it again after
// a No.
void CIhmDlgPrintEnTete::EnableForKind(int kind)
{
    m_kind = kind;
    for (const FieldButton& button : kFieldButtons)
        GetDlgItem(button.id)->setEnabled(kind == 0);
    GetDlgItem(kChoosePicture)->setEnabled(kind == 1);
    GetDlgItem(kRemovePicture)->setEnabled(kind == 1);
    // Both radios share a parent, so Qt ignores the call that unchecks the checked one; it is the
    // call with true that moves the mark.
    Item<QRadioButton>(kKindText)->setChecked(kind == 0);
    Item<QRadioButton>(kKindLogo)->setChecked(kind == 1);
}

// The kind is read from the cell's text, not from m_kind, so an empty cell comes up as text even
// if Logo was chosen for it earlier.
void CIhmDlgPrintEnTete::MakeCurrent(int index)
{
    m_current = index;
    GetDlgItem(kKindText)->setEnabled(true);
    GetDlgItem(kKindLogo)->setEnabled(true);
    EnableForKind(Cell(index)->toPlainText().contains(PictureFieldName()) ? 1 : 0);
}

// The field replaces the cell's selection, if there is one. An edit through a QTextCursor is not
// stopped by the read-only flag; the disabled field buttons are what keeps fields out of a picture
// cell.
void CIhmDlgPrintEnTete::InsertField(std::uint32_t field)
{
    if (m_current < 0)
        return;
    QPlainTextEdit* cell = Cell(m_current);
    // The cell's own cursor keeps its selection while a button has the focus.
    QTextCursor cursor = cell->textCursor();
    cursor.insertText(LoadResString(field));
    cell->setTextCursor(cursor);
    cell->setFocus();
    cell->ensureCursorVisible();
}

// Only a picture is cleared; ordinary text survives a click on Text.
void CIhmDlgPrintEnTete::OnKindText()
{
    if (m_current < 0)
        return;
    QPlainTextEdit* cell = Cell(m_current);
    cell->setFocus();
    if (HoldsPicture(cell->toPlainText()))
        cell->clear();
    cell->setReadOnly(false);
    EnableForKind(0);
}

// A cell with content is emptied only after a Yes, while an empty one switches without a question.
void CIhmDlgPrintEnTete::OnKindLogo()
{
    if (m_current < 0)
        return;
    QPlainTextEdit* cell = Cell(m_current);
    cell->setFocus();
    if (!cell->toPlainText().isEmpty()) {
        if (MessageBoxId(kTextBothKinds, kBaseMbYesNo | kBaseMbIconQuestion) != kBaseIdYes) {
            EnableForKind(m_kind);  // the radios show the kind unchanged
            return;
        }
        cell->clear();
    }
    EnableForKind(1);
    // EnableForKind has just enabled this button, but an empty cell has no picture to remove yet.
    GetDlgItem(kRemovePicture)->setEnabled(!cell->toPlainText().isEmpty());
}

// The picture field replaces the whole cell. MakeCurrent then reads the kind from the text again,
// so giving up the file choice on an empty cell leads back to the text kind.
void CIhmDlgPrintEnTete::ChoosePicture()
{
    if (m_current < 0)
        return;
    k52::ui::FileChoice choice;
    choice.open = true;
    choice.filters = {{LoadResString(kTextImages), QStringLiteral("*.bmp;*.jpg;*.gif")}};
    choice.defaultSuffix = QStringLiteral("bmp");
    QPlainTextEdit* cell = Cell(m_current);
    if (k52::ui::ChooseFile(choice)) {
        cell->setPlainText(PictureFieldName() + choice.fileName + QLatin1Char('}'));
        cell->setReadOnly(true);
    }
    cell->setFocus();
    MakeCurrent(m_current);
}

// The source delivers texts with tokens, hence the conversion. Only the dialog changes here: both
// callers store nothing unless OK follows.
void CIhmDlgPrintEnTete::Restore()
{
    if (!m_restoreSource)
        return;
    const PrintCells defaults = m_restoreSource();
    for (int i = 0; i < kPrintCellCount; ++i) {
        const QString shown = ToDisplay(defaults[i]);
        if (m_mode == kModeDefaults)
            m_cells[i] = shown;
        Cell(i)->setPlainText(shown);
        Cell(i)->setReadOnly(HoldsPicture(shown));
    }
    if (m_current >= 0)
        MakeCurrent(m_current);
}

bool CIhmDlgPrintEnTete::OnCommand(int id)
{
    for (const FieldButton& button : kFieldButtons) {
        if (button.id == id) {
            InsertField(button.field);
            return true;
        }
    }
    switch (id) {
    case kKindText: OnKindText(); return true;
    case kKindLogo: OnKindLogo(); return true;
    case kChoosePicture: ChoosePicture(); return true;
    case kRemovePicture:
        // Emptied first, so OnKindText finds no picture and has only to unlock the cell and switch
        // to text.
        if (m_current >= 0)
            Cell(m_current)->clear();
        OnKindText();
        return true;
    case kRestore: Restore(); return true;
    default: return CBaseDialog::OnCommand(id);
    }
}

void CIhmDlgPrintEnTete::OnOK()
{
    // The callers read m_cells after DoModal, so the texts must be copied before the dialog ends.
    for (int i = 0; i < kPrintCellCount; ++i)
        m_cells[i] = Cell(i)->toPlainText();
    EndDialog(k52::ui::kIdOk);
}

// Returns true once the texts are stored in info; without OK, info stays untouched.
bool EditDocumentHeaderFooter(CIhmPrintInfo& info, QWidget* parent, const PrintCells& applicationDefaults)
{
    CIhmDlgPrintEnTete dialog(CIhmDlgPrintEnTete::kModeDocument, parent);
    for (int i = 0; i < kPrintCellCount; ++i)
        dialog.m_cells[i] = ToDisplay(info.m_strHeaderFooter[i]);
    dialog.SetRestoreSource([applicationDefaults] { return applicationDefaults; });
    if (dialog.DoModal() != k52::ui::kIdOk)
        return false;
    for (int i = 0; i < kPrintCellCount; ++i) {
        QString text = dialog.m_cells[i];
        ReplacePrintFieldNamesWithTokens(text, false);
        info.m_strHeaderFooter[i] = text;
    }
    return true;
}

bool EditDefaultHeaderFooter(IBaseAppState& state, QWidget* parent, const PrintCells& factoryDefaults)
{
    CIhmDlgPrintEnTete dialog(CIhmDlgPrintEnTete::kModeDefaults, parent);
    const QStringList current = state.GetDefaultPrintTexts();
    // The stored list may be shorter than the grid: four texts fill cells 0 to 3 and the others
    // keep their initial content. Surplus entries are ignored.
    for (int i = 0; i < kPrintCellCount && i < current.size(); ++i)
        dialog.m_cells[i] = ToDisplay(current[i]);
    dialog.SetRestoreSource([factoryDefaults] { return factoryDefaults; });
    if (dialog.DoModal() != k52::ui::kIdOk)
        return false;
    QStringList texts;
    for (QString text : dialog.m_cells) {
        ReplacePrintFieldNamesWithTokens(text, false);
        texts << text;
    }
    state.SetDefaultPrintTexts(texts);
    return true;
}
