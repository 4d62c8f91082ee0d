/*
 * Runs the modal parameter dialog of a block: a sheet of pages with OK, Cancel and help in a
 * column at its right. The Run methods choose the help topic, gather the pages and fill the common
 * page, then all end in Run, which adds the pages, shows the dialog and takes the pages back. OK
 * saves, checks and confirms the pages in separate passes, while Cancel marks them so that later
 * saves do nothing. The common page's fields stay in m_commun after closing, where
 * IsCommentChanged compares them with the block and ApplyComment writes them to it.
 */
#include "param/IhmDlgParam.h"

#include <stdexcept>

#include <QPushButton>

#include "app/BaseRessources.h"
#include "dialogs/DialogHelpers.h"
#include "fct/FctBase.h"
#include "fct/FctDllMetier.h"
#include "param/IhmLibraryPage.h"
#include "platform/ui/ModalRun.h"

namespace {

// The template's button column, in pixels of the dialog font.
constexpr int kButtonMargin = 8;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kButtonTops[] = {10, 37, 67};

bool IsPictureType(std::uint16_t type)
{
    return type == 95 || type == 96;
}

}  // namespace

// A line end with a doubled carriage return, as text edits use for a wrapped line, becomes a plain
// one. Without this, wrapping alone would make a comment differ from the block's.
QString NormaliseSoftBreaks(QString text)
{
    return text.replace(QStringLiteral("\r\r\n"), QStringLiteral("\r\n"));
}

bool HasChoosablePicture(const CFctBase& block)
{
    const std::uint32_t family = block.GetFamily();
    return family == kFamilyStandard || family == kFamilyStandardPictures || IsPictureType(block.GetType());
}

CIhmDlgParam::CIhmDlgParam(QWidget* parent) : CIhmDlgHelp(kTemplate, parent), m_sheet(this)
{
    const int ids[] = {k52::ui::kIdOk, k52::ui::kIdCancel, k52::ui::kIdHelp};
    const char* texts[] = {"OK", "Cancel", "?"};
    for (int i = 0; i < 3; ++i) {
        auto* button = new QPushButton(QString::fromLatin1(texts[i]), this);
        button->resize(kButtonWidth, kButtonHeight);
        // Registered under its id first, because the Item and GetDlgItem lookups below and in the
        // layout find the buttons that way.
        SetControl(ids[i], button);
    }
    auto* ok = Item<QPushButton>(k52::ui::kIdOk);
    ok->setDefault(true);
    // Cancel takes the focus by keyboard only: a press on it cancels the
    // pages before a focused edit's focus-out check could run.
    auto* cancel = Item<QPushButton>(k52::ui::kIdCancel);
    cancel->setFocusPolicy(Qt::TabFocus);
}

CIhmDlgParam::~CIhmDlgParam()
{
    DetachPages();
}

// Clearing the Qt parent takes a page out of parent-child deletion. Run does this as soon as the
// dialog closes, while the pages are still alive.
void CIhmDlgParam::DetachPages()
{
    // The pages outlive the dialog: the sheet must not delete them.
    for (int i = 0; i < m_sheet.GetPageCount(); ++i)
        if (k52::ui::PropertyPage* page = m_sheet.GetPage(i))
            page->setParent(nullptr);
}

void CIhmDlgParam::SetHelpForBlock(const CFctBase* block)
{
    // Without a block the help topic already set stays, which RunMetierPages relies on.
    if (!block)
        return;
    const std::uint16_t type = block->GetType();
    SetHelpId(IsMacroTypeNumber(type) ? kMacroHelpTopic : type);
}

int CIhmDlgParam::RunForBlock(CFctBase* block, const QString& title, ParamPageSet& pages)
{
    std::vector<k52::ui::PropertyPage*> list;
    // The count is capped at the array's size, and a null entry or one that is not a property page
    // is skipped.
    for (int i = 0; i < std::min<int>(pages.count, ParamPageSet::kMaxPages); ++i)
        if (auto* page = dynamic_cast<k52::ui::PropertyPage*>(pages.pages[i]))
            list.push_back(page);
    return RunCommonAnd(block, title, list);
}

int CIhmDlgParam::RunForBlockWithLibraryPage(CFctBase* block, const QString& title, const FctMetierPage& page)
{
    // The cast checks nothing: page.widget must really point to a QWidget.
    auto* widget = static_cast<QWidget*>(page.widget);
    if (!widget)
        return RunCommonAnd(block, title, {});
    // A local is enough, since the call below returns only after the dialog has closed and the
    // page has been detached.
    CIhmLibraryPage libraryPage(*widget);
    return RunCommonAnd(block, title, {&libraryPage});
}

int CIhmDlgParam::RunCommonAnd(CFctBase* block, const QString& title, const std::vector<k52::ui::PropertyPage*>& pages)
{
    SetHelpForBlock(block);
    m_commun.SetBlock(block);
    if (block && HasChoosablePicture(*block))
        m_commun.m_pictureIndex = block->GetPictureIndex();
    // The common page must come first: FirstPage looks for it at index 0, and OnInitDialog opens
    // the page after it.
    std::vector<k52::ui::PropertyPage*> list{&m_commun};
    list.insert(list.end(), pages.begin(), pages.end());
    m_title = title;
    // Filled before Run, because the controls are made from these fields as the sheet is
    // initialised.
    if (block)
        LoadCommunFromBlock(block);
    return Run(title, list);
}

int CIhmDlgParam::RunPagesOnly(CFctBase* block, const QString& title, ParamPageSet& pages)
{
    SetHelpForBlock(block);
    std::vector<k52::ui::PropertyPage*> list;
    for (int i = 0; i < std::min<int>(pages.count, ParamPageSet::kMaxPages); ++i)
        if (auto* page = dynamic_cast<k52::ui::PropertyPage*>(pages.pages[i]))
            list.push_back(page);
    return Run(title, list);
}

int CIhmDlgParam::RunMetierPages(CFctBase* /*ignored*/, const QString& title, ParamPageSet& pages)
{
    // Set to 0 here and left so, as the null block passed below makes SetHelpForBlock return at
    // once. The tab title must also be set before the sheet is built.
    SetHelpId(0);
    m_sheet.SetFirstTabTitleId(CIhmParamPropSheet::kTextParams);
    return RunPagesOnly(nullptr, title, pages);
}

int CIhmDlgParam::Run(const QString& title, const std::vector<k52::ui::PropertyPage*>& pages)
{
    m_title = title;
    for (k52::ui::PropertyPage* page : pages)
        m_sheet.AddPage(page);
    const int result = DoModal();
    DetachPages();
    return result;
}

void CIhmDlgParam::LoadCommunFromBlock(CFctBase* block)
{
    m_commun.m_autoComment = block->GetCaptionString();
    m_commun.m_comment = block->GetCommentString();
    m_commun.m_autoInsert = block->GetAutoInsert() ? 1 : 0;
    m_commun.m_showComment = block->GetShowComment() ? 1 : 0;
    // As the diagram shows it: hidden while the program hides every number.
    m_commun.m_showBlockNumber = block->GetStyle() ? 1 : 0;
}

CIhmParamCommun& CIhmDlgParam::FirstPage() const
{
    auto* page = dynamic_cast<CIhmParamCommun*>(m_sheet.GetPage(0));
    // Reached in a run without the common page, so the setters that use FirstPage may be called
    // only when that page leads the sheet.
    if (!page)
        throw std::invalid_argument("the parameter sheet has no common page");
    return *page;
}

void CIhmDlgParam::SetAutoInsert(int on)
{
    FirstPage().m_autoInsert = on;
}

void CIhmDlgParam::SetShowComment(int on)
{
    FirstPage().m_showComment = on;
}

void CIhmDlgParam::SetShowBlockNumber(int on)
{
    FirstPage().m_showBlockNumber = on;
}

QString CIhmDlgParam::GetAutoComment() const
{
    return NormaliseSoftBreaks(m_commun.m_autoComment);
}

void CIhmDlgParam::SetAutoComment(const QString& text)
{
    CIhmParamCommun& page = FirstPage();
    page.m_autoComment = text;
    // Shows the new text if the controls already exist; before that, only the field changes and
    // the controls take it when made.
    page.UpdateData(false);
}

QString CIhmDlgParam::GetComment() const
{
    return NormaliseSoftBreaks(m_commun.m_comment);
}

void CIhmDlgParam::SetComment(const QString& text)
{
    CIhmParamCommun& page = FirstPage();
    page.m_comment = text;
    page.UpdateData(false);
}

void CIhmDlgParam::SetPictureChoice(int index)
{
    FirstPage().m_pictureIndex = index;
}

bool CIhmDlgParam::IsCommentChanged(CFctBase* block)
{
    // Normalises the fields themselves, even without a block, so that the comparison below and
    // later reads see the same text.
    m_commun.m_autoComment = NormaliseSoftBreaks(m_commun.m_autoComment);
    m_commun.m_comment = NormaliseSoftBreaks(m_commun.m_comment);
    if (!block)
        return false;
    return m_commun.m_autoComment != block->GetCaptionString() || m_commun.m_comment != block->GetCommentString() ||
           m_commun.m_pictureChanged != 0;
}

// Writes the fields whether or not they changed. The picture index goes only to blocks whose
// picture can be chosen, the same test that guards its loading in RunCommonAnd.
void CIhmDlgParam::ApplyComment(CFctBase* block)
{
    if (!block)
        return;
    block->SetCaption(NormaliseSoftBreaks(m_commun.m_autoComment));
    block->SetComment(NormaliseSoftBreaks(m_commun.m_comment));
    if (HasChoosablePicture(*block))
        block->SetPictureIndex(m_commun.m_pictureIndex);
}

int CIhmDlgParam::GetButtonMargin() const
{
    return kButtonMargin;
}

void CIhmDlgParam::LayoutButtons()
{
    // Measured from the sheet's width, so the sheet must have its final size before this runs.
    const int left = m_sheet.width() + GetButtonMargin();
    const int ids[] = {k52::ui::kIdOk, k52::ui::kIdCancel, k52::ui::kIdHelp};
    for (int i = 0; i < 3; ++i)
        GetDlgItem(ids[i])->move(left, kButtonTops[i]);
}

bool CIhmDlgParam::OnInitDialog()
{
    CIhmDlgHelp::OnInitDialog();
    setWindowTitle(m_title);
    Item<QPushButton>(k52::ui::kIdCancel)->setText(LoadShellString(kTextCancel));
    // The block's first page opens when the common page leads: the common
    // page is initialised only if the user turns to it.
    if (m_sheet.GetPageCount() > 1)
        m_sheet.SetStartPage(1);
    // The pages have to be made before adjustSize, which works from their sizes; the buttons and
    // the dialog's own size then follow from the sheet.
    m_sheet.Initialise();
    m_sheet.adjustSize();
    m_sheet.move(0, 0);
    LayoutButtons();
    // A sheet of 400 x 60 gives 400 + 8 + 75 + 8 = 491 wide and 90 high, as the help button ends
    // at 67 + 23.
    setFixedSize(m_sheet.width() + GetButtonMargin() + kButtonWidth + GetButtonMargin(),
                 std::max(m_sheet.height(), kButtonTops[2] + kButtonHeight));
    CenterWindowOnScreen(*this);
    return true;
}

// Works in three passes so that no page's OnOK runs until each page has been read and checked. A
// page that is not a CIhmPropPage is passed over in all three.
void CIhmDlgParam::OnOK()
{
    const int count = m_sheet.GetPageCount();
    // A value its field refuses (a minute of 99) keeps the dialog open, its
    // message shown and the focus on it: OK by Enter comes with no field
    // left, so no field check has run, and the block must not take it.
    for (int i = 0; i < count; ++i) {
        auto* page = dynamic_cast<CIhmPropPage*>(m_sheet.GetPage(i));
        if (page && page->IsInitialised() && !page->UpdateData(true))
            return;
    }
    // Every page but the common page checks, all of them even after a
    // refusal; a value page refusing its rows keeps the dialog open too.
    bool accepted = true;
    for (int i = 0; i < count; ++i) {
        auto* page = dynamic_cast<CIhmPropPage*>(m_sheet.GetPage(i));
        // Asked even of pages never shown, which is possible because the checks work on fields,
        // not on widgets.
        if (page && page != &m_commun && !page->CheckParams())
            accepted = false;
    }
    if (!accepted)
        return;
    for (int i = 0; i < count; ++i) {
        auto* page = dynamic_cast<CIhmPropPage*>(m_sheet.GetPage(i));
        // Pages never shown are left out and keep what LoadParams gave them.
        if (page && page->IsInitialised())
            page->OnOK();
    }
    EndDialog(k52::ui::kIdOk);
}

// Can run twice for one cancel, on the mouse press and again from OnCancel; for a standard block's
// page the second run just sets the same mark.
void CIhmDlgParam::CancelPages()
{
    const CFctBase* block = m_commun.GetFonction();
    const bool plugin = block && block->GetFamily() == ::kFamilyPlugin;
    for (int i = 0; i < m_sheet.GetPageCount(); ++i) {
        k52::ui::PropertyPage* page = m_sheet.GetPage(i);
        // A plug-in block's pages get their own OnCancel. The qualified call below runs the base
        // version only, so an override, such as the one that stops a value page's timer, is not
        // run.
        if (plugin)
            page->OnCancel();
        else if (auto* own = dynamic_cast<CIhmPropPage*>(page))
            own->CIhmPropPage::OnCancel();
    }
}

void CIhmDlgParam::OnCancel()
{
    CancelPages();
    m_cancelled = 1;
    EndDialog(k52::ui::kIdCancel);
}

void CIhmDlgParam::OnParentNotify(QEvent::Type message, Qt::MouseButton button, const QPoint& dialogPoint)
{
    CIhmDlgHelp::OnParentNotify(message, button, dialogPoint);
    QWidget* cancel = GetDlgItem(k52::ui::kIdCancel);
    // childAt gives the innermost widget under the point, or null, so a press on something inside
    // the button counts as a press on the button.
    QWidget* child = childAt(dialogPoint);
    if (message == QEvent::MouseButtonPress && button == Qt::LeftButton && cancel && child &&
        (child == cancel || cancel->isAncestorOf(child)))
        CancelPages();
}
