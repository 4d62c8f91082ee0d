/*
 * Edits the user's preferences: languages, working folder and display options. OnInitDialog looks
 * in the program folder for the language modules present, fills the lists from them and loads the
 * current values. OnOK writes the values back once the folder has been accepted. List items carry
 * the language number as data, because positions shift when a module is absent. Choosing an entry
 * in one language list moves the lists after it to the same position.
 */
#include "dialogs/IhmDlgPreferences.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "ModuleFiles.h"
#include "app/BaseRessources.h"
#include "app/SessionSettings.h"
#include "base/BaseUserInteraction.h"
#include "platform/ProgramFolder.h"
#include "platform/ui/DataExchange.h"

namespace {

constexpr std::uint32_t kTextCaption = 34177;
constexpr std::uint32_t kTextBrowseTitle = 34180;
constexpr std::uint32_t kTextFolderMissing = 37111;
// Language numbers run from 0 to 9, so a module's file name holds a single digit.
constexpr int kLanguageCount = 10;

// Control, text number, shown.
struct ControlText {
    int id;
    std::uint32_t text;
};
constexpr ControlText kTexts[] = {
    {CIhmDlgPreferences::kInterfaceLabel, 34178}, {CIhmDlgPreferences::kControllerLabel, 34246},
    {CIhmDlgPreferences::kThirdLabel, 34274},     {CIhmDlgPreferences::kFolderLabel, 34179},
    {CIhmDlgPreferences::kColoursLabel, 36394},   {CIhmDlgPreferences::kColours, 36220},
    {CIhmDlgPreferences::kPrintLabel, 36395},     {CIhmDlgPreferences::kHeaderFooter, 36396},
    {CIhmDlgPreferences::kNoBeginner, 36291},     {CIhmDlgPreferences::kCompileResults, 36292},
    {CIhmDlgPreferences::kStartPaused, 36293},    {CIhmDlgPreferences::kRefreshPeriod, 36373},
    {k52::ui::kIdOk, 36060},                      {k52::ui::kIdCancel, 36016},
};
// Controls the template keeps hidden; the check boxes still carry their values.
constexpr int kHidden[] = {CIhmDlgPreferences::kThirdLabel,     CIhmDlgPreferences::kThirdList,
                           CIhmDlgPreferences::kColoursLabel,   CIhmDlgPreferences::kColours,
                           CIhmDlgPreferences::kNoBeginner,     CIhmDlgPreferences::kCompileResults,
                           CIhmDlgPreferences::kStartPaused,    CIhmDlgPreferences::kRefreshPeriod};

// One chooser shared by all these dialogs, built on the first call. While it is empty, Browse
// falls back on DesktopFolderChooser.
CIhmDlgPreferences::FolderChooser& Chooser()
{
    static CIhmDlgPreferences::FolderChooser chooser;
    return chooser;
}

bool DesktopFolderChooser(QWidget* parent, QString& folder, const QString& title)
{
    const QString chosen = QFileDialog::getExistingDirectory(parent, title, folder);
    // getExistingDirectory returns an empty string when the user cancels; folder then keeps the
    // value it came with.
    if (chosen.isEmpty())
        return false;
    folder = chosen;
    return true;
}

}  // namespace

void CIhmDlgPreferences::SetFolderChooser(FolderChooser chooser)
{
    Chooser() = std::move(chooser);
}

CIhmDlgPreferences::CIhmDlgPreferences(CSessionSettings& settings, QWidget* parent)
    : CBaseDialog(kTemplate, parent), m_settings(settings)
{
    auto* grid = new QGridLayout(this);
    int row = 0;
    // Adds one captioned row and registers its label. row is captured by reference, so the count
    // carries on through the check boxes: the lists take rows 0 to 2, the folder 3, the colours 4,
    // the header and footer 5, the boxes 6 to 9 and the buttons 10.
    const auto addLine = [&](int labelId, QWidget* field, QWidget* extra = nullptr) {
        auto* label = new QLabel(this);
        SetControl(labelId, label);
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row, 1);
        if (extra)
            grid->addWidget(extra, row, 2);
        ++row;
    };
    for (int id : {kInterfaceList, kControllerList, kThirdList}) {
        auto* list = new QComboBox(this);
        SetControl(id, list);
        addLine(id == kInterfaceList ? kInterfaceLabel : id == kControllerList ? kControllerLabel : kThirdLabel, list);
    }
    auto* folder = new QLineEdit(this);
    auto* browse = new QPushButton(QStringLiteral("..."), this);
    SetControl(kFolderEdit, folder);
    SetControl(kBrowse, browse);
    addLine(kFolderLabel, folder, browse);
    auto* colours = new QPushButton(this);
    SetControl(kColours, colours);
    addLine(kColoursLabel, colours);
    auto* headerFooter = new QPushButton(this);
    SetControl(kHeaderFooter, headerFooter);
    addLine(kPrintLabel, headerFooter);
    for (int id : {kNoBeginner, kCompileResults, kStartPaused, kRefreshPeriod}) {
        auto* box = new QCheckBox(this);
        SetControl(id, box);
        grid->addWidget(box, row++, 0, 1, 3);
    }
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(this);
    auto* cancel = new QPushButton(this);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, row, 0, 1, 3);
    SetControl(k52::ui::kIdOk, ok);
    SetControl(k52::ui::kIdCancel, cancel);
    // Has to follow the SetControl calls above, as the result of GetDlgItem is used at once.
    for (int id : kHidden)
        GetDlgItem(id)->hide();
    // activated reports only a choice made by the user, so the setCurrentIndex calls in
    // FollowLanguage and OnInitDialog do not start these handlers again.
    connect(List(kInterfaceList), &QComboBox::activated, this, [this] { FollowLanguage(kInterfaceList, kControllerList); });
    connect(List(kControllerList), &QComboBox::activated, this, [this] { FollowLanguage(kControllerList, kThirdList); });
}

QComboBox* CIhmDlgPreferences::List(int id) const
{
    return Item<QComboBox>(id);
}

bool CIhmDlgPreferences::OnInitDialog()
{
    CBaseDialog::OnInitDialog();
    setWindowTitle(LoadShellString(kTextCaption));
    for (const ControlText& text : kTexts)
        k52::ui::SetControlText(*this, text.id, LoadShellString(text.text));
    // A folder set beforehand is kept; the program's own folder is only the default.
    if (m_programFolder.isEmpty())
        m_programFolder = QString::fromStdString(k52::platform::ProgramFolder().string());
    FillList(kInterfaceList, QStringLiteral("Lang_"), QStringLiteral(K52_MODULE_SUFFIX));
    FillList(kControllerList, QStringLiteral(K52_MODULE_SIMU_PREFIX), QStringLiteral(K52_MODULE_SUFFIX));
    // Selection comes after filling, because the stored language is looked up among the items.
    SelectLanguage(kInterfaceList, interfaceLanguage);
    SelectLanguageOrLast(kControllerList, controllerLanguage);
    SelectLanguageOrLast(kThirdList, thirdLanguage);
    // This box says the opposite of its setting, so the value is inverted here and once more in
    // OnOK.
    Item<QCheckBox>(kNoBeginner)->setChecked(!m_settings.showBeginnerDialog);
    Item<QCheckBox>(kCompileResults)->setChecked(m_settings.showCompileResults);
    Item<QCheckBox>(kStartPaused)->setChecked(m_settings.startSimulationPaused);
    Item<QCheckBox>(kRefreshPeriod)->setChecked(m_settings.showRefreshPeriod);
    Item<QLineEdit>(kFolderEdit)->setText(workingFolder);
    return true;
}

void CIhmDlgPreferences::FillList(int id, const QString& prefix, const QString& suffix)
{
    QComboBox* list = List(id);
    list->clear();
    const QDir folder(m_programFolder);
    // With modules 0, 2 and 5 present, positions 0, 1 and 2 hold the data 0, 2 and 5. The caption
    // comes from m_names when it is set, otherwise it is the number itself.
    for (int n = 0; n < kLanguageCount; ++n)
        if (QFileInfo::exists(folder.filePath(prefix + QString::number(n) + suffix)))
            list->addItem(m_names ? m_names(n) : QString::number(n), n);
}

void CIhmDlgPreferences::SelectLanguage(int id, int language)
{
    // By language, never by position: a language without an item leaves the
    // list unselected, so that OK keeps the stored one.
    QComboBox* list = List(id);
    // findData gives -1 for a missing language, and setCurrentIndex(-1) clears the selection.
    list->setCurrentIndex(list->findData(language));
}

void CIhmDlgPreferences::SelectLanguageOrLast(int id, int language)
{
    // A controller language without its simulator build shows the last
    // build's language, which OK then stores, rather than a blank list.
    QComboBox* list = List(id);
    const int index = list->findData(language);
    // With items 0, 1 and 3 and language 2, findData gives -1, so position 2 is selected, which is
    // language 3. On an empty list count() - 1 is -1, which selects nothing.
    list->setCurrentIndex(index >= 0 ? index : list->count() - 1);
}

void CIhmDlgPreferences::FollowLanguage(int from, int to)
{
    // The position, not the language: the lists hold the modules present,
    // so the same position may be another language, or none past the end
    // of a shorter list (whose field OK then leaves as it was).
    const int position = List(from)->currentIndex();
    QComboBox* list = List(to);
    // Position 3 against a list of two items gives -1. A source list without a selection passes
    // its own -1 on.
    list->setCurrentIndex(position < list->count() ? position : -1);
    // A change in the interface list thus reaches both others: the call for the controller list
    // makes one more for the third list, and the recursion ends there because "to" is no longer
    // kControllerList.
    if (to == kControllerList)
        FollowLanguage(kInterfaceList, kThirdList);
}

bool CIhmDlgPreferences::OnCommand(int id)
{
    if (id == kBrowse) {
        Browse();
        return true;
    }
    if (id == kHeaderFooter) {
        EditHeaderFooter();
        return true;
    }
    return CBaseDialog::OnCommand(id);
}

void CIhmDlgPreferences::Browse()
{
    // The chosen path only goes into the field; it is checked and stored by OnOK.
    QString folder = Item<QLineEdit>(kFolderEdit)->text();
    if (folder.isEmpty())
        folder = QDir::currentPath();
    const QString title = LoadShellString(kTextBrowseTitle);
    const bool chosen = Chooser() ? Chooser()(folder, title) : DesktopFolderChooser(this, folder, title);
    if (chosen)
        Item<QLineEdit>(kFolderEdit)->setText(folder);
}

void CIhmDlgPreferences::EditHeaderFooter()
{
    // The run stores the templates at once, whatever becomes of the
    // preferences themselves.
    if (m_headerFooter)
        m_headerFooter();
}

void CIhmDlgPreferences::OnOK()
{
    // The folder is checked before anything is stored, so a refused one leaves settings and
    // languages as they were and the dialog open. The tests below run from left to right:
    // setCurrent, which changes the directory of the whole process, is reached only for an
    // existing directory, and its failure counts as a refusal too.
    const QString typed = Item<QLineEdit>(kFolderEdit)->text();
    // Absolute: a relative folder would move on at every OK and mean another
    // folder at the next start.
    const QString folder = typed.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(typed).absoluteFilePath());
    // Only an existing directory becomes the working folder ("Erreur.txt"
    // and the user's files go there).
    if (folder.isEmpty() || !QFileInfo(folder).isDir() || !QDir::setCurrent(folder)) {
        MessageBoxId(kTextFolderMissing, kBaseMbOkCancel);
        return;
    }
    workingFolder = folder;
    m_settings.userFolder = folder;
    // A list without a selection has no language to give, so the field keeps its stored value.
    // Without this test the empty data would convert to 0, which is a language number.
    const auto take = [this](int id, int& field) {
        if (List(id)->currentIndex() >= 0)
            field = List(id)->currentData().toInt();
    };
    take(kInterfaceList, interfaceLanguage);
    take(kControllerList, controllerLanguage);
    take(kThirdList, thirdLanguage);
    m_settings.showBeginnerDialog = !Item<QCheckBox>(kNoBeginner)->isChecked();
    m_settings.showCompileResults = Item<QCheckBox>(kCompileResults)->isChecked();
    m_settings.startSimulationPaused = Item<QCheckBox>(kStartPaused)->isChecked();
    m_settings.showRefreshPeriod = Item<QCheckBox>(kRefreshPeriod)->isChecked();
    EndDialog(k52::ui::kIdOk);
}
