/*
 * Builds the list of the program's components with their versions and the dialog that shows it.
 * CollectAboutRows gathers name and version pairs from the loaded libraries, the application
 * object and the executable's own path. The constructor creates the widgets and registers them
 * under their ids, which OnInitDialog then uses to set texts and pictures, so registration has to
 * come first. OnInitDialog fills the list before FitColumns sizes it, because the widths depend on
 * the texts.
 */
#include "dialogs/AboutDlg.h"

#include <algorithm>

#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "app/BaseRessources.h"
#include "app/OstraneApp.h"
#include "app/RessourcePictures.h"
#include "controls/IhmAProposListCtrl.h"
#include "dialogs/DialogHelpers.h"
#include "dll/DllGestDll.h"
#include "dll/DllGestMetier.h"
#include "dll/DllMetier.h"
#include "platform/ui/DataExchange.h"
#include "shell/FormatMessageText.h"

namespace {

constexpr std::uint32_t kTextTitle = 36037;
constexpr std::uint32_t kTextListCaption = 36038;
constexpr std::uint32_t kTextElement = 36039;
constexpr std::uint32_t kTextVersion = 36040;
constexpr std::uint32_t kTextProduct = 36205;
constexpr std::uint32_t kTextCatalogue = 34312;
constexpr std::uint32_t kTextFunctionBar = 34334;
constexpr std::uint32_t kTextOk = 36060;
constexpr int kVersionWidth = 65;
// The program's own version.
constexpr int kProgramVersion[] = {1, 4, 0, 9};

// A null library adds no row, so callers can pass whatever the holder returns without testing it.
void AddLibrary(std::vector<AboutRow>& rows, const CDllBase* library)
{
    if (!library)
        return;
    AboutRow row;
    library->GetFileName(row.element);
    // The qualified name calls the base class's version text even if the library's own class
    // overrides it.
    library->CDllBase::GetVersionText(row.version);
    rows.push_back(std::move(row));
}

// The numbers are not padded: 2 and 5 give "2.5", 2 and 10 give "2.10".
QString PairText(int major, int minor)
{
    return QStringLiteral("%1.%2").arg(major).arg(minor);
}

}  // namespace

// The order here is libraries, bridges, catalogue, function bar, program; the dialog shows it
// reversed, with the program on top. Without a library holder the last three rows are still made.
std::vector<AboutRow> CollectAboutRows()
{
    std::vector<AboutRow> rows;
    CDllGestDll* holder = GetGestDll();
    if (holder) {
        if (const CDllGestMetier* metiers = holder->GetInstalledMetiers())
            for (const CDllMetier* metier : metiers->Metiers())
                AddLibrary(rows, metier);
        const CDllBase* bridges[] = {holder->GetDllModele(),     holder->GetDllCompilateur(),
                                     holder->GetDllMonitoring(), holder->GetDllInterf(),
                                     holder->GetDllSimu(),       holder->GetDllDecompilateur(),
                                     holder->GetDllChargeur(),   holder->GetDllCommSerial(),
                                     holder->GetDllCommEthernet()};
        for (const CDllBase* bridge : bridges)
            AddLibrary(rows, bridge);
    }
    // Both stay 0 when there is no application object, and the row then reads "0.0".
    int major = 0, minor = 0;
    COstraneApp* app = GetOstraneApp();
    if (app)
        app->GetCatalogueVersion(major, minor);
    rows.push_back({FormatMessageText(LoadShellString(kTextCatalogue), {QStringLiteral("K7dc15_ctlg.tk7")}), PairText(major, minor)});
    // Cleared so that the catalogue's numbers cannot show in the function bar's row if the next
    // call leaves them untouched.
    major = minor = 0;
    if (app)
        app->GetFunctionBarVersion(major, minor);
    rows.push_back({FormatMessageText(LoadShellString(kTextFunctionBar), {QStringLiteral("K7dc31_ctlg.tk7")}), PairText(major, minor)});
    rows.push_back({QFileInfo(QCoreApplication::applicationFilePath()).fileName(),
                    QStringLiteral("%1.%2.%3.%4")
                        .arg(kProgramVersion[0])
                        .arg(kProgramVersion[1])
                        .arg(kProgramVersion[2], 2, 10, QLatin1Char('0'))
                        .arg(kProgramVersion[3], 2, 10, QLatin1Char('0'))});
    return rows;
}

// The widgets belong to the dialog through Qt's parent links, so nothing is deleted by hand. Their
// texts stay empty until OnInitDialog.
CAboutDlg::CAboutDlg(QWidget* parent) : CBaseDialog(kTemplate, parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* icon = new QLabel(this);
    auto* product = new QLabel(this);
    top->addWidget(icon);
    top->addWidget(product, 1);
    layout->addLayout(top);
    auto* caption = new QLabel(this);
    layout->addWidget(caption);
    m_list = new CIhmAProposListCtrl(this);
    m_list->setMinimumSize(360, 220);
    layout->addWidget(m_list);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(this);
    buttons->addStretch();
    buttons->addWidget(ok);
    layout->addLayout(buttons);
    SetControl(kIcon, icon);
    SetControl(kProductLine, product);
    SetControl(kListCaption, caption);
    SetControl(kComponentList, m_list);
    SetControl(k52::ui::kIdOk, ok);
}

bool CAboutDlg::OnInitDialog()
{
    CBaseDialog::OnInitDialog();
    if (const CBaseRessources* ressources = GetBaseRessources()) {
        const QIcon icon = CRessourcePictures(*ressources).LoadAppIcon();
        setWindowIcon(icon);
        // With a null icon the label keeps no picture, and the rest of the dialog is filled all
        // the same.
        if (!icon.isNull())
            Item<QLabel>(kIcon)->setPixmap(icon.pixmap(32, 32));
    }
    k52::ui::SetControlText(*this, kListCaption, LoadShellString(kTextListCaption));
    setWindowTitle(LoadShellString(kTextTitle));
    k52::ui::SetControlText(*this, kProductLine, FormatMessageText(LoadShellString(kTextProduct), {QString(), 1LL, 4LL}));
    k52::ui::SetControlText(*this, k52::ui::kIdOk, LoadShellString(kTextOk));

    m_list->EnableOwnerDraw();
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({LoadShellString(kTextElement), LoadShellString(kTextVersion)});
    // Each row goes on top of the list: the list reads in the reverse order.
    for (const AboutRow& row : CollectAboutRows())
        m_list->insertTopLevelItem(0, new QTreeWidgetItem(QStringList{row.element, row.version}));
    FitColumns();
    return true;
}

// The list is not laid out yet: the element column takes what the version
// column leaves of the list's width at every size, and the list is made
// wide enough for the longest name and version.
void CAboutDlg::FitColumns()
{
    QHeaderView& header = *m_list->header();
    // The version column never gets narrower than 65 pixels: a text needing 50 gives 65, one
    // needing 80 gives 80.
    const int version = std::max(kVersionWidth, ColumnTextWidth(*m_list, header, 1));
    const int element = ColumnTextWidth(*m_list, header, 0);
    // Were the last section still stretching, the version column would take the spare width
    // instead of keeping the one set below.
    header.setStretchLastSection(false);
    header.setSectionResizeMode(0, QHeaderView::Stretch);
    m_list->setColumnWidth(1, version);
    const int scrollBar = m_list->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // Replaces the minimum width of 360 set in the constructor, while the minimum height of 220
    // stays. With an element of 200, a version of 65, a scroll bar of 16 and a frame of 1, the
    // minimum is 283.
    m_list->setMinimumWidth(element + version + scrollBar + 2 * m_list->frameWidth());
}
