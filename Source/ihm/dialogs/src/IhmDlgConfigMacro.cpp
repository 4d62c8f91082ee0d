/*
 * Edits a macro's name, identifier, picture, help sheet and pin names. SetMacroDef must come
 * before the dialog is initialised, because initialisation fills the grids and choices from that
 * definition. Names, identifier and help choice wait in members and grid cells until OK, whereas
 * picture choices act on the definition at once. OK runs a chain of checks, any of which can keep
 * the dialog open, before it writes the names and identifier. Programmatic changes to the
 * identifier edit are made under a flag, so that its change handler does not react to itself.
 */
#include "dialogs/IhmDlgConfigMacro.h"

#include "app/BaseRessources.h"
#include "base/BaseUserInteraction.h"
#include "controls/IhmCtrlBitmap.h"
#include "controls/IhmCtrlGrid.h"
#include "fct/FctBase.h"
#include "fct/FctGraphe.h"
#include "fct/FctLien.h"
#include "fct/FctMacroDef.h"
#include "fct/FctServices.h"
#include "fct/FctWizardFolder.h"
#include "gfx/GfxPictures.h"
#include "platform/gfx/QtPicture.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/ModalRun.h"

#include <QButtonGroup>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

#include <algorithm>
#include <array>
#include <utility>

namespace {

constexpr int kIdentifierCaption = 8742;
constexpr int kNameCaption = 8737;
constexpr int kPictureGroup = 8749;
constexpr int kPictureFrame = 8733;
constexpr int kHelpGroup = 42010;
constexpr int kInputsCaption = 8738;
constexpr int kOutputsCaption = 8739;

constexpr std::uint32_t kTextCaption = 41615;         // "Configuration de la MACRO"
constexpr std::uint32_t kTextName = 41616;            // "Nom de la MACRO"
constexpr std::uint32_t kTextIdentifier = 41652;      // "Identifiant de MACRO \n(10 caractères max.)"
constexpr std::uint32_t kTextStandardPicture = 41577;  // "Image Standard"
constexpr std::uint32_t kTextCustomPicture = 41576;    // "Image Personnalisée"
constexpr std::uint32_t kTextInputs = 41617;          // "Nom des entrées"
constexpr std::uint32_t kTextOutputs = 41618;         // "Nom des sorties"
constexpr std::uint32_t kTextOk = 36060;
constexpr std::uint32_t kTextCancel = 36016;
constexpr std::uint32_t kTextSymbol = 41653;          // "Symbole du bloc"
constexpr std::uint32_t kTextHelpGroup = 41779;       // "Aide associée"
constexpr std::uint32_t kTextStandardHelp = 41780;    // "Aide Standard"
constexpr std::uint32_t kTextCustomHelp = 41781;      // "Aide Personnalisée"
constexpr std::uint32_t kTextNumber = 38227;          // "N°"
constexpr std::uint32_t kTextBlockAndName = 41630;    // "Bloc et nom"
constexpr std::uint32_t kTextLabel = 36503;           // "Label"
constexpr std::uint32_t kTextPictureFiles = 36017;    // "Fichiers images"
constexpr std::uint32_t kTextFileAccess = 37095;      // "Erreur lors de l'accès au fichier : %s"
constexpr std::uint32_t kTextHelpExists = 41784;      // "Un fichier d'aide personnalisée existe déjà."
constexpr std::uint32_t kTextHelpDeleted = 41785;     // "Le fichier d'aide personnalisée existant ..."
constexpr std::uint32_t kTextContinue = 38021;        // "Voulez-vous continuer ?"

constexpr int kIdentifierSplit = 5;
constexpr int kHeaderHeight = 18;
constexpr int kChosenPreviewSide = 36;
constexpr int kBlockPreviewSide = 43;

// The folder the help-sheet chooser opens in, kept for the run.
QString& HelpSheetFolder()
{
    static QString folder;
    return folder;
}

// The stored lines break with CR LF, while the plain text edit works with a single LF. This and
// FromEditText convert between the two forms.
QString ToEditText(QString lines)
{
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return lines;
}

QString FromEditText(QString text)
{
    // Stray CRs go first, so that each break ends up as exactly one CR LF.
    text.remove(u'\r');
    text.replace(u'\n', QStringLiteral("\r\n"));
    return text;
}

// Line breaks count as blanks too: "ABC \r\n" becomes "ABC".
QString TrimmedRight(QString text)
{
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    return text;
}

// The custom picture of a definition when it holds an image, rendered at
// the side given; null otherwise.
k52::platform::PictureHandle CustomPicture(const CFctMacroDef& definition, int side)
{
    IFctPictureEntry* entry = definition.GetPictureEntry();
    const k52::platform::PictureHandle block = entry ? entry->MakeBlockBitmap() : k52::platform::PictureHandle();
    const QImage* image = k52::platform::GetQtImage(block);
    if (!image || image->isNull())
        return {};
    // A block already at the wanted size is returned as it is, without another rendering.
    if (side == block.Width() && side == block.Height())
        return block;
    return k52::platform::MakeQtPicture(gfxpicture::RenderPictureToBitmap(*image, side, side));
}

// Drops the definition's custom picture: its user mark on the program's
// shared picture and its custom bitmap.
void ReleaseCustomPicture(CFctMacroDef& definition)
{
    // The entry is cleared first, so that the rebuild below finds no custom picture.
    definition.SetPictureEntry(nullptr);
    definition.BuildCustomPictureBitmap();
}

}  // namespace

// Puts the break back at its fixed place after an edit and moves the caret to match. Typing F
// after "ABCDE" gives "ABCDEF" with the caret at 6; the break goes in at 5, before the caret,
// which moves to 7, still after the F.
MacroIdentifierEdit ResplitMacroIdentifier(QString text, int caret, MacroIdentifierKey key)
{
    // Counted in the edit's form, where the break is one character (two in
    // the stored lines).
    constexpr int kBreak = 1;
    text.remove(u'\r');
    caret = std::clamp(caret, 0, static_cast<int>(text.size()));
    const int lineBreak = static_cast<int>(text.indexOf(u'\n'));
    // A long text without its break can mean that the key removed only the break. The key is then
    // applied to the neighbouring character, or the break would come straight back and the key
    // would seem dead. Backspace at the start of the second line of "ABCDE\nFGH" leaves "ABCDEFGH"
    // with the caret at 5; the E goes too, and the caret moves to 4.
    if (text.size() > kIdentifierSplit && lineBreak < 0) {
        if (key == MacroIdentifierKey::kDelete && caret < text.size()) {
            text.remove(caret, 1);
        } else if (key == MacroIdentifierKey::kBackspace && caret > 0) {
            text.remove(caret - 1, 1);
            --caret;
        }
    }
    // From here the caret is counted in the text without its break, so a break lying before it is
    // taken off.
    if (lineBreak >= 0 && lineBreak < caret)
        caret -= kBreak;
    text.remove(u'\n');
    caret = std::min(caret, static_cast<int>(text.size()));
    const QString lines = InsertLineBreak(text, kIdentifierSplit);
    // The break starts at the same index in both forms, so the position found in the CR LF text
    // also serves for the edit's text.
    const int newBreak = static_cast<int>(lines.indexOf(QStringLiteral("\r\n")));
    if (newBreak >= 0 && newBreak < caret)
        caret += kBreak;
    return {ToEditText(lines), caret};
}

// The controls exist from construction, but they stay without captions and data until
// OnInitDialog.
CIhmDlgConfigMacro::CIhmDlgConfigMacro(IFctDocument* document, QWidget* parent)
    : CIhmDlgHelp(kTemplate, parent), m_document(document)
{
    SetHelpId(kHelpContext);
    BuildControls();
}

// The child edits are deleted by the QWidget destructor, after this class's own part is gone.
// Without the filters, their last focus event cannot ask for a data exchange on a half-destroyed
// dialog.
CIhmDlgConfigMacro::~CIhmDlgConfigMacro()
{
    // The edits report a last loss of focus while the dialog goes.
    for (const int id : {kName, kIdentifier})
        if (QWidget* edit = GetDlgItem(id))
            edit->removeEventFilter(this);
}

void CIhmDlgConfigMacro::BuildControls()
{
    // The template's places, in dialog units of the dialog's font.
    const QFontMetrics metrics(font());
    const int unitX = std::max(1, metrics.averageCharWidth());
    const int unitY = std::max(1, metrics.height());
    // Four horizontal units make one average character width and eight vertical units one line
    // height. With a font 8 wide and 16 high, the name edit at 4, 47 sized 152 by 14 lands at 8,
    // 94 with 304 by 28 pixels.
    const auto place = [unitX, unitY](QWidget* widget, int x, int y, int width, int height) {
        widget->setGeometry(x * unitX / 4, y * unitY / 8, width * unitX / 4, height * unitY / 8);
    };
    setFixedSize(393 * unitX / 4, 229 * unitY / 8);

    auto* identifierCaption = new QLabel(this);
    identifierCaption->setWordWrap(true);
    place(identifierCaption, 4, 12, 105, 28);
    auto* identifier = new QPlainTextEdit(this);
    identifier->setLineWrapMode(QPlainTextEdit::NoWrap);
    identifier->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    identifier->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab moves to the next control instead of entering a tab character in the identifier.
    identifier->setTabChangesFocus(true);
    place(identifier, 113, 16, 43, 21);
    auto* nameCaption = new QLabel(this);
    place(nameCaption, 4, 37, 152, 9);
    auto* name = new QLineEdit(this);
    place(name, 4, 47, 152, 14);

    auto* pictureGroup = new QGroupBox(this);
    place(pictureGroup, 4, 68, 152, 88);
    auto* standardPicture = new QRadioButton(this);
    place(standardPicture, 11, 80, 140, 10);
    auto* customPicture = new QRadioButton(this);
    place(customPicture, 11, 93, 140, 10);
    // The four radio buttons share one parent, which by Qt's default would make them a single
    // exclusive set. The two button groups keep the picture and help choices independent.
    auto* pictures = new QButtonGroup(this);
    pictures->addButton(standardPicture);
    pictures->addButton(customPicture);
    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::Box);
    place(frame, 41, 106, 45, 42);
    m_preview = new CIhmCtrlBitmap(kBlockPreviewSide, kBlockPreviewSide, this);
    m_preview->move(50 * unitX / 4, 118 * unitY / 8);
    // Only the preview's position follows the font; its size is in pixels, to match the size the
    // picture is rendered at.
    m_preview->resize(kBlockPreviewSide, kBlockPreviewSide);
    m_preview->hide();
    auto* choosePicture = new QPushButton(QStringLiteral("..."), this);
    place(choosePicture, 97, 122, 20, 14);

    auto* helpGroup = new QGroupBox(this);
    place(helpGroup, 4, 168, 152, 40);
    auto* standardHelp = new QRadioButton(this);
    place(standardHelp, 7, 179, 120, 10);
    auto* customHelp = new QRadioButton(this);
    place(customHelp, 7, 194, 120, 10);
    auto* helps = new QButtonGroup(this);
    helps->addButton(standardHelp);
    helps->addButton(customHelp);
    auto* chooseHelp = new QPushButton(QStringLiteral("..."), this);
    place(chooseHelp, 133, 190, 20, 14);

    auto* ok = new QPushButton(this);
    ok->setDefault(true);
    place(ok, 9, 211, 50, 14);
    auto* cancel = new QPushButton(this);
    place(cancel, 62, 211, 50, 14);
    auto* help = new QPushButton(QStringLiteral("&?"), this);
    place(help, 114, 211, 40, 14);

    auto* inputsCaption = new QLabel(this);
    place(inputsCaption, 177, 2, 210, 9);
    auto* inputsGroup = new QGroupBox(this);
    place(inputsGroup, 177, 12, 210, 101);
    auto* outputsCaption = new QLabel(this);
    place(outputsCaption, 177, 115, 210, 9);
    auto* outputsGroup = new QGroupBox(this);
    place(outputsGroup, 177, 124, 210, 101);
    // The grids lie over their group boxes, in the boxes' rectangles.
    m_inputs = new CIhmCtrlGrid(this);
    m_inputs->setGeometry(inputsGroup->geometry());
    m_outputs = new CIhmCtrlGrid(this);
    m_outputs->setGeometry(outputsGroup->geometry());

    SetControl(kIdentifierCaption, identifierCaption);
    SetControl(kIdentifier, identifier);
    SetControl(kNameCaption, nameCaption);
    SetControl(kName, name);
    SetControl(kPictureGroup, pictureGroup);
    SetControl(kPictureStandard, standardPicture);
    SetControl(kPictureCustom, customPicture);
    SetControl(kPictureFrame, frame);
    SetControl(kPreview, m_preview);
    SetControl(kChoosePicture, choosePicture);
    SetControl(kHelpGroup, helpGroup);
    SetControl(kHelpStandard, standardHelp);
    SetControl(kHelpCustom, customHelp);
    SetControl(kChooseHelp, chooseHelp);
    SetControl(kOk, ok);
    SetControl(kCancel, cancel);
    SetControl(k52::ui::kIdHelp, help);
    SetControl(kInputsCaption, inputsCaption);
    SetControl(kOutputsCaption, outputsCaption);

    connect(name, &QLineEdit::textChanged, this, [this] { OnNameChanged(); });
    connect(identifier, &QPlainTextEdit::textChanged, this, [this] { OnIdentifierChanged(); });
    // The filters catch Enter and the deleting keys in the identifier, and the loss of focus of
    // both edits.
    name->installEventFilter(this);
    identifier->installEventFilter(this);
}

// Keeps a pointer to the caller's definition, which must outlive its use here.
void CIhmDlgConfigMacro::SetMacroDef(CFctMacroDef& definition)
{
    m_definition = &definition;
    m_name = definition.GetMacroName();
    m_identifierText = definition.GetIdentifierLines();
}

// Takes the starting state from the definition. The opening identifier must be set before
// UpdateHelpControls, which uses it to find the macro's library folder.
void CIhmDlgConfigMacro::LoadFromMacroDef()
{
    if (!m_definition)
        return;
    // The custom choice needs both a stored bitmap and an entry that still renders to an image;
    // otherwise the choice is left as it was.
    if (!m_definition->GetCustomPictureBitmap().IsNull() && !CustomPicture(*m_definition, kBlockPreviewSide).IsNull())
        m_pictureChoice = 1;
    m_name = m_definition->GetMacroName();
    m_identifierAtOpening = m_definition->GetIdentifierLines();
    UpdateHelpControls(0);
    // Taken after the update, so 1 means that the library already held a custom sheet when the
    // dialog opened. The help handlers then ask before replacing or dropping it.
    m_helpChoiceAtOpening = m_helpChoice;
}

bool CIhmDlgConfigMacro::OnInitDialog()
{
    setWindowTitle(LoadShellString(kTextCaption));
    const std::pair<int, std::uint32_t> texts[] = {
        {kNameCaption, kTextName},          {kIdentifierCaption, kTextIdentifier},
        {kPictureStandard, kTextStandardPicture}, {kPictureCustom, kTextCustomPicture},
        {kInputsCaption, kTextInputs},      {kOutputsCaption, kTextOutputs},
        {kOk, kTextOk},                     {kCancel, kTextCancel},
        {kPictureGroup, kTextSymbol},       {kHelpGroup, kTextHelpGroup},
        {kHelpStandard, kTextStandardHelp}, {kHelpCustom, kTextCustomHelp},
    };
    for (const auto& [id, text] : texts) {
        // Group boxes take their text as a title; the other controls go through the common helper.
        if (auto* group = Item<QGroupBox>(id))
            group->setTitle(LoadShellString(text));
        else
            k52::ui::SetControlText(*this, id, LoadShellString(text));
    }
    // Without a definition both row lists stay empty and the grids show only their headers.
    if (m_definition) {
        m_inputRows = CollectMacroConfigRows(*m_definition, false);
        m_outputRows = CollectMacroConfigRows(*m_definition, true);
    }
    SetupGrid(*m_inputs, m_inputRows);
    SetupGrid(*m_outputs, m_outputRows);
    LoadFromMacroDef();
    const bool shown = CIhmDlgHelp::OnInitDialog();
    // The preview comes after the choice has been loaded; with the standard picture it stays
    // hidden, as it was built.
    if (m_pictureChoice == 1)
        ShowPicturePreview(kBlockPreviewSide);
    GetDlgItem(kCancel)->setEnabled(m_allowCancel != 0);
    return shown;
}

// Makes one grid row per pin, in the order of the list. OnOK relies on this when it copies the
// names back by row number.
void CIhmDlgConfigMacro::SetupGrid(CIhmCtrlGrid& grid, const std::vector<MacroConfigPinRow>& rows)
{
    grid.setFont(font());
    grid.setColumnCount(4);
    grid.setRowCount(static_cast<int>(rows.size()));
    grid.setSelectionMode(QAbstractItemView::SingleSelection);
    QHeaderView* header = grid.horizontalHeader();
    header->setFixedHeight(kHeaderHeight);
    header->setSectionResizeMode(QHeaderView::Fixed);
    const QString titles[] = {QStringLiteral("#"), LoadShellString(kTextNumber), LoadShellString(kTextBlockAndName),
                              LoadShellString(kTextLabel)};
    for (int column = 0; column < 4; ++column) {
        auto* title = new QTableWidgetItem(titles[column]);
        if (column > 0)
            title->setTextAlignment(Qt::AlignCenter);
        grid.setHorizontalHeaderItem(column, title);
    }
    // A header wider than its column (another language's text) is not cut:
    // the column takes from the name column what it lacks, and a header that
    // still lacks room ends in an ellipsis.
    header->setTextElideMode(Qt::ElideRight);
    // The entry of column 0 stays 0, since that column is hidden and its header needs no room.
    std::array<int, 4> needed{};
    for (int column = 1; column < 4; ++column)
        needed[static_cast<std::size_t>(column)] = header->sectionSizeHint(column);
    const int scrollBar = grid.style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const std::array<int, 4> widths =
        FitMacroConfigHeaders(MacroConfigColumnWidths(grid.width(), scrollBar), needed);
    // A negative width, possible in a narrow grid, is raised to 0.
    for (int column = 0; column < 4; ++column)
        grid.setColumnWidth(column, std::max(widths[static_cast<std::size_t>(column)], 0));
    grid.setColumnHidden(0, true);
    for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
        const MacroConfigPinRow& pin = rows[static_cast<std::size_t>(row)];
        grid.SetCell(row, 1, pin.number, false);
        grid.SetCell(row, 2, pin.block, false);
        grid.SetCell(row, kNameColumn, pin.name, false);
        for (const int readOnly : {1, 2}) {
            // SetCell has to come first, because the flags are changed on the item it leaves in
            // the cell. Only the name column stays editable.
            QTableWidgetItem* cell = grid.item(row, readOnly);
            cell->setFlags(cell->flags() & ~Qt::ItemIsEditable);
        }
    }
}

// Moves the name, the identifier and the two radio choices between the controls and the members.
// The grids are not part of it; OnOK reads them itself.
void CIhmDlgConfigMacro::DoDataExchange(k52::ui::DataExchange& exchange)
{
    if (SkipExchange(exchange))
        return;
    k52::ui::DDX_Text(exchange, kName, m_name);
    auto* identifier = Item<QPlainTextEdit>(kIdentifier);
    if (exchange.IsSaving()) {
        m_identifierText = FromEditText(identifier->toPlainText());
    } else if (ToEditText(m_identifierText) != identifier->toPlainText()) {
        m_resplitting = true;
        identifier->setPlainText(ToEditText(m_identifierText));
        m_resplitting = false;
    }
    int picture = m_pictureChoice;
    k52::ui::DDX_Radio(exchange, {kPictureStandard, kPictureCustom}, picture);
    // A negative index, with no button checked, falls back to the standard choice.
    m_pictureChoice = picture < 0 ? 0 : picture;
    int help = m_helpChoice;
    k52::ui::DDX_Radio(exchange, {kHelpStandard, kHelpCustom}, help);
    m_helpChoice = help < 0 ? 0 : help;
}

bool CIhmDlgConfigMacro::OnCommand(int id)
{
    switch (id) {
    case kOk:
        OnOK();
        return true;
    case kCancel:
        OnCancel();
        return true;
    case kPictureStandard:
    case kPictureCustom:
        OnPictureChoice();
        return true;
    case kChoosePicture:
        OnChoosePicture();
        // The chooser can change the picture choice either way, so the radio buttons are brought
        // back in line with it.
        LoadChoices();
        return true;
    case kHelpStandard:
        OnStandardHelp();
        return true;
    case kHelpCustom:
        OnCustomHelp();
        return true;
    case kChooseHelp:
        OnChooseHelp();
        return true;
    default:
        return CIhmDlgHelp::OnCommand(id);
    }
}

void CIhmDlgConfigMacro::OnCancel()
{
    // Disabling the button is not enough, as a cancel can also come from the keyboard or the
    // window frame; this stops those that arrive here.
    if (m_allowCancel == 0)
        return;
    CIhmDlgHelp::OnCancel();
}

// A missing document, or a block list that is not a program graph, counts as no; OnOK then does
// nothing.
bool CIhmDlgConfigMacro::HasProgramGraph() const
{
    return m_document && dynamic_cast<CFctGraphe*>(m_document->GetBlockList()) != nullptr;
}

// Shows the reason, then selects the whole identifier so that the next typing replaces it.
void CIhmDlgConfigMacro::RefuseIdentifier(std::uint32_t text)
{
    MessageBoxId(text, kBaseMbOk);
    auto* identifier = Item<QPlainTextEdit>(kIdentifier);
    identifier->setFocus();
    identifier->selectAll();
}

void CIhmDlgConfigMacro::CommitGridEdits()
{
    // A name still in its cell editor counts as typed: the editor reports
    // it as its delegate does when it closes.
    for (CIhmCtrlGrid* grid : {m_inputs, m_outputs})
        for (int row = 0; row < grid->rowCount(); ++row)
            if (QWidget* editor = grid->indexWidget(grid->model()->index(row, kNameColumn))) {
                emit grid->itemDelegate()->commitData(editor);
                emit grid->itemDelegate()->closeEditor(editor, QAbstractItemDelegate::NoHint);
            }
}

void CIhmDlgConfigMacro::LoadChoices()
{
    // Only the radio groups: the edits may hold text not read yet.
    k52::ui::DataExchange load(*this, false);
    // The exchange works on copies, so the members keep their values while the buttons are set.
    int picture = m_pictureChoice;
    k52::ui::DDX_Radio(load, {kPictureStandard, kPictureCustom}, picture);
    int help = m_helpChoice;
    k52::ui::DDX_Radio(load, {kHelpStandard, kHelpCustom}, help);
}

// Checks first and writes to the definition afterwards, with the cheap test of the text ahead of
// the help step and the search for duplicates. Each refusal returns with the dialog still open.
void CIhmDlgConfigMacro::OnOK()
{
    CommitGridEdits();
    if (!UpdateData(true) || !m_definition || !HasProgramGraph())
        return;
    // The text checked is the one kept: blanks at its end would end up in
    // the library folder's name.
    const QString identifier = TrimmedRight(m_identifierText);
    // The check returns the id of the message to show, or 0 when the text is accepted.
    if (const std::uint32_t refused = CheckMacroIdentifierText(identifier)) {
        RefuseIdentifier(refused);
        return;
    }
    // Must precede IsValid, which passes this member on as the new identifier.
    m_identifierText = identifier;
    if (!IsValid())
        return;
    // A caller can switch the uniqueness test off with m_skipUniqueness.
    if (m_skipUniqueness == 0 && IsMacroIdentifierUsedElsewhere(*m_definition, identifier)) {
        RefuseIdentifier(kTextIdentifierUsed);
        return;
    }
    if (identifier != m_definition->GetIdentifierLines())
        m_definition->SetIdentifier(identifier);
    // The standard picture carries the identifier too: it is drawn again
    // whichever picture the macro shows.
    m_definition->BuildPicture();
    // The custom picture is kept only if it still renders to an image. Otherwise the macro falls
    // back to the standard one, and the choice is reset so that the index set below agrees.
    if (m_pictureChoice == 1 && !CustomPicture(*m_definition, kBlockPreviewSide).IsNull()) {
        m_definition->BuildCustomPictureBitmap();
        m_definition->BuildCustomPicture();
    } else {
        m_pictureChoice = 0;
        ReleaseCustomPicture(*m_definition);
    }
    m_definition->SetPictureIndex(m_pictureChoice == 1 ? kPictureIndexCustom : 0);
    // Each row keeps the pin it was made for: a pin without a row (its
    // inner block is missing) keeps its name.
    for (const auto& [grid, rows] : {std::pair{m_inputs, &m_inputRows}, std::pair{m_outputs, &m_outputRows}})
        for (int row = 0; row < static_cast<int>(rows->size()); ++row)
            (*rows)[static_cast<std::size_t>(row)].pin->m_label = grid->CellText(row, kNameColumn);
    m_definition->SetMacroName(m_name);
    EndDialog(k52::ui::kIdOk);
}

// Hands the help choice to ApplyMacroHelpStep with the opening and new identifiers, so it does
// more than look at values. An outcome text of 0 means success; another value is the message to
// show, and OK stops there.
bool CIhmDlgConfigMacro::IsValid()
{
    MacroHelpStep step;
    step.custom = m_helpChoice == 1;
    step.chosenFile = m_chosenHelpFile;
    step.newText = m_identifierText;
    step.oldText = m_identifierAtOpening;
    const MacroHelpOutcome outcome = ApplyMacroHelpStep(step);
    if (outcome.text == 0)
        return true;
    MessageBoxIdStr(outcome.text, outcome.argument, kBaseMbOk | kBaseMbIconError);
    return false;
}

// Without a usable picture the handle is null, which clears the preview and hides it.
void CIhmDlgConfigMacro::ShowPicturePreview(int side)
{
    const k52::platform::PictureHandle picture =
        m_definition ? CustomPicture(*m_definition, side) : k52::platform::PictureHandle();
    m_preview->SetDrawSize(side, side);
    m_preview->SetBitmap(picture);
    m_preview->setVisible(!picture.IsNull());
}

// Reads the buttons first, acts on the new choice, then loads them again, because a cancelled or
// failed file choice can have put the choice back to standard.
void CIhmDlgConfigMacro::OnPictureChoice()
{
    UpdateData(true);
    if (m_pictureChoice == 0) {
        m_preview->SetBitmap({});
        m_preview->hide();
        // This changes the definition at once, without waiting for OK.
        if (m_definition)
            ReleaseCustomPicture(*m_definition);
    } else if (m_definition && !m_definition->GetPictureEntry()) {
        OnChoosePicture();
    }
    UpdateData(false);
}

void CIhmDlgConfigMacro::OnChoosePicture()
{
    k52::ui::FileChoice choice;
    choice.filters = {{LoadShellString(kTextPictureFiles) + QStringLiteral(" (*.bmp;*.jpg;*.gif)"),
                       QStringLiteral("*.bmp;*.jpg;*.gif")}};
    choice.defaultSuffix = QStringLiteral("bmp");
    // Remembers whether there was a picture before. If the choice is cancelled or fails, the
    // custom choice stands only when there is one to go back to.
    const bool loaded = m_definition && m_definition->GetPictureEntry();
    if (!k52::ui::ChooseFile(choice)) {
        if (!loaded)
            m_pictureChoice = 0;
        return;
    }
    // The program's pictures decode the file as an image only. A file that
    // holds none leaves the macro's picture as it was, and says so.
    IFctPictureStore* store = m_document ? m_document->GetPictureStore() : nullptr;
    IFctPictureEntry* entry = store ? store->FindOrLoad(choice.fileName) : nullptr;
    if (!m_definition || !entry || entry->MakeBlockBitmap().IsNull()) {
        if (!loaded)
            m_pictureChoice = 0;
        if (store)
            MessageBoxIdStr(kTextFileAccess, choice.fileName, kBaseMbOk | kBaseMbIconError);
        return;
    }
    // The entry is set before the bitmap is built, and the preview comes last because it renders
    // from the entry.
    m_definition->SetPictureEntry(entry);
    m_definition->BuildCustomPictureBitmap();
    m_pictureChoice = 1;
    ShowPicturePreview(kChosenPreviewSide);
}

// Mode 1 takes the help choice from the file picked in this dialog; another mode takes it from the
// sheet present in the library. Without a library folder the help controls are disabled and the
// choice is standard.
void CIhmDlgConfigMacro::UpdateHelpControls(int mode)
{
    // The folder is looked up under the opening identifier, not the text being edited, which may
    // not have a folder yet.
    const bool inLibrary = QFileInfo(GetWizardFolder(m_identifierAtOpening)).isDir();
    for (const int id : {kHelpStandard, kHelpCustom, kChooseHelp})
        GetDlgItem(id)->setEnabled(inLibrary);
    if (!inLibrary)
        m_helpChoice = 0;
    else if (mode == 1)
        m_helpChoice = m_chosenHelpFile.isEmpty() ? 0 : 1;
    else
        m_helpChoice = HasDocPdf(m_identifierAtOpening) ? 1 : 0;
    LoadChoices();
}

// m_helpChoice still holds the choice from before the click, so any value but 1 means that nothing
// changes.
void CIhmDlgConfigMacro::OnStandardHelp()
{
    if (m_helpChoice != 1)
        return;
    if (m_helpChoiceAtOpening == 1) {
        const QString question = LoadResString(kTextHelpDeleted) + u'\n' + LoadResString(kTextContinue);
        if (MessageBoxText(question, kBaseMbYesNo | kBaseMbIconQuestion) != kBaseIdYes) {
            // On a No, m_helpChoice is still 1, so loading moves the button back to custom.
            LoadChoices();
            return;
        }
    }
    // No file is touched here. With the chosen name empty, mode 1 sets the choice to 0, and
    // IsValid passes it on at OK.
    m_chosenHelpFile.clear();
    UpdateHelpControls(1);
}

void CIhmDlgConfigMacro::OnCustomHelp()
{
    // With neither a picked file nor a sheet at opening, custom help has nothing to show, so the
    // user must choose a file. Otherwise going back to custom needs no new choice.
    if (m_chosenHelpFile.isEmpty() && m_helpChoiceAtOpening != 1) {
        OnChooseHelp();
        return;
    }
    m_helpChoice = 1;
}

void CIhmDlgConfigMacro::OnChooseHelp()
{
    // The folder is kept in a static shared by all the dialogs of this kind in the run.
    const QString chosen = ChooseDocPdf(HelpSheetFolder());
    if (chosen.isEmpty()) {
        if (m_chosenHelpFile.isEmpty())
            m_helpChoice = 0;
        LoadChoices();
        return;
    }
    m_helpChoice = 1;
    // A sheet already in the library is replaced only after a Yes. On a No the choice remains
    // custom and m_chosenHelpFile keeps its earlier value.
    if (m_helpChoiceAtOpening == 1) {
        const QString question = LoadResString(kTextHelpExists) + u'\n' + LoadResString(kTextContinue);
        if (MessageBoxText(question, kBaseMbYesNo | kBaseMbIconQuestion) != kBaseIdYes) {
            LoadChoices();
            return;
        }
    }
    m_chosenHelpFile = chosen;
    UpdateHelpControls(1);
}

void CIhmDlgConfigMacro::OnNameChanged()
{
    auto* name = Item<QLineEdit>(kName);
    if (name->text().size() <= kMaxName)
        return;
    // setText raises textChanged again, but the text now has kMaxName characters at most, so the
    // nested call returns at once. The caret goes to the end.
    name->setText(name->text().left(kMaxName));
    name->setCursorPosition(kMaxName);
}

// Runs after each user change of the identifier, and restores both the line break and the caret.
void CIhmDlgConfigMacro::OnIdentifierChanged()
{
    if (m_resplitting)
        return;
    auto* identifier = Item<QPlainTextEdit>(kIdentifier);
    // The key is used up by this change, so a later paste or other edit is not taken for a Delete
    // or Backspace.
    const MacroIdentifierKey key = std::exchange(m_lastKey, MacroIdentifierKey::kNone);
    const MacroIdentifierEdit edit =
        ResplitMacroIdentifier(identifier->toPlainText(), identifier->textCursor().position(), key);
    m_resplitting = true;
    if (edit.text != identifier->toPlainText())
        identifier->setPlainText(edit.text);
    // The caret is set even when the text is unchanged, and is limited to the text's length. If
    // setPlainText ran, it had moved the caret to the start.
    QTextCursor caret = identifier->textCursor();
    caret.setPosition(std::min(edit.caret, static_cast<int>(edit.text.size())));
    identifier->setTextCursor(caret);
    identifier->ensureCursorVisible();
    m_resplitting = false;
}

// Sees events before the edits do, so the key is already noted when the change it causes reaches
// OnIdentifierChanged.
bool CIhmDlgConfigMacro::eventFilter(QObject* watched, QEvent* event)
{
    QWidget* identifier = GetDlgItem(kIdentifier);
    if (watched == identifier && event->type() == QEvent::KeyPress) {
        auto* press = static_cast<QKeyEvent*>(event);
        const int key = press->key();
        // The identifier breaks its line itself: Enter there is the
        // dialog's, which presses OK.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            keyPressEvent(press);
            // Returning true keeps the edit from inserting a line break of its own.
            return true;
        }
        m_lastKey = key == Qt::Key_Delete      ? MacroIdentifierKey::kDelete
                    : key == Qt::Key_Backspace ? MacroIdentifierKey::kBackspace
                                               : MacroIdentifierKey::kNone;
    }
    // Leaving either edit stores what was typed, so a later load of the controls does not bring
    // back older text.
    if (event->type() == QEvent::FocusOut && (watched == identifier || watched == GetDlgItem(kName)))
        UpdateData(true);
    return CIhmDlgHelp::eventFilter(watched, event);
}
