/*
 * Modal dialog that offers two choices, automatic or from a named file, and leaves the answer in
 * m_nChoice and m_strFile. The constructor ties the widgets to control ids and OnInitDialog fills
 * in the texts; later, UpdateData(true) moves what the user entered into the two members before
 * they are read. With the from-file choice, OnOK refuses to close until the name is that of an
 * existing file.
 */
#include "dialogs/IhmDlgContructionProg.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "app/BaseRessources.h"
#include "platform/MessageBox.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/ModalRun.h"

namespace {
constexpr std::uint32_t kTextChoose = 36113;
constexpr std::uint32_t kTextAutomatic = 36114;
constexpr std::uint32_t kTextFromFile = 36115;
constexpr std::uint32_t kTextTitle = 36116;
constexpr std::uint32_t kTextDiffers = 36117;
constexpr std::uint32_t kTextNotFound = 36118;
constexpr std::uint32_t kTextCancel = 36016;
constexpr std::uint32_t kTextMissing = 37556;
constexpr std::uint32_t kTextOpenFile = 61440;
// "/..." between the head and the rest; the head's own slash before the rest.
constexpr int kEllipsisLength = 4;
}  // namespace

// Drops directories after the head, from the left, until the rest fits. With maximum 25,
// "/home/user/projects/press/main.xyz" (34) loses "/user" and "/projects" and becomes
// "/home/.../press/main.xyz" (24). The file name is not cut, so one longer than maximum comes back
// whole.
QString ShortenPath(const QString& path, int maximum)
{
    if (path.size() <= maximum)
        return path;
    const qsizetype lastSlash = path.lastIndexOf(u'/');
    const QString fileName = path.mid(lastSlash + 1);
    if (fileName.size() > maximum || lastSlash <= 0)
        return fileName;
    // The head is the root and the first directory ("/home"), or the first
    // directory of a relative path.
    const qsizetype headEnd = path.indexOf(u'/', path.startsWith(u'/') ? 1 : 0);
    const QString head = path.left(headEnd);
    // The 1 is the slash before the file name. Past this test the head, the ellipsis and "/name"
    // are known to fit, so the loop below stops at the last slash at the latest and its indexOf
    // finds a slash each time.
    if (head.size() + fileName.size() + kEllipsisLength + 1 > maximum)
        return fileName;
    QString rest = path.mid(headEnd);  // starts with '/'
    while (rest.size() + head.size() + kEllipsisLength > maximum)
        rest = rest.mid(rest.indexOf(u'/', 1));
    return head + QStringLiteral("/...") + rest;
}

CIhmDlgContructionProg::CIhmDlgContructionProg(QWidget* parent) : CBaseDialog(kTemplate, parent)
{
    auto* layout = new QGridLayout(this);
    auto* explanation = new QLabel(this);
    explanation->setWordWrap(true);
    auto* automatic = new QRadioButton(this);
    auto* fromFile = new QRadioButton(this);
    auto* file = new QLineEdit(this);
    auto* browse = new QPushButton(QStringLiteral("..."), this);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    auto* cancel = new QPushButton(this);
    SetControl(kExplanation, explanation);
    SetControl(kAutomatic, automatic);
    SetControl(kFromFile, fromFile);
    SetControl(kFile, file);
    SetControl(kBrowse, browse);
    SetControl(k52::ui::kIdOk, ok);
    SetControl(k52::ui::kIdCancel, cancel);
    layout->addWidget(explanation, 0, 0, 1, 3);
    layout->addWidget(automatic, 1, 0, 1, 3);
    layout->addWidget(fromFile, 2, 0, 1, 3);
    layout->addWidget(file, 3, 0, 1, 2);
    layout->addWidget(browse, 3, 2);
    layout->addWidget(ok, 4, 1);
    layout->addWidget(cancel, 4, 2);
}

bool CIhmDlgContructionProg::OnInitDialog()
{
    using k52::ui::SetControlText;
    SetControlText(*this, kAutomatic, LoadShellString(kTextAutomatic));
    SetControlText(*this, kFromFile, LoadShellString(kTextFromFile));
    SetControlText(*this, k52::ui::kIdCancel, LoadShellString(kTextCancel));
    setWindowTitle(LoadShellString(kTextTitle));
    // With a file named, its sentence stands alone.
    const QString explanation =
        m_strFile.isEmpty()
            ? LoadShellString(kTextChoose).replace(QStringLiteral("%s"), LoadShellString(kTextNotFound))
            : LoadShellString(kTextDiffers).replace(QStringLiteral("%s"), ShortenPath(m_strFile, kShownPathLength));
    SetControlText(*this, kExplanation, explanation);
    // 0 is the automatic button, so the file field starts disabled to match.
    m_nChoice = 0;
    GetDlgItem(kFile)->setEnabled(false);
    return CBaseDialog::OnInitDialog();
}

void CIhmDlgContructionProg::DoDataExchange(k52::ui::DataExchange& exchange)
{
    k52::ui::DDX_Text(exchange, kFile, m_strFile);
    // The order in the list gives the value: 0 for automatic, 1 for from file, which OnOK tests.
    k52::ui::DDX_Radio(exchange, {kAutomatic, kFromFile}, m_nChoice);
}

bool CIhmDlgContructionProg::OnCommand(int id)
{
    if (id == kAutomatic || id == kFromFile) {
        GetDlgItem(kFile)->setEnabled(id == kFromFile);
        return true;
    }
    if (id == kBrowse) {
        OnBrowse();
        return true;
    }
    return CBaseDialog::OnCommand(id);
}

void CIhmDlgContructionProg::OnBrowse()
{
    if (!UpdateData(true))
        return;
    k52::ui::FileChoice choice;
    choice.open = true;
    choice.title = LoadShellString(kTextOpenFile);
    choice.fileName = m_strFile;
    if (!k52::ui::ChooseFile(choice))
        return;
    // Just the field changes here; m_strFile follows at the next UpdateData(true).
    k52::ui::SetControlText(*this, kFile, choice.fileName);
}

void CIhmDlgContructionProg::OnOK()
{
    if (!UpdateData(true))
        return;
    // isFile is false for an empty name, a missing file and a directory, so each of them brings
    // the message and keeps the dialog open. With automatic chosen the name is not checked.
    if (m_nChoice == 1 && !QFileInfo(m_strFile).isFile()) {
        k52::platform::AppMessageBox(LoadShellString(kTextMissing).replace(QStringLiteral("%s"), m_strFile),
                                     k52::platform::kMbOk | k52::platform::kMbIconExclamation);
        return;
    }
    EndDialog(k52::ui::kIdOk);
}
