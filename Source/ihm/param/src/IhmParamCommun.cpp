#include "param/IhmParamCommun.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextLayout>
#include <QVBoxLayout>

#include "app/BaseRessources.h"
#include "doc/IhmProjetDoc.h"
#include "fct/FctBase.h"
#include "fct/FctMacro.h"
#include "fct/FctMacroDef.h"
#include "fct/FctWizardFolder.h"
#include "param/IhmParamPropSheet.h"

namespace {

constexpr int kMaxCheckText = 80;
constexpr std::uint32_t kTextShowMacro = 41651;
constexpr std::uint32_t kTextOpenHelpDocument = 41786;
constexpr std::uint32_t kTextAutoInsert = 41994;

// The check boxes' texts come through the resource store, 80 characters at most.
QString CheckText(std::uint32_t number)
{
    return LoadShellString(number).left(kMaxCheckText);
}

}  // namespace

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
        if (id != kAutoInsert)
            connect(box, &QCheckBox::clicked, this, [this] { UpdateData(true); });
    }
    Item<QCheckBox>(kShowSupervision)->hide();
    for (const int id : {kShowMacro, kOpenHelpDocument}) {
        auto* button = new QPushButton(group);
        button->hide();
        inner->addWidget(button);
        SetControl(id, button);
    }
    connect(Item<QPushButton>(kOpenHelpDocument), &QPushButton::clicked, this, [this] { OnOpenHelpDocument(); });
    layout->addWidget(group);
    layout->addStretch();
}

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
    if (m_docMode != kModeEdition)
        m_commentEdit->setReadOnly(true);
    if (m_block->IsMacroType()) {
        GetDlgItem(kShowMacro)->show();
        GetDlgItem(kOpenHelpDocument)->show();
    }
    auto* project = dynamic_cast<CIhmProjetDoc*>(GetActiveProjetDoc());
    if (project && (project->AreMacrosLocked() || project->IsImportDocument()))
        GetDlgItem(kShowMacro)->setEnabled(false);
    if (m_block->IsMacroType() && !HasDocPdf(MacroIdentifier()))
        GetDlgItem(kOpenHelpDocument)->setEnabled(false);
    if (!m_block->HasAutoComment()) {
        GetDlgItem(kAutoComment)->hide();
        GetDlgItem(kAutoInsert)->hide();
    }
    UpdateData(false);
}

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
        if (m_commentEdit->toPlainText() != NormalisedComment())
            m_commentEdit->setPlainText(NormalisedComment());
    }
    check(kAutoInsert, m_autoInsert);
    check(kShowComment, m_showComment);
    check(kShowBlockNumber, m_showBlockNumber);
    return true;
}

QString CIhmParamCommun::NormalisedComment() const
{
    QString text = m_comment;
    text.replace(QStringLiteral("\r\r\n"), QStringLiteral("\n"));
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

QString CIhmParamCommun::CommentWithSoftBreaks() const
{
    QString text;
    for (QTextBlock block = m_commentEdit->document()->begin(); block.isValid(); block = block.next()) {
        if (block != m_commentEdit->document()->begin())
            text += QStringLiteral("\r\n");
        const QString line = block.text();
        const QTextLayout* layout = block.layout();
        const int lines = layout ? layout->lineCount() : 0;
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

void CIhmParamCommun::OnOK()
{
    UpdateData(true);
}

void CIhmParamCommun::keyPressEvent(QKeyEvent* event)
{
    // Enter and Escape belong to the sheet (Escape cancels the dialog).
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        if (GetSheet())
            GetSheet()->setFocus();
    CIhmPropPage::keyPressEvent(event);
}
