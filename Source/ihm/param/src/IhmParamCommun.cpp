/*
 * Builds and runs the property page for a block's comment, its display options and, for two block
 * families with more than one picture, the choice of a standard or custom picture. The constructor
 * creates the controls with the picture part hidden; OnInitDialog then fills in the texts and
 * shows, hides or greys controls to suit the block. DoDataExchange carries values between controls
 * and members, while the picture handlers keep the radios, the list row, m_pictureChoice and
 * m_pictureIndex in step. A custom picture stays with the page until OnOK hands it to the block
 * through ApplyCustomPictures.
 */
#include "param/IhmParamCommun.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTextBlock>
#include <QTextLayout>
#include <QVBoxLayout>

#include "app/BaseRessources.h"
#include "doc/IhmProjetDoc.h"
#include "fct/FctBase.h"
#include "fct/FctCompileServices.h"
#include "fct/FctMacro.h"
#include "fct/FctMacroDef.h"
#include "fct/FctWizardFolder.h"
#include "platform/gfx/QtPicture.h"
#include "platform/ui/ModalRun.h"
#include "param/IhmParamPropSheet.h"

namespace {

constexpr int kMaxCheckText = 80;
constexpr std::uint32_t kTextShowMacro = 41651;
constexpr std::uint32_t kTextOpenHelpDocument = 41786;
constexpr std::uint32_t kTextAutoInsert = 41994;
constexpr std::uint32_t kTextStandard = 41577;
constexpr std::uint32_t kTextCustom = 41576;
constexpr std::uint32_t kTextInactive = 41867;
constexpr std::uint32_t kTextActive = 41868;
// Side in pixels of the two preview squares; ShowPreview stretches a picture to it without keeping
// its proportions.
constexpr int kPreviewSize = 43;
constexpr std::uint32_t kTextPictureFiles = 36017;
// The picture list's width in the template, in dialog units, and what its
// height holds beside one tile and the horizontal scroll bar.
constexpr int kPictureListWidthUnits = 173;
constexpr int kPictureListMargin = 4;

// The check boxes' texts come through the resource store, 80 characters at most.
QString CheckText(std::uint32_t number)
{
    return LoadShellString(number).left(kMaxCheckText);
}

}  // namespace

// Registers the controls under their ids, which is how Item and GetDlgItem find them later. The
// labels, boxes and macro buttons stay without text until OnInitDialog.
CIhmParamCommun::CIhmParamCommun(QWidget* parent) : CIhmPropPage(kTemplate, parent)
{
    setWindowTitle(LoadShellString(CIhmParamPropSheet::kTextComments));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(this);
    auto* inner = new QVBoxLayout(group);
    auto* autoComment = new QLabel(group);
    autoComment->setWordWrap(true);
    m_commentEdit = new QPlainTextEdit(group);
    m_commentEdit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Return breaks a line; Tab goes on to the next control, as in a dialog.
    m_commentEdit->setTabChangesFocus(true);
    // The fixed width decides where the text wraps, and CommentWithSoftBreaks stores those wraps.
    // Another width or font therefore changes the saved comment.
    m_commentEdit->setFixedSize(230, 49);
    inner->addWidget(autoComment);
    inner->addWidget(m_commentEdit);
    SetControl(kCommentGroup, group);
    SetControl(kAutoComment, autoComment);
    SetControl(kComment, m_commentEdit);
    for (const int id : {kAutoInsert, kShowComment, kShowBlockNumber, kShowSupervision}) {
        auto* box = new QCheckBox(group);
        inner->addWidget(box);
        SetControl(id, box);
        // The auto-insert box has no handler of its own: its tick reaches m_autoInsert with the
        // next UpdateData(true), at the latest in OnOK.
        if (id != kAutoInsert)
            connect(box, &QCheckBox::clicked, this, [this] { UpdateData(true); });
    }
    // An explicit hide outlasts the showing of the page, so the box stays invisible.
    // DoDataExchange leaves it out as well.
    Item<QCheckBox>(kShowSupervision)->hide();
    // Both buttons stay hidden until OnInitDialog finds a block of macro type.
    for (const int id : {kShowMacro, kOpenHelpDocument}) {
        auto* button = new QPushButton(group);
        button->hide();
        inner->addWidget(button);
        SetControl(id, button);
    }
    connect(Item<QPushButton>(kOpenHelpDocument), &QPushButton::clicked, this, [this] { OnOpenHelpDocument(); });
    connect(Item<QPushButton>(kShowMacro), &QPushButton::clicked, this, [this] { OnShowMacro(); });
    layout->addWidget(group);
    BuildPictureControls(*layout);
    layout->addStretch();
}

// Creates the picture part for each page but leaves it hidden, so that DoDataExchange can use the
// radios even for a block without a picture choice. ShowPictureChoice brings it into view.
void CIhmParamCommun::BuildPictureControls(QLayout& layout)
{
    auto* standard = new QGroupBox(this);
    auto* standardLayout = new QVBoxLayout(standard);
    auto* list = new CIhmOwnerDrawListBox(standard);
    list->SetItemSource(this);
    standardLayout->addWidget(list);
    // The two radios share a parent, which makes them exclusive: checking one in DoDataExchange
    // clears the other.
    auto* standardRadio = new QRadioButton(standard);
    auto* customRadio = new QRadioButton(standard);
    standardLayout->addWidget(standardRadio);
    standardLayout->addWidget(customRadio);
    auto* custom = new QGroupBox(this);
    auto* customLayout = new QGridLayout(custom);
    const int ids[] = {kInactiveLabel, kActiveLabel, kCustomPreview, kActivePreview};
    // Fills the grid two by two: i = 1 lands in row 0, column 1, and i = 2 in row 1, column 0. The
    // inactive side is thus on the left with its preview beneath, the active side on the right.
    for (int i = 0; i < 4; ++i) {
        auto* label = new QLabel(custom);
        if (i >= 2)
            label->setFixedSize(kPreviewSize, kPreviewSize);
        customLayout->addWidget(label, i / 2, i % 2);
        SetControl(ids[i], label);
    }
    for (const int id : {kChooseCustom, kChooseActive}) {
        auto* button = new QPushButton(QStringLiteral("..."), custom);
        customLayout->addWidget(button, 2, id == kChooseCustom ? 0 : 1);
        SetControl(id, button);
    }
    layout.addWidget(standard);
    layout.addWidget(custom);
    SetControl(kStandardGroup, standard);
    SetControl(kCustomGroup, custom);
    SetControl(kPictureList, list);
    SetControl(kStandardRadio, standardRadio);
    SetControl(kCustomRadio, customRadio);
    for (const int id : {kStandardGroup, kCustomGroup, kPictureList, kStandardRadio, kCustomRadio, kInactiveLabel,
                         kActiveLabel, kCustomPreview, kActivePreview, kChooseCustom, kChooseActive})
        GetDlgItem(id)->hide();
    // Qt emits clicked for the person's action and not for setChecked, so the radio that
    // DoDataExchange sets does not call OnPictureRadio.
    connect(standardRadio, &QRadioButton::clicked, this, [this] { OnPictureRadio(); });
    connect(customRadio, &QRadioButton::clicked, this, [this] { OnPictureRadio(); });
    // A picture chosen with the keys as well as with the mouse; a click on the
    // chosen picture counts too.
    connect(list, &QListWidget::currentRowChanged, this, [this] { OnPictureSelected(); });
    // A click on another tile raises this signal after currentRowChanged, so OnPictureSelected
    // runs twice and must give the same result the second time.
    connect(list, &QListWidget::itemClicked, this, [this] { OnPictureSelected(); });
    connect(list, &QListWidget::itemDoubleClicked, this, [this] { OnPictureDoubleClicked(); });
    connect(Item<QPushButton>(kChooseCustom), &QPushButton::clicked, this, [this] { OnChooseCustomPicture(false); });
    connect(Item<QPushButton>(kChooseActive), &QPushButton::clicked, this, [this] { OnChooseCustomPicture(true); });
}

// Lets the person pick an image file for the inactive or the active picture. It needs a block: its
// buttons become visible through ShowPictureChoice, which OnInitDialog calls after checking
// m_block.
void CIhmParamCommun::OnChooseCustomPicture(bool active)
{
    // The choice turns to custom before the file dialog opens and stays so after a cancel. OnOK
    // falls back to a standard picture if there is still no custom preview.
    m_pictureChoice = 1;
    m_pictureIndex = kPictureIndexCustom;
    UpdateData(false);
    k52::ui::FileChoice choice;
    choice.filters = {{LoadShellString(kTextPictureFiles) + QStringLiteral(" (*.bmp;*.jpg;*.gif)"),
                       QStringLiteral("*.bmp;*.jpg;*.gif")}};
    choice.defaultSuffix = QStringLiteral("bmp");
    if (const IFctPictureEntry* current = active ? m_block->GetActivePictureEntry() : m_block->GetPictureEntry())
        choice.fileName = current->GetPictureName();
    if (!k52::ui::ChooseFile(choice))
        return;
    m_pictureChanged = 1;
    // The store decodes the file as an image only; a file that is none
    // gives an entry without picture, so no preview and no custom choice.
    IFctDocument* document = GetActiveProjetDoc();
    IFctPictureStore* store = document ? document->GetPictureStore() : nullptr;
    // Without a document or a store the entry is null; ApplyCustomPictures then leaves the block's
    // existing entry alone.
    IFctPictureEntry* entry = store ? store->FindOrLoad(choice.fileName) : nullptr;
    (active ? m_newActivePicture : m_newPicture) = entry;
    const int preview = active ? kActivePreview : kCustomPreview;
    // Cleared first because ShowPreview leaves the label untouched when there is no image. An old
    // preview left standing would also make OnOK accept the custom choice.
    Item<QLabel>(preview)->clear();
    if (entry)
        ShowPreview(preview, entry->MakeBlockBitmap());
}

// Sizes and fills the picture list and sets the choice from m_pictureIndex. The radios themselves
// change with the UpdateData(false) that OnInitDialog runs afterwards.
void CIhmParamCommun::ShowPictureChoice()
{
    for (const int id :
         {kPictureList, kStandardRadio, kStandardGroup, kCustomRadio, kCustomPreview, kChooseCustom, kCustomGroup})
        GetDlgItem(id)->show();
    // The second label, preview and button appear just for a block that has an active picture at
    // index 0.
    if (m_block->HasActivePicture(0))
        for (const int id : {kInactiveLabel, kActivePreview, kChooseActive, kActiveLabel})
            GetDlgItem(id)->show();
    GetDlgItem(kShowSupervision)->hide();
    Item<QRadioButton>(kStandardRadio)->setText(LoadShellString(kTextStandard));
    Item<QRadioButton>(kCustomRadio)->setText(LoadShellString(kTextCustom));
    Item<QLabel>(kInactiveLabel)->setText(LoadShellString(kTextInactive));
    Item<QLabel>(kActiveLabel)->setText(LoadShellString(kTextActive));
    auto* list = Item<CIhmOwnerDrawListBox>(kPictureList);
    // The template's width; one tile as large as the block high, with the
    // horizontal scroll bar: the tiles stand side by side in columns of the
    // block's width and the list scrolls sideways through them.
    const QSize tile = GetTileSize();
    const int count = m_block->GetPictureCount();
    // Room for the frame on both sides, but at least 4 pixels: a frame of 1 gives 4, a frame of 3
    // gives 6.
    const int margin = std::max(kPictureListMargin, 2 * list->frameWidth());
    // A horizontal dialog unit is a quarter of the average character width. With characters 6
    // pixels wide the list becomes 173 * 6 / 4 = 259 pixels wide.
    list->setFixedSize(kPictureListWidthUnits * QFontMetrics(font()).averageCharWidth() / 4,
                       tile.height() + list->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + margin);
    list->SetColumnWidth(tile.width());
    // The picture shown as chosen at the opening is no choice of the person's.
    const QSignalBlocker opening(list);
    // The items carry no data here: the row number is the block's picture index, so the rows must
    // stay in that order.
    for (int i = 0; i < count; ++i)
        list->AddItem();
    if (m_pictureIndex == kPictureIndexCustom) {
        m_pictureChoice = 1;
        // Row 0 is made current although the custom picture is in use, so that a change to the
        // standard radio finds a valid row instead of -1.
        list->setCurrentRow(0);
        ShowPreview(kCustomPreview, m_block->GetCustomPicture());
        ShowPreview(kActivePreview, m_block->GetCustomActivePicture());
    } else {
        m_pictureChoice = 0;
        list->setCurrentRow(m_pictureIndex);
    }
}

// The size is at least 1 by 1, even without a block or with one that reports zero, so the column
// width and list height stay positive.
QSize CIhmParamCommun::GetTileSize() const
{
    const k52::platform::SurfaceSize size = m_block ? m_block->GetSize() : k52::platform::SurfaceSize{};
    return {std::max(size.cx, 1), std::max(size.cy, 1)};
}

// Gives an empty handle without a block or for an index out of range; with three pictures, 0 to 2
// are accepted.
k52::platform::PictureHandle CIhmParamCommun::GetItemPicture(int index) const
{
    return m_block && index >= 0 && index < m_block->GetPictureCount() ? m_block->GetPicture(index)
                                                                       : k52::platform::PictureHandle();
}

void CIhmParamCommun::ShowPreview(int id, const k52::platform::PictureHandle& picture)
{
    // A missing or null image leaves the label as it was, so a caller replacing a preview has to
    // clear it first.
    if (const QImage* image = k52::platform::GetQtImage(picture); image && !image->isNull())
        Item<QLabel>(id)->setPixmap(QPixmap::fromImage(
            image->scaled(kPreviewSize, kPreviewSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
}

void CIhmParamCommun::OnPictureRadio()
{
    UpdateData(true);
    // The index follows the radio that UpdateData(true) has just read: the custom marker for
    // choice 1, otherwise the current row of the list.
    m_pictureIndex = m_pictureChoice == 1 ? kPictureIndexCustom : Item<QListWidget>(kPictureList)->currentRow();
}

// Picking a tile also means going back to the standard pictures, so index, choice and radio change
// together.
void CIhmParamCommun::OnPictureSelected()
{
    m_pictureIndex = Item<QListWidget>(kPictureList)->currentRow();
    m_pictureChoice = 0;
    m_pictureChanged = 1;
    UpdateData(false);
    // OnPictureRadio reads the radios back, so the standard one has to be checked by now. With the
    // custom radio still on, it would turn the choice back to 1 and overwrite the index.
    OnPictureRadio();
}

void CIhmParamCommun::OnPictureDoubleClicked()
{
    // The first click of the pair has already run OnPictureSelected, so the standard radio is on
    // when OK reads the controls.
    m_pictureIndex = Item<QListWidget>(kPictureList)->currentRow();
    m_pictureChanged = 1;
    // The dialog closes as OK with that picture.
    if (auto* host = GetSheet() ? qobject_cast<k52::ui::Dialog*>(GetSheet()->parentWidget()) : nullptr)
        host->OnCommand(k52::ui::kIdOk);
}

// Fills the page and adapts it to the block. Values and texts come first, since they are wanted
// even without a block or an active project; what follows the early return relies on both.
void CIhmParamCommun::OnInitDialog()
{
    CIhmPropPage::OnInitDialog();
    UpdateData(false);
    Item<QGroupBox>(kCommentGroup)->setTitle(CheckText(34001));
    Item<QCheckBox>(kShowComment)->setText(CheckText(34002));
    Item<QCheckBox>(kShowBlockNumber)->setText(CheckText(34003));
    Item<QCheckBox>(kShowSupervision)->setText(CheckText(34004));
    Item<QCheckBox>(kAutoInsert)->setText(LoadShellString(kTextAutoInsert));
    Item<QPushButton>(kShowMacro)->setText(LoadShellString(kTextShowMacro));
    Item<QPushButton>(kOpenHelpDocument)->setText(LoadShellString(kTextOpenHelpDocument));
    if (!m_block || !GetActiveProjetDoc())
        return;
    // Read-only rather than disabled, so the comment can still be scrolled and selected.
    if (m_docMode != kModeEdition)
        m_commentEdit->setReadOnly(true);
    if (m_block->IsMacroType()) {
        GetDlgItem(kShowMacro)->show();
        GetDlgItem(kOpenHelpDocument)->show();
    }
    // Another kind of document gives a null project here and leaves the macro button enabled.
    auto* project = dynamic_cast<CIhmProjetDoc*>(GetActiveProjetDoc());
    if (project && (project->AreMacrosLocked() || project->IsImportDocument()))
        GetDlgItem(kShowMacro)->setEnabled(false);
    if (m_block->IsMacroType() && !HasDocPdf(MacroIdentifier()))
        GetDlgItem(kOpenHelpDocument)->setEnabled(false);
    // Without an automatic comment there is nothing to insert, so the label and its box go
    // together.
    if (!m_block->HasAutoComment()) {
        GetDlgItem(kAutoComment)->hide();
        GetDlgItem(kAutoInsert)->hide();
    }
    const std::uint32_t family = m_block->GetFamily();
    if (m_block->GetPictureCount() > 1 && (family == kFamilyStandard || family == kFamilyStandardPictures))
        ShowPictureChoice();
    // A second time, because ShowPictureChoice may have changed m_pictureChoice and the radios
    // must show it.
    UpdateData(false);
}

// Moves the values one way or the other according to save. It returns true in both directions:
// nothing is validated here.
bool CIhmParamCommun::DoDataExchange(bool save)
{
    const auto check = [this, save](int id, int& field) {
        auto* box = Item<QCheckBox>(id);
        if (save)
            field = box->isChecked() ? 1 : 0;
        else
            box->setChecked(field != 0);
    };
    if (save) {
        m_comment = CommentWithSoftBreaks();
    } else {
        Item<QLabel>(kAutoComment)->setText(m_autoComment);
        // The text is replaced only when it differs, because setPlainText resets the cursor and
        // the undo history.
        if (m_commentEdit->toPlainText() != NormalisedComment())
            m_commentEdit->setPlainText(NormalisedComment());
    }
    check(kAutoInsert, m_autoInsert);
    check(kShowComment, m_showComment);
    check(kShowBlockNumber, m_showBlockNumber);
    if (save)
        m_pictureChoice = Item<QRadioButton>(kCustomRadio)->isChecked() ? 1 : 0;
    else
        Item<QRadioButton>(m_pictureChoice == 1 ? kCustomRadio : kStandardRadio)->setChecked(true);
    return true;
}

QString CIhmParamCommun::NormalisedComment() const
{
    QString text = m_comment;
    // The longer break goes first. Replacing \r\n first would turn \r\r\n into \r\n and leave a
    // stray \r in the text. Both kinds end as \n: A\r\r\nB\r\nC becomes three lines.
    text.replace(QStringLiteral("\r\r\n"), QStringLiteral("\n"));
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// Writes the comment as it looks on screen: \r\n between paragraphs and \r\r\n where a paragraph
// wraps. A paragraph shown as lines A and B, followed by paragraph C, gives A\r\r\nB\r\nC.
QString CIhmParamCommun::CommentWithSoftBreaks() const
{
    QString text;
    for (QTextBlock block = m_commentEdit->document()->begin(); block.isValid(); block = block.next()) {
        // The break goes before each paragraph except the first, so the text does not end with an
        // extra one.
        if (block != m_commentEdit->document()->begin())
            text += QStringLiteral("\r\n");
        const QString line = block.text();
        const QTextLayout* layout = block.layout();
        const int lines = layout ? layout->lineCount() : 0;
        // One line, or no layout yet: there is no wrap to record and the paragraph goes in whole.
        if (lines <= 1) {
            text += line;
            continue;
        }
        for (int i = 0; i < lines; ++i) {
            const QTextLine visual = layout->lineAt(i);
            text += line.mid(visual.textStart(), visual.textLength());
            if (i + 1 < lines)
                text += QStringLiteral("\r\r\n");
        }
    }
    return text;
}

// Gives an empty string when the block is no macro or has no definition.
QString CIhmParamCommun::MacroIdentifier() const
{
    const auto* macro = dynamic_cast<const CFctMacro*>(m_block);
    const CFctMacroDef* definition = macro ? macro->GetMacroDef() : nullptr;
    return definition ? definition->GetIdentifier() : QString();
}

void CIhmParamCommun::OnOpenHelpDocument()
{
    if (GetActiveProjetDoc() && m_block && m_block->IsMacroType())
        OpenDocPdf(MacroIdentifier());
}

// Closing goes through the dialog that is the sheet's parent; without a sheet, or under another
// kind of parent, the page stays open.
void CIhmParamCommun::OnShowMacro()
{
    if (GetActiveProjetDoc() && m_block && m_block->IsMacroType())
        if (IFctCompileHost* host = GetFctCompileHost())
            host->ShowMacroView(dynamic_cast<CFctMacro*>(m_block));
    // The dialog then closes as OK, whatever was shown.
    if (auto* host = GetSheet() ? qobject_cast<k52::ui::Dialog*>(GetSheet()->parentWidget()) : nullptr)
        host->OnCommand(k52::ui::kIdOk);
}

void CIhmParamCommun::OnOK()
{
    // Reads the controls first, since the fallback below depends on the radio as it stands now.
    UpdateData(true);
    // A custom choice without a custom picture falls back to the first
    // standard one, which the block then takes.
    if (m_pictureChoice == 1 && Item<QLabel>(kCustomPreview)->pixmap().isNull()) {
        m_pictureChoice = 0;
        m_pictureIndex = 0;
        m_pictureChanged = 1;
    }
    ApplyCustomPictures();
}

// Passes the picture choice to the block. For choice 0 the block changes only if it holds a custom
// picture or an entry; otherwise m_pictureIndex is not written here. For choice 1 a null new entry
// means none was picked, and the block keeps the one it has.
void CIhmParamCommun::ApplyCustomPictures()
{
    if (!m_block)
        return;
    if (m_pictureChoice == 0) {
        // Back to a standard picture: the block leaves its custom pictures
        // and their entries lose it as a user.
        if (!m_block->GetCustomPicture().IsNull() || m_block->GetPictureEntry()) {
            m_block->SetPictureIndex(m_pictureIndex);
            m_block->SetPictureEntry(nullptr);
            m_block->SetCustomPicture({});
            m_block->SetActivePictureEntry(nullptr);
            m_block->SetCustomActivePicture({});
        }
        return;
    }
    // The entries hand the block its 43 x 43 renderings and count it as a user.
    if (m_newPicture)
        m_block->SetPictureEntry(m_newPicture);
    if (m_newActivePicture)
        m_block->SetActivePictureEntry(m_newActivePicture);
}

// Receives the keys that the focused control did not use: the comment field takes Return for
// itself, so that key does not get here while typing.
void CIhmParamCommun::keyPressEvent(QKeyEvent* event)
{
    // Enter and Escape belong to the sheet (Escape cancels the dialog).
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        if (GetSheet())
            GetSheet()->setFocus();
    CIhmPropPage::keyPressEvent(event);
}
