/*
 * Shows the parameter pages as tabs inside a parent widget, with the sheet's own buttons hidden.
 * The base OnInitDialog has to run before ApplyTitles, which then names the tabs or hides them.
 */
#include "param/IhmParamPropSheet.h"

#include <QTabBar>

#include "app/BaseRessources.h"

CIhmParamPropSheet::CIhmParamPropSheet(QWidget* parent) : CIhmCtrlColorPropertySheet(QString(), parent)
{
    // Plain Qt::Widget flags make the sheet sit inside its parent instead of opening as a window.
    setWindowFlags(Qt::Widget);
    for (const int id : {k52::ui::kIdOk, k52::ui::kIdCancel, k52::ui::kIdApply, k52::ui::kIdHelp})
        if (QWidget* button = GetDlgItem(id))
            button->hide();
    ResetState();
}

void CIhmParamPropSheet::ResetState()
{
    m_firstTabTitleId = 0;
    m_titlesOn = 1;
}

bool CIhmParamPropSheet::OnInitDialog()
{
    // The first page initialises here: a value page may switch the titles off.
    CIhmCtrlColorPropertySheet::OnInitDialog();
    ApplyTitles();
    return true;
}

void CIhmParamPropSheet::ApplyTitles()
{
    QTabBar* tabs = TabBar();
    if (!m_titlesOn) {
        tabs->hide();
        return;
    }
    // Missing tabs are skipped, so the calls below need not know the page count.
    const auto setTab = [tabs](int index, std::uint32_t text) {
        if (index < tabs->count())
            tabs->setTabText(index, LoadShellString(text));
    };
    setTab(0, m_firstTabTitleId ? m_firstTabTitleId : kTextComments);
    setTab(1, kTextParams);
    std::uint32_t third = kTextParams2;
    if (QWidget* page = GetPage(2)) {
        // The page is known by its class name as text, so renaming either class would silently
        // bring back the default title.
        const QByteArray name = page->metaObject()->className();
        if (GetPageCount() > 2 && name == "CIhmParamFbdTimeSwitch")
            third = kTextSummary;
        else if (name == "CIhmParamMessage")
            third = kTextMessage;
    }
    setTab(2, third);
    setTab(3, kTextParams3);
}
