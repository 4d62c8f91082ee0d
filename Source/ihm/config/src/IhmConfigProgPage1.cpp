/*
 * Edits a program's title, author, version, comment and label on a property page. DoDataExchange
 * moves the values between controls and members and checks lengths, code page and version range,
 * and leaving one of the title, author or version fields triggers those checks. The label is
 * either the default or a custom text: the radio choice enables the label field and is mirrored
 * into m_customLabelFlag. OnInitPage derives the choice from that flag, so the flag has to be set
 * before the page is initialised. FilterLabel removes characters a label may not hold as soon as
 * they appear.
 */
#include "config/IhmConfigProgPage1.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/BaseRessources.h"
#include "platform/CodePage1252Qt.h"
#include "platform/ui/DataExchange.h"

namespace {

enum : int {
    kTitleLabel = 8280,
    kTitle = 8282,
    kAuthorLabel = 8281,
    kAuthor = 8283,
    kVersionLabel = 8284,
    kVersionMajor = 8285,
    kVersionMinor = 8288,
    kCommentLabel = 8286,
    kComment = 8289,
    kDefaultLabel = 2361,
    kCustomLabel = 2362,
    kLabelGroup = 2375,
    kLabel = 2310,
    kTitleIcon = 8715,
    kAuthorIcon = 8716,
    kVersionIcon = 8717,
};

constexpr std::uint32_t kTitlePicture = 1064;
constexpr std::uint32_t kAuthorPicture = 1062;
constexpr std::uint32_t kVersionPicture = 1065;

constexpr std::uint32_t kTextTitle = 36003;
constexpr std::uint32_t kTextAuthor = 36004;
constexpr std::uint32_t kTextVersion = 36005;
constexpr std::uint32_t kTextComment = 36006;
constexpr std::uint32_t kTextDefaultLabel = 10024;
constexpr std::uint32_t kTextCustomLabel = 10008;
constexpr std::uint32_t kTextLabelGroup = 10012;
constexpr std::uint32_t kTextOutsideCodePage = 37681;

// One guard for the whole process: the filter's own write-back must not
// filter again.
bool g_filteringLabel = false;

bool IsLabelCharacter(QChar c)
{
    // Only unaccented Latin letters, digits and the space pass. An é is dropped here, although the
    // title and author fields accept it.
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u' ';
}

// Title and author are stored as 8-bit Windows-1252 text: a character the
// code page lacks would silently become '?' in the project, so it is refused
// while the user can still change it.
void DDV_Cp1252(k52::ui::DataExchange& exchange, const QString& value)
{
    if (exchange.IsSaving() && !k52::platform::FitsCp1252(value))
        exchange.Refuse(LoadShellString(kTextOutsideCodePage));
}

}  // namespace

CIhmConfigProgPage1::CIhmConfigProgPage1(QWidget* parent) : CIhmPropertyPage(kTemplate, kCaption, parent) {}

void CIhmConfigProgPage1::CreateControls()
{
    auto* form = new QFormLayout(this);
    // A field's caption, after its icon when it has one.
    const auto caption = [&](int labelId, std::uint32_t text, int iconId, std::uint32_t picture) -> QWidget* {
        auto* label = new QLabel(LoadShellString(text), this);
        SetControl(labelId, label);
        if (iconId == 0)
            return label;
        // A form row takes a single widget as its caption, so icon and label are wrapped in a cell
        // of their own.
        auto* cell = new QWidget(this);
        auto* row = new QHBoxLayout(cell);
        row->setContentsMargins(0, 0, 0, 0);
        QLabel* icon = ResourceIcon(picture, cell);
        SetControl(iconId, icon);
        row->addWidget(icon);
        row->addWidget(label, 1);
        return cell;
    };
    const auto add = [&](int labelId, std::uint32_t text, int id, QWidget* control, int iconId = 0,
                         std::uint32_t picture = 0) {
        SetControl(id, control);
        form->addRow(caption(labelId, text, iconId, picture), control);
    };
    auto* title = new QLineEdit(this);
    title->setMaxLength(kTitleChars);
    add(kTitleLabel, kTextTitle, kTitle, title, kTitleIcon, kTitlePicture);
    auto* author = new QLineEdit(this);
    author->setMaxLength(kAuthorChars);
    add(kAuthorLabel, kTextAuthor, kAuthor, author, kAuthorIcon, kAuthorPicture);
    // Major and minor number share one form row, so the add helper, which places one control per
    // row, is not used and each edit is registered by hand.
    auto* versions = new QWidget(this);
    auto* versionRow = new QHBoxLayout(versions);
    versionRow->setContentsMargins(0, 0, 0, 0);
    for (int id : {kVersionMajor, kVersionMinor}) {
        auto* edit = new QLineEdit(versions);
        // Without a validator any text can be typed; the range 0 to 255 is checked in
        // DoDataExchange.
        edit->setValidator(nullptr);
        versionRow->addWidget(edit);
        SetControl(id, edit);
    }
    form->addRow(caption(kVersionLabel, kTextVersion, kVersionIcon, kVersionPicture), versions);
    auto* comment = new QPlainTextEdit(this);
    comment->setTabChangesFocus(true);  // Tab goes on to the next control
    add(kCommentLabel, kTextComment, kComment, comment);

    auto* group = new QLabel(LoadShellString(kTextLabelGroup), this);
    SetControl(kLabelGroup, group);
    form->addRow(group);
    // Radio buttons with the same parent exclude each other in Qt. Another one created directly on
    // this page would join the pair.
    auto* defaultLabel = new QRadioButton(LoadShellString(kTextDefaultLabel), this);
    auto* customLabel = new QRadioButton(LoadShellString(kTextCustomLabel), this);
    SetControl(kDefaultLabel, defaultLabel);
    SetControl(kCustomLabel, customLabel);
    form->addRow(defaultLabel);
    auto* label = new QLineEdit(this);
    label->setMaxLength(kLabelChars);
    SetControl(kLabel, label);
    form->addRow(customLabel, label);
    // The textChanged signal also fires when code sets the text, so a label loaded into the field
    // is filtered just like a typed one.
    connect(label, &QLineEdit::textChanged, this, [label] { FilterLabel(*label); });
    // Leaving a field reads the controls, so its checks apply at once.
    for (int id : {kTitle, kAuthor, kVersionMajor, kVersionMinor})
        connect(Item<QLineEdit>(id), &QLineEdit::editingFinished, this, [this] { ReadControlsOnLeavingField(); });
}

void CIhmConfigProgPage1::OnInitPage()
{
    // Any flag value other than 1 selects the default label. The flag itself is left as it is
    // until the user clicks one of the radio buttons.
    m_labelChoice = m_customLabelFlag == 1 ? 1 : 0;
}

void CIhmConfigProgPage1::DoDataExchange(k52::ui::DataExchange& exchange)
{
    if (SkipExchange(exchange))
        return;
    using namespace k52::ui;
    // Each check comes after the transfer of its own field, because on saving it tests the value
    // just read.
    DDX_Text(exchange, kTitle, m_title);
    DDV_MaxChars(exchange, m_title, kTitleChars);
    DDV_Cp1252(exchange, m_title);
    DDX_Text(exchange, kAuthor, m_author);
    DDV_MaxChars(exchange, m_author, kAuthorChars);
    DDV_Cp1252(exchange, m_author);
    DDX_Text(exchange, kVersionMajor, m_versionMajor);
    DDV_MinMaxInt(exchange, m_versionMajor, 0, 255);
    DDX_Text(exchange, kVersionMinor, m_versionMinor);
    DDV_MinMaxInt(exchange, m_versionMinor, 0, 255);
    DDX_Text(exchange, kComment, m_comment);
    DDX_Radio(exchange, {kDefaultLabel, kCustomLabel}, m_labelChoice);
    DDX_Text(exchange, kLabel, m_label);
    DDV_MaxChars(exchange, m_label, kLabelChars);
    if (!exchange.IsSaving())
        ApplyLabelChoice();
}

bool CIhmConfigProgPage1::OnCommand(int id)
{
    if (id != kDefaultLabel && id != kCustomLabel)
        return CIhmPropertyPage::OnCommand(id);
    // The order counts: UpdateData refreshes m_labelChoice, from which the field state and the
    // flag are then derived.
    UpdateData(true);
    ApplyLabelChoice();
    m_customLabelFlag = m_labelChoice == 1 ? 1 : 0;
    return true;
}

void CIhmConfigProgPage1::ApplyLabelChoice()
{
    // Disabling the field does not clear it, so a custom text is still there when the user
    // switches back.
    if (QWidget* label = GetDlgItem(kLabel))
        label->setEnabled(m_labelChoice == 1);
}

// Rebuilds the text from the allowed characters and keeps the cursor or selection at the same
// characters. For "ab-c" with the cursor at 3, the dash at index 2 is dropped and lies before the
// cursor, so the text becomes "abc" and the cursor moves to 2.
void CIhmConfigProgPage1::FilterLabel(QLineEdit& edit)
{
    if (g_filteringLabel)
        return;
    const QString text = edit.text();
    const bool hasSelection = edit.hasSelectedText();
    int start = hasSelection ? edit.selectionStart() : edit.cursorPosition();
    int end = hasSelection ? edit.selectionEnd() : start;
    // The index runs over the unfiltered text, so it is compared with the original positions. With
    // "--a" and the cursor at 2, both dashes count and the cursor ends at 0; compared with the
    // shrinking value, the second dash would be missed and the cursor would stop at 1.
    const int oldStart = start;
    const int oldEnd = end;
    QString kept;
    for (int i = 0; i < text.size(); ++i) {
        if (IsLabelCharacter(text[i])) {
            kept += text[i];
            continue;
        }
        if (i < oldStart)
            --start;
        if (i < oldEnd)
            --end;
    }
    // Calling setText moves the cursor to the end and clears the undo history, so text that needs
    // no change is left alone.
    if (kept == text)
        return;
    g_filteringLabel = true;
    edit.setText(kept);
    // A selection that held only removed characters has shrunk to nothing and becomes a plain
    // cursor position. Otherwise setSelection expects a start and a length, not an end.
    if (start == end)
        edit.setCursorPosition(start);
    else
        edit.setSelection(start, end - start);
    g_filteringLabel = false;
}
