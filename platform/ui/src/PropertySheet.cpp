#include "platform/ui/PropertySheet.h"

#include "platform/ui/StandardButtons.h"

#include <algorithm>

#include <QApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QSignalBlocker>
#include <QTabBar>
#include <QVBoxLayout>

namespace k52::ui {

namespace {

// The first control of the page that the Tab key would reach: enabled,
// shown with the page, and taking the focus from the keyboard.
QWidget* FirstField(QWidget& page)
{
    PutTabStopsOnCheckedButtons(page);
    for (QWidget* next = page.nextInFocusChain(); next && next != &page; next = next->nextInFocusChain()) {
        if (!page.isAncestorOf(next))
            continue;
        if ((next->focusPolicy() & Qt::TabFocus) && next->isEnabled() && next->isVisibleTo(&page))
            return next;
    }
    return nullptr;
}

}  // namespace

PropertyPage::PropertyPage(const QString& caption, QWidget* parent)
    : QWidget(parent), ControlRegistry(static_cast<QObject&>(*this))
{
    setWindowTitle(caption);
}

PropertyPage::~PropertyPage()
{
    if (m_sheet)
        m_sheet->ForgetPage(*this);
}

void PropertyPage::RevealControl(int id)
{
    if (m_sheet) {
        const std::vector<PropertyPage*>& pages = m_sheet->m_pages;
        const auto found = std::find(pages.begin(), pages.end(), this);
        if (found != pages.end())
            m_sheet->SetActivePage(static_cast<int>(found - pages.begin()));
    }
    ControlRegistry::RevealControl(id);
}

void PropertyPage::SetModified(bool modified)
{
    m_modified = modified;
    if (m_sheet)
        m_sheet->PageModifiedChanged();
}

PropertySheet::PropertySheet(const QString& caption, QWidget* parent, bool wizard)
    : Dialog(0, parent), m_wizard(wizard), m_tabs(new QTabBar(this)), m_stack(new QStackedWidget(this))
{
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addWidget(m_stack);
    m_tabs->setVisible(!wizard);
    // Every page's title stays in sight: the sheet is as wide as its tabs,
    // never hiding some behind scroll arrows.
    m_tabs->setUsesScrollButtons(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    const auto addButton = [&](int id) {
        auto* button = new QPushButton(StandardButtonText(id), this);
        buttons->addWidget(button);
        SetControl(id, button);
        return button;
    };
    if (wizard) {
        for (int id : {kIdBack, kIdNext, kIdFinish, kIdCancel})
            addButton(id);
    } else {
        addButton(kIdOk);
        addButton(kIdCancel);
        addButton(kIdApply)->setEnabled(false);
    }
    addButton(kIdHelp)->hide();
    layout->addLayout(buttons);
    // A tab chosen by a click or by the keys turns to its page; a page that
    // refuses to be left keeps its own tab the current one. The tabs of a
    // sheet not yet shown move with no page to turn from.
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
        if (m_active < 0 || index == m_active || SetActivePage(index))
            return;
        const QSignalBlocker quiet(m_tabs);
        m_tabs->setCurrentIndex(m_active);
    });
    // The keys of a property sheet turn the pages from any control of the
    // sheet, round from the last page to the first and back. They come
    // before the control's own use of the key (a spin box's Page Up).
    if (wizard)
        return;
    const auto turn = [this](int step) {
        const int count = GetPageCount();
        if (count < 2 || m_active < 0)
            return;
        // The focus stays on the tabs when it was there, else it goes to
        // the new page's first field: the page it was in is gone from sight.
        const bool onTabs = m_tabs->hasFocus();
        if (!SetActivePage((m_active + step + count) % count) || onTabs)
            return;
        if (QWidget* field = FirstField(*GetActivePage()))
            field->setFocus(Qt::TabFocusReason);
    };
    const auto turnOn = [this, turn](std::initializer_list<QKeySequence> keys, int step) {
        auto* shortcut = new QShortcut(this);
        shortcut->setKeys(QList<QKeySequence>(keys));
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [turn, step] { turn(step); });
    };
    turnOn({QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageDown)}, 1);
    turnOn({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
            QKeySequence(Qt::CTRL | Qt::Key_PageUp)},
           -1);
}

PropertySheet::~PropertySheet()
{
    for (PropertyPage* page : m_pages)
        page->m_sheet = nullptr;
}

void PropertySheet::AddPage(PropertyPage* page)
{
    page->m_sheet = this;
    m_pages.push_back(page);
    m_stack->addWidget(page);
    const QSignalBlocker quiet(m_tabs);
    m_tabs->addTab(page->windowTitle());
}

void PropertySheet::ForgetPage(const PropertyPage& page)
{
    const auto found = std::find(m_pages.begin(), m_pages.end(), &page);
    if (found == m_pages.end())
        return;
    const int index = static_cast<int>(found - m_pages.begin());
    m_pages.erase(found);
    const QSignalBlocker quiet(m_tabs);
    m_tabs->removeTab(index);
    if (m_active == index)
        m_active = -1;
    else if (m_active > index)
        --m_active;
}

PropertyPage* PropertySheet::GetPage(int index) const
{
    return index >= 0 && index < GetPageCount() ? m_pages[index] : nullptr;
}

bool PropertySheet::SetActivePage(int index)
{
    PropertyPage* next = GetPage(index);
    if (!next || index == m_active)
        return next != nullptr;
    if (PropertyPage* current = GetActivePage(); current && (!LeaveField(*current) || !current->OnKillActive()))
        return false;
    if (!next->OnSetActive())
        return false;
    m_active = index;
    m_stack->setCurrentWidget(next);
    m_tabs->setCurrentIndex(index);
    UpdateDefaultButton();
    OrderFocusChain();
    return true;
}

bool PropertySheet::LeaveField(const PropertyPage& page)
{
    // A page takes what was typed into a field when the field loses the
    // focus. Turning the page must not hide that field first: the focus
    // goes to the tabs, as a click on a tab takes it, and a field whose
    // check refuses the text and takes the focus back keeps its page.
    QWidget* field = QApplication::focusWidget();
    if (!field || !page.isAncestorOf(field) || !m_tabs->isVisible())
        return true;
    m_tabs->setFocus(Qt::OtherFocusReason);
    field = QApplication::focusWidget();
    return !field || !page.isAncestorOf(field);
}

void PropertySheet::OrderFocusChain()
{
    // The Tab key reads the sheet as a person does: the tabs, the open
    // page's fields in the order the page made them, then the buttons, and
    // round to the tabs. Left alone, the toolkit puts a control at the end of
    // its window's chain when it joins the window: a page added to the sheet
    // after its buttons, or making its fields when first shown, would come
    // after the buttons, and after those of the dialog the sheet lies in.
    QWidget* top = window();
    std::vector<QWidget*> order{m_tabs};
    for (const PropertyPage* page : m_pages)
        for (QWidget* widget = top->nextInFocusChain(); widget && widget != top; widget = widget->nextInFocusChain())
            if (widget->focusPolicy() != Qt::NoFocus && page->isAncestorOf(widget))
                order.push_back(widget);
    for (int id : {kIdBack, kIdNext, kIdFinish, kIdOk, kIdCancel, kIdApply, kIdHelp})
        if (QWidget* button = GetDlgItem(id))
            order.push_back(button);
    for (std::size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

bool PropertySheet::focusNextPrevChild(bool next)
{
    // A page may make controls while it shows (a row added to a list).
    OrderFocusChain();
    return Dialog::focusNextPrevChild(next);
}

void PropertySheet::SetWizardButtons(bool back, bool next, bool finish)
{
    GetDlgItem(kIdBack)->setEnabled(back);
    GetDlgItem(kIdNext)->setEnabled(next);
    GetDlgItem(kIdFinish)->setEnabled(finish);
    UpdateDefaultButton();
}

void PropertySheet::UpdateDefaultButton()
{
    // A sheet's Enter presses OK as any dialog's; a wizard's goes on: Next
    // while it shows, else Finish. A disabled default takes no Enter.
    if (!m_wizard)
        return;
    const int id = GetDlgItem(kIdNext)->isHidden() ? kIdFinish : kIdNext;
    if (auto* button = qobject_cast<QPushButton*>(GetDlgItem(id)))
        button->setDefault(true);
}

bool PropertySheet::Apply()
{
    if (PropertyPage* current = GetActivePage(); current && !current->OnKillActive())
        return false;
    for (PropertyPage* page : m_pages)
        if (page->IsModified() && !page->OnApply())
            return false;
    PageModifiedChanged();
    return true;
}

void PropertySheet::PageModifiedChanged()
{
    QWidget* apply = GetDlgItem(kIdApply);
    if (!apply)
        return;
    bool any = false;
    for (const PropertyPage* page : m_pages)
        any = any || page->IsModified();
    apply->setEnabled(any);
}

bool PropertySheet::OnCommand(int id)
{
    const auto move = [this](int chosen, int step) {
        const int target = chosen == -1 ? m_active + step : chosen;
        if (chosen != -2)
            SetActivePage(target);
    };
    switch (id) {
    case kIdApply:
        Apply();
        return true;
    case kIdBack:
        if (PropertyPage* page = GetActivePage())
            move(page->OnWizardBack(), -1);
        return true;
    case kIdNext:
        if (PropertyPage* page = GetActivePage(); page && page->OnKillActive())
            move(page->OnWizardNext(), 1);
        return true;
    case kIdFinish:
        if (PropertyPage* page = GetActivePage(); page && page->OnKillActive() && page->OnWizardFinish())
            EndDialog(kIdFinish);
        return true;
    default:
        return Dialog::OnCommand(id);
    }
}

QSize PropertySheet::LargestPageSize() const
{
    QSize largest(0, 0);
    for (const PropertyPage* page : m_pages)
        largest = largest.expandedTo(page->sizeHint()).expandedTo(page->minimumSizeHint());
    return largest;
}

bool PropertySheet::OnInitDialog()
{
    Dialog::OnInitDialog();
    // Every page is measured before the sheet shows: turning to a page made
    // later must not widen the sheet and move the tabs under the pointer.
    for (PropertyPage* page : m_pages)
        page->PreparePage();
    m_stack->setMinimumSize(LargestPageSize());
    SetActivePage(GetPage(m_start) ? m_start : 0);
    // Typing goes to the open page from the start: its first field has the
    // focus when the sheet shows, not the tabs.
    if (PropertyPage* page = GetActivePage())
        if (QWidget* field = FirstField(*page))
            field->setFocus(Qt::OtherFocusReason);
    return true;
}

void PropertySheet::OnOK()
{
    if (Apply())
        EndDialog(kIdOk);
}

void PropertySheet::OnCancel()
{
    for (PropertyPage* page : m_pages)
        page->OnCancel();
    Dialog::OnCancel();
}

}  // namespace k52::ui
