// The display page's screen and its copies: every display block of the
// program drawn on the 18 x 4 screen so that overlaps show, switching the
// page between the blocks, and OK writing every copy back.
#include <algorithm>

#include <QComboBox>
#include <QRadioButton>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/BaseRessources.h"
#include "controls/IhmCtrlEditDisplay.h"
#include "display/DisplayCodes.h"
#include "display/DisplayTexts.h"
#include "fct/FctBase.h"
#include "fct/FctGestFonction.h"
#include "fct/blocks/FctFbdDisplayBase.h"
#include "param/IhmParamFbdDisplay32.h"
#include "platform/MessageBox.h"

namespace {

// Cells are numbered row by row from 0, so with 18 columns cell 44 is row 2, column 8 (44 = 2 * 18
// + 8).
constexpr int kCells = display::kScreenCells;
constexpr int kScreenRows = 4;
constexpr int kScreenCols = CIhmCtrlEditDisplay::kColumns;

// The radio of each kind and its text; kinds 0-3 need no value on input 1,
// the others show it.
constexpr int kKindRadios[CFctFbdDisplayBase::kItemCount] = {34078, 34079, 34080, 1018, 8708, 8691, 8692, 8693,
                                                             8694,  8696,  8697,  8698, 8699, 8700, 8706};
// This table and kKindRadios are both indexed by the kind number, so a new kind needs its entry at
// the same position in each.
constexpr std::uint32_t kKindTexts[CFctFbdDisplayBase::kItemCount] = {
    34078, 34079, 34080, 34204, 41988, 38103, 38104, 38105, 38106, 38107, 38108, 38109, 41596, 41597, 41639};
// EnableKinds compares the kind number with this limit, which ties the order of the two tables
// above to the split between kinds with and without a value.
constexpr int kLastKindWithoutInput = 3;
constexpr std::uint32_t kTextCurrentDisplay = 34261;
constexpr int kKindGroup = 2246;
constexpr std::uint32_t kTextKindGroup = 34082;

// The caller owns the returned copy. Edits to it leave the block alone until OnOK passes the copy
// back through UpdateParamValues.
std::unique_ptr<ParamBlock> CopyParams(CFctBase& block)
{
    auto params = std::make_unique<ParamBlock>();
    block.GetCurrentParamValues(params.get());
    return params;
}

// Draws a preview text into the buffer at the record's start cell, moved
// back so that it fits; true when it covers a cell already used.
bool DrawItem(QString& cells, std::vector<bool>& used, ParamBlock& record, const QString& preview, int& start)
{
    const int length = std::min<int>(preview.size(), kCells);
    // The start cell is the low byte of the second entry, held within the screen: 300 gives 300 &
    // 0xFF = 44, and 200 is brought back to 71. The corrected value is written into the record, so
    // drawing a copy also repairs its start cell.
    record.Entries[1].Val = std::clamp(record.Entries[1].Val & 0xFF, 0, kCells - 1);
    start = std::max(0, display::ClampDisplayFieldWidth(record, length));
    bool overlap = false;
    for (int i = 0; i < length && start + i < kCells; ++i) {
        // Blanks of a preview count as used cells too. A later item overwrites the characters of
        // an earlier one, which is why the caller draws the current block last.
        overlap = overlap || used[start + i];
        used[start + i] = true;
        cells[start + i] = preview[i];
    }
    return overlap;
}

}  // namespace

std::vector<CFctBase*> CIhmParamFbdDisplay32::CollectProgramDisplays() const
{
    std::vector<CFctBase*> blocks;
    // Each link from the page's block up to the program may be missing. In that case the page
    // works with its own block alone.
    IFctBlockList* list = m_block ? m_block->GetGestFonction() : nullptr;
    IFctDocument* document = list ? list->GetDocument() : nullptr;
    auto* program = document ? dynamic_cast<CFctGestFonction*>(document->GetBlockList()) : nullptr;
    if (!program)
        return {m_block};
    // The display blocks come first and the 32-bit ones after them. This order becomes the order
    // of the copies, of the block list and of the drawing.
    for (const std::uint16_t type : {kTypeDisplay, kTypeDisplay32}) {
        CBaseGestObjet found;
        program->CollectByType(found, type);
        for (CBaseObjet* element : found.Elements()) {
            if (auto* block = dynamic_cast<CFctBase*>(element))
                blocks.push_back(block);
        }
    }
    return blocks;
}

std::vector<CFctBase*> CIhmParamFbdDisplay32::CopiedBlocks() const
{
    // The pointers are gathered in a separate vector because SetDisplayBlocks empties m_copies
    // before it walks through the blocks it was given.
    std::vector<CFctBase*> blocks;
    for (const DisplayCopy& copy : m_copies)
        blocks.push_back(copy.block);
    return blocks;
}

void CIhmParamFbdDisplay32::SetDisplayBlocks(const std::vector<CFctBase*>& blocks)
{
    // Rebuilding reads the parameters afresh from the blocks, so changes held only in the former
    // copies are dropped. The block pointers are borrowed, while the parameter copies belong to
    // m_copies.
    m_copies.clear();
    m_current = -1;
    for (CFctBase* block : blocks) {
        auto* display = dynamic_cast<CFctFbdDisplayBase*>(block);
        // A block of another class is skipped, and so is a null pointer, since the cast of null
        // gives null.
        if (!display)
            continue;
        if (block == m_block)
            m_current = static_cast<int>(m_copies.size());
        m_copies.push_back({block, display, CopyParams(*block)});
    }
    // The page's own block always needs a copy to edit. When the given blocks don't include it, it
    // is appended at the end.
    if (m_current < 0 && m_block && m_display) {
        m_current = static_cast<int>(m_copies.size());
        m_copies.push_back({m_block, m_display, CopyParams(*m_block)});
    }
    // m_current follows the block list, while m_edited keeps the position of the block the dialog
    // was opened for, to which OnOK returns.
    m_edited = m_current;
    if (m_blockList) {
        m_blockList->clear();
        for (const DisplayCopy& copy : m_copies)
            m_blockList->addItem(copy.block->FormatNumber());
        m_blockList->setCurrentIndex(m_current);
    }
}

const ParamBlock* CIhmParamFbdDisplay32::GetCopy(int index) const
{
    return index >= 0 && index < GetCopyCount() ? m_copies[index].params.get() : nullptr;
}

void CIhmParamFbdDisplay32::SelectBlock(int index)
{
    // A list selection outside the copies is ignored rather than trusted.
    if (index < 0 || index >= GetCopyCount() || index == m_current)
        return;
    // The controls are read into the page's fields while m_current still names the old block. The
    // fields then go into that block's copy before anything of the new block is loaded.
    UpdateData(true);
    if (m_current >= 0) {
        DisplayCopy& old = m_copies[m_current];
        StoreParams(*old.params);
        if (Host()) {
            // The caption and comment settings have no place in the parameter copy. They go
            // straight to the block here, whereas the parameters wait in the copy until OnOK.
            old.block->SetCaption(GetHostAutoComment());
            old.block->SetAutoInsert(GetHostAutoInsert());
            old.block->SetShowComment(GetHostShowComment());
            old.block->SetComment(GetHostComment());
        }
    }
    // The text is emptied before the load so that the old block's text can't remain when the new
    // item brings none.
    text.clear();
    m_current = index;
    DisplayCopy& now = m_copies[index];
    // The page is attached to the new block before its parameters are loaded.
    SetFonction(now.block);
    LoadParams(*now.params);
    ShowTextInEditor();
    SetHostAutoInsert(now.block->GetAutoInsert() ? 1 : 0);
    SetHostAutoComment(now.block->GetCaptionString());
    SetHostShowComment(now.block->GetShowComment() ? 1 : 0);
    SetHostComment(now.block->GetCommentString());
    // Moving the list calls SelectBlock again through its signal. That inner call returns at once
    // because m_current already equals the index. The move is needed when the change comes from
    // OnOK and not from the list.
    if (m_blockList && m_blockList->currentIndex() != index)
        m_blockList->setCurrentIndex(index);
    UpdateData(false);
    RefreshScreen();
}

DisplayScreenPreview CIhmParamFbdDisplay32::DrawScreen()
{
    DisplayScreenPreview preview;
    preview.cells = QString(kCells, u' ');
    std::vector<bool> used(kCells, false);
    int ignored = 0;
    for (int i = 0; i < GetCopyCount(); ++i) {
        // The current block is left for last, so that its characters lie on top and its overlap is
        // measured against the cells of the other blocks.
        if (i == m_current)
            continue;
        DisplayCopy& copy = m_copies[i];
        if (DrawItem(preview.cells, used, *copy.params, copy.display->FormatItem(*copy.params), ignored))
            preview.othersOverlap = true;
    }
    if (m_current >= 0) {
        DisplayCopy& current = m_copies[m_current];
        // The page's fields go into the copy first, because the preview is formatted from the copy
        // and would otherwise show the state before the last change.
        StoreParams(*current.params);
        const QString item = current.display->FormatItem(*current.params);
        preview.currentOverlaps = DrawItem(preview.cells, used, *current.params, item, preview.start);
        preview.length = std::min<int>(item.size(), kCells);
        // DrawItem may have moved the item back to fit, so the page takes over the corrected start
        // cell. The preview text also becomes the block's automatic comment.
        startCell = preview.start;
        SetHostAutoComment(item);
    }
    return preview;
}

void CIhmParamFbdDisplay32::ClickCell(int cell)
{
    if (m_current < 0 || cell < 0 || cell >= kCells)
        return;
    DisplayCopy& current = m_copies[m_current];
    const int kept = startCell;
    // The new cell is tried out in the copy first, since the item's length is known only once it
    // has been formatted from the stored parameters.
    startCell = cell;
    StoreParams(*current.params);
    // An item may end exactly on the last cell. Five characters starting at cell 67 reach 72 and
    // are accepted, while at cell 70 they would reach 75 and are refused, and the former start
    // cell is stored again.
    if (cell + current.display->FormatItem(*current.params).size() > kCells) {
        k52::platform::AppMessageBox(LoadShellString(kTextItemOffScreen),
                                     k52::platform::kMbOk | k52::platform::kMbIconStop);
        startCell = kept;
        StoreParams(*current.params);
    }
    RefreshScreen();
    // The grid's current cell shows where the item now starts.
    int column = 0;
    int row = 0;
    if (m_editor && SplitDisplayCell(startCell, column, row)) {
        // The flag makes the grid's notification handler ignore these moves, which would otherwise
        // come back here as clicks.
        m_drawing = true;
        m_editor->SetRow(row);
        m_editor->SetCol(column);
        m_drawing = false;
    }
}

void CIhmParamFbdDisplay32::OnOK()
{
    if (!UpdateData(true))
        return;
    // The dialog stores the page and the common page's comments into the
    // block it was opened for: the page goes back to that block first, so
    // that another block's item and comments never land on it.
    SelectBlock(m_edited);
    // SelectBlock does nothing when the page already shows the right block, so the current fields
    // are stored here in either case. Outside edition mode no parameters are written back.
    if (GetDocMode() == kModeEdition && m_current >= 0) {
        StoreParams(*m_copies[m_current].params);
        for (DisplayCopy& copy : m_copies) {
            // The values are written before the parameter count is updated, for each copy and not
            // just the block that was edited.
            copy.block->UpdateParamValues(copy.params.get());
            copy.display->UpdateParamCount();
        }
    }
    CIhmParamPropPage::OnOK();
}

void CIhmParamFbdDisplay32::OnInitDialog()
{
    CIhmParamPropPage::OnInitDialog();
    if (m_block)
        SetHostPictureChoice(m_block->GetPictureIndex());
    // Three columns: the screen and its block, what the item is, how it
    // shows. In one column the extreme values of a numeric item fall below
    // the foot of the screen.
    auto* columns = new QHBoxLayout(this);
    auto* layout = new QVBoxLayout;
    auto* kinds = new QVBoxLayout;
    auto* settings = new QVBoxLayout;
    for (QVBoxLayout* column : {layout, kinds, settings})
        columns->addLayout(column);
    layout->addWidget(new QLabel(LoadShellString(kTextCurrentDisplay), this));
    m_blockList = new QComboBox(this);
    SetControl(kBlockList, m_blockList);
    layout->addWidget(m_blockList);
    m_editor = new CIhmCtrlEditDisplay(kScreenRows, this);
    m_editor->setFont(QFont(QString::fromUtf16(display::kDisplayFontFamily), 14));
    SetControl(kScreenGrid, m_editor);
    layout->addWidget(m_editor);
    auto* kindGroup = new QGroupBox(LoadShellString(kTextKindGroup), this);
    SetControl(kKindGroup, kindGroup);
    auto* kindLayout = new QVBoxLayout(kindGroup);
    kinds->addWidget(kindGroup);
    kinds->addStretch();
    for (int i = 0; i < CFctFbdDisplayBase::kItemCount; ++i) {
        auto* radio = new QRadioButton(LoadShellString(kKindTexts[i]), kindGroup);
        SetControl(kKindRadios[i], radio);
        kindLayout->addWidget(radio);
        // The signal also comes when a radio is switched off or set by the data exchange. The
        // exchange checks the radio of the kind already held, so the comparison with kind keeps it
        // from starting OnKindChosen again.
        connect(radio, &QRadioButton::toggled, this, [this, i](bool on) {
            if (on && i != kind)
                OnKindChosen(i);
        });
    }
    // The large digits are not offered when the page was opened for a 32-bit block.
    if (m_display && m_display->Is32Bit())
        GetDlgItem(kKindRadios[kDisplayItemLargeDigits])->hide();
    CreateFormatControls(*settings);
    settings->addStretch();
    m_overlapLabel = new QLabel(this);
    m_overlapLabel->hide();
    SetControl(kOverlapLabel, m_overlapLabel);
    layout->addWidget(m_overlapLabel);
    layout->addStretch();

    const std::uint32_t back = m_colourScheme == 1 ? kWhiteColour : kNavyColour;
    m_editor->SetSelectionColours(kHighlightColour, back);
    // The blocks may have been given before the controls existed. They are then set a second time,
    // which fills the block list.
    if (m_copies.empty())
        SetDisplayBlocks(CollectProgramDisplays());
    else
        SetDisplayBlocks(CopiedBlocks());
    UpdateData(false);
    ShowTextInEditor();
    // The signals are connected only after the list and the editor have been filled, so that the
    // filling is not taken for a selection or an edit.
    connect(m_blockList, &QComboBox::currentIndexChanged, this, [this](int index) { SelectBlock(index); });
    connect(m_editor, &CIhmCtrlCharGrid::EditNotified, this, [this](int code, int, int) {
        // Colouring the screen moves the grid's current cell: not a user's act.
        if (m_drawing)
            return;
        // A text item is edited on the grid itself, so mere cursor moves and clicks are ignored.
        // With another kind the current cell becomes the item's start: column 8 of row 2 gives 8 +
        // 18 * 2 = 44.
        if (kind == kDisplayItemText) {
            if (code != CIhmCtrlCharGrid::kNotifySelChange && code != CIhmCtrlFlexGrid::kNotifyClick)
                OnScreenEdited();
        } else {
            ClickCell(m_editor->GetCol() + kScreenCols * m_editor->GetRow());
        }
    });
    RefreshScreen();
}

void CIhmParamFbdDisplay32::ShowTextInEditor()
{
    if (!m_editor)
        return;
    // The editor edits the whole screen: the text starts after as many
    // blanks as its start cell.
    const QString screen = kind == kDisplayItemText ? QString(startCell, u' ') + text : QString();
    m_editor->GetZone().SetRectAndText({0, 0, kScreenCols, kScreenRows}, screen);
    m_editor->RefreshGrid();
}

void CIhmParamFbdDisplay32::OnScreenEdited()
{
    TextZoneRect whole{0, 0, kScreenCols, kScreenRows};
    // The whole screen is read, leading blanks included, because ShowTextInEditor expresses the
    // start cell through those blanks.
    SetScreenText(m_editor->GetZone().GetTextWithVars(whole));
    RefreshScreen();
}

bool CIhmParamFbdDisplay32::DoDataExchange(bool save)
{
    // Before OnInitDialog there are no controls, and the exchange then succeeds without touching
    // the fields.
    if (!GetDlgItem(kKindRadios[0]))
        return true;
    const bool read = ExchangeFormat(save);
    for (int i = 0; i < CFctFbdDisplayBase::kItemCount; ++i) {
        // The radios are exchanged even when a format field could not be read. That failure is
        // still returned at the end.
        auto* radio = Item<QRadioButton>(kKindRadios[i]);
        if (save && radio->isChecked())
            kind = i;
        else if (!save && i == kind && !radio->isChecked())
            radio->setChecked(true);
    }
    return read;
}

void CIhmParamFbdDisplay32::OnKindChosen(int chosen)
{
    // The kind is set before the controls are updated, so that the radio's signal finds it
    // unchanged and does not call back.
    kind = chosen;
    if (kind == kDisplayItemLargeDigits)
        startCell = 0;
    if (kind != kDisplayItemText)
        ResetExtremeValues();
    // The fields changed above are shown first, then the editor is refilled for the new kind, and
    // the screen is drawn and coloured over it.
    UpdateData(false);
    ShowTextInEditor();
    RefreshScreen();
}

void CIhmParamFbdDisplay32::EnableKinds()
{
    if (!GetDlgItem(kKindRadios[0]))
        return;
    // Just one group is available at a time: with input 1 connected the kinds above 3 can be
    // chosen, without it kinds 0 to 3.
    const bool valueInput = inputConnected[1] != 0;
    for (int i = 0; i < CFctFbdDisplayBase::kItemCount; ++i) {
        const bool needsValue = i > kLastKindWithoutInput;
        GetDlgItem(kKindRadios[i])->setEnabled(GetDocMode() == kModeEdition && needsValue == valueInput);
    }
}

void CIhmParamFbdDisplay32::RefreshScreen()
{
    EnableKinds();
    UpdateFormatControls();
    // The drawing runs even without an editor, since it also stores the page's fields and updates
    // the automatic comment.
    const DisplayScreenPreview preview = DrawScreen();
    if (m_overlapLabel) {
        // When both overlaps occur, the text about the other blocks is the one shown.
        m_overlapLabel->setText(LoadShellString(preview.othersOverlap ? kTextOthersOverlap : kTextCurrentOverlaps));
        m_overlapLabel->setVisible(preview.othersOverlap || preview.currentOverlaps);
    }
    if (m_editor)
        ColourScreen(preview);
}

void CIhmParamFbdDisplay32::ColourScreen(const DisplayScreenPreview& preview)
{
    const bool light = m_colourScheme == 1;
    const std::uint32_t paper = light ? kWhiteColour : kNavyColour;
    const std::uint32_t ink = light ? kBlackColour : kWhiteColour;
    m_drawing = true;
    const int keptRow = m_editor->GetRow();
    // Colours are set on the grid's current cell, so the loop has to move it. The user's position
    // is kept here and restored at the end, with m_drawing raised throughout so that the moves are
    // not handled as clicks.
    const int keptCol = m_editor->GetCol();
    m_editor->EnableGridWriting(false);
    for (int cell = 0; cell < kCells; ++cell) {
        const int row = cell / kScreenCols;
        const int col = cell % kScreenCols;
        const bool item = cell >= preview.start && cell < preview.start + preview.length;
        std::uint32_t fore = ink;
        std::uint32_t backColour = paper;
        if (item) {
            // The current item is normally drawn in the highlight colour on the paper. When it
            // covers another block the two colours are exchanged.
            fore = preview.currentOverlaps ? paper : kHighlightColour;
            backColour = preview.currentOverlaps ? kHighlightColour : paper;
        }
        m_editor->SetRow(row);
        m_editor->SetCol(col);
        m_editor->SetCellForeColor(fore);
        m_editor->SetCellBackColor(backColour);
        const QString character(preview.cells[cell]);
        // Only characters that differ are written, which spares the editor needless changes while
        // the user types.
        if (m_editor->GetTextMatrix(row, col) != character)
            m_editor->SetTextMatrix(row, col, character);
    }
    m_editor->SetRow(keptRow);
    m_editor->SetCol(keptCol);
    m_editor->EnableGridWriting(true);
    m_drawing = false;
}
