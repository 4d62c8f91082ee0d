// Property sheets and wizards drive their pages' hooks and show the system's own button texts.
#include <gtest/gtest.h>

#include "UiTestApp.h"
#include "platform/ui/ModalRun.h"
#include "platform/ui/PropertySheet.h"
#include "platform/ui/StandardButtons.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <memory>

using namespace k52::ui;

namespace {
class RecordingPage : public PropertyPage {
public:
    RecordingPage(const QString& name, std::vector<std::string>& log) : PropertyPage(name), m_log(log) {}
    bool OnSetActive() override { return Log("set", true); }
    bool OnKillActive() override { return Log("kill", canLeave); }
    bool OnApply() override
    {
        PropertyPage::OnApply();
        return Log("apply", true);
    }
    void OnCancel() override { Log("cancel", true); }
    bool canLeave = true;

private:
    bool Log(const char* what, bool result)
    {
        m_log.push_back(windowTitle().toStdString() + " " + what);
        return result;
    }
    std::vector<std::string>& m_log;
};

// A sheet of two recording pages A and B, initialised on A.
struct TwoPageSheet {
    TwoPageSheet()
    {
        sheet.AddPage(a);
        sheet.AddPage(b);
        sheet.Initialise();
    }
    std::vector<std::string> log;
    PropertySheet sheet{QStringLiteral("Config")};
    RecordingPage* a = new RecordingPage(QStringLiteral("A"), log);
    RecordingPage* b = new RecordingPage(QStringLiteral("B"), log);
};
}  // namespace

TEST(PropertySheet, PagesAreEnteredLeftAndAppliedThroughTheirHooks)
{
    UiTestApp();
    TwoPageSheet pages;
    PropertySheet& sheet = pages.sheet;
    RecordingPage* a = pages.a;
    RecordingPage* b = pages.b;
    std::vector<std::string>& log = pages.log;
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    EXPECT_FALSE(sheet.GetDlgItem(kIdApply)->isEnabled());
    b->SetModified();
    EXPECT_TRUE(sheet.GetDlgItem(kIdApply)->isEnabled());
    a->canLeave = false;
    EXPECT_FALSE(sheet.SetActivePage(1));  // a check on A failed
    a->canLeave = true;
    EXPECT_TRUE(sheet.SetActivePage(1));
    sheet.OnCommand(kIdApply);
    EXPECT_FALSE(sheet.GetDlgItem(kIdApply)->isEnabled());
    EXPECT_EQ(log, (std::vector<std::string>{"A set", "A kill", "A kill", "B set", "B kill", "B apply"}));
    log.clear();
    sheet.OnCommand(kIdCancel);
    EXPECT_EQ(sheet.result(), kIdCancel);
    EXPECT_EQ(log, (std::vector<std::string>{"A cancel", "B cancel"}));
}

// The tabs say which page shows: a click on another tab while the shown page
// refuses to be left keeps the shown page's tab current, and the arrow keys
// on the tabs turn the pages as a click does.
TEST(PropertySheet, TheCurrentTabIsAlwaysTheShownPages)
{
    UiTestApp();
    TwoPageSheet pages;
    PropertySheet& sheet = pages.sheet;
    RecordingPage* a = pages.a;
    RecordingPage* b = pages.b;
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    auto* tabs = sheet.findChild<QTabBar*>();
    ASSERT_NE(tabs, nullptr);

    a->canLeave = false;
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    EXPECT_EQ(tabs->currentIndex(), 0) << "the refused tab looks chosen";
    EXPECT_TRUE(a->isVisible());

    a->canLeave = true;
    QTest::keyClick(tabs, Qt::Key_Right);
    EXPECT_EQ(tabs->currentIndex(), 1);
    EXPECT_EQ(sheet.GetActiveIndex(), 1) << "the key moved the tab, not the page";
    EXPECT_TRUE(b->isVisible());
}

TEST(PropertySheet, AWizardMovesWithBackNextAndEndsWithFinish)
{
    UiTestApp();
    std::vector<std::string> log;
    PropertySheet wizard(QStringLiteral("Assistant"), nullptr, true);
    wizard.AddPage(new RecordingPage(QStringLiteral("1"), log));
    wizard.AddPage(new RecordingPage(QStringLiteral("2"), log));
    ModalHookScope hook([&](QDialog&) {
        wizard.OnCommand(kIdNext);
        EXPECT_EQ(wizard.GetActiveIndex(), 1);
        wizard.OnCommand(kIdBack);
        EXPECT_EQ(wizard.GetActiveIndex(), 0);
        wizard.OnCommand(kIdNext);
        wizard.OnCommand(kIdFinish);
        return wizard.result();
    });
    EXPECT_EQ(wizard.DoModal(), kIdFinish);
    EXPECT_EQ(wizard.GetDlgItem(kIdOk), nullptr);
}

TEST(PropertySheet, ItsButtonsSayWhatTheSystemsOwnButtonsSay)
{
    UiTestApp();
    // No translation of the toolkit is installed here: its English texts.
    struct Case {
        bool wizard;
        int id;
        const char* text;
    } cases[] = {
        {false, kIdOk, "OK"},          {false, kIdCancel, "Cancel"}, {false, kIdApply, "Apply"},
        {false, kIdHelp, "Help"},      {true, kIdBack, "< &Back"},   {true, kIdNext, "&Next >"},
        {true, kIdFinish, "&Finish"},  {true, kIdCancel, "Cancel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        PropertySheet sheet(QStringLiteral("Config"), nullptr, c.wizard);
        auto* button = qobject_cast<QPushButton*>(sheet.GetDlgItem(c.id));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), QString::fromLatin1(c.text));
        EXPECT_EQ(button->text(), StandardButtonText(c.id));
    }
    EXPECT_TRUE(StandardButtonText(12345).isEmpty());
}

namespace {
// A page that makes its controls only when asked: `width` wide once made.
class LazyPage : public PropertyPage {
public:
    LazyPage(const QString& name, int width) : PropertyPage(name), m_width(width) {}
    void PreparePage() override
    {
        if (made)
            return;
        made = true;
        auto* field = new QPushButton(QStringLiteral("x"), this);
        field->setMinimumSize(m_width, 40);
        field->move(0, 0);
        setMinimumSize(m_width, 40);
    }
    bool OnSetActive() override
    {
        PreparePage();
        return true;
    }
    bool made = false;

private:
    int m_width;
};
}  // namespace

// Pages that make their controls late are measured before the sheet shows:
// the sheet has the largest page's size on every page, and its tabs stay put.
TEST(PropertySheet, KeepsTheLargestPagesSizeOnEveryPage)
{
    UiTestApp();
    PropertySheet sheet(QStringLiteral("Sheet"));
    LazyPage narrow(QStringLiteral("Narrow"), 200);
    LazyPage wide(QStringLiteral("Wide"), 600);
    LazyPage middle(QStringLiteral("Middle"), 400);
    for (LazyPage* page : {&narrow, &wide, &middle})
        sheet.AddPage(page);
    std::vector<QSize> sizes;
    ModalHookScope hook([&](QDialog& shown) {
        shown.show();
        for (int page : {0, 2, 1, 0}) {
            sheet.SetActivePage(page);
            QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QApplication::processEvents();
            sizes.push_back(shown.size());
        }
        shown.reject();
        return shown.result();
    });
    sheet.DoModal();
    EXPECT_TRUE(narrow.made && wide.made && middle.made);
    ASSERT_EQ(sizes.size(), 4u);
    EXPECT_GE(sizes[0].width(), 600) << "the first page shown already has the widest page's room";
    for (const QSize& size : sizes)
        EXPECT_EQ(size, sizes[0]);
}

// Pages belong to whoever made them: one deleted while its sheet lives
// leaves the sheet (its tab, the active index, what Cancel reaches), and one
// that outlives its sheet is a page of no sheet.
TEST(PropertySheet, APageDeletedFirstLeavesTheSheetAndAPageLeftBehindHasNoSheet)
{
    UiTestApp();
    std::vector<std::string> log;
    auto sheet = std::make_unique<PropertySheet>(QStringLiteral("Config"));
    auto* a = new RecordingPage(QStringLiteral("A"), log);
    auto* b = new RecordingPage(QStringLiteral("B"), log);
    auto* c = new RecordingPage(QStringLiteral("C"), log);
    for (RecordingPage* page : {a, b, c})
        sheet->AddPage(page);
    sheet->Initialise();
    ASSERT_TRUE(sheet->SetActivePage(2));
    delete b;
    ASSERT_EQ(sheet->GetPageCount(), 2);
    EXPECT_EQ(sheet->GetPage(1), c);
    EXPECT_EQ(sheet->GetActivePage(), c);
    const auto* tabs = sheet->findChild<QTabBar*>();
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("C"));
    log.clear();
    sheet->OnCommand(kIdCancel);
    EXPECT_EQ(log, (std::vector<std::string>{"A cancel", "C cancel"}));

    const std::unique_ptr<RecordingPage> kept(c);
    kept->setParent(nullptr);
    sheet.reset();
    EXPECT_EQ(kept->GetSheet(), nullptr);
    kept->SetModified();
    EXPECT_TRUE(kept->IsModified());
}

namespace {
// A page holding a check box, which lays out the wizard's buttons when shown.
class ButtonsPage : public PropertyPage {
public:
    ButtonsPage(const QString& name, std::function<void(PropertySheet&)> layOut)
        : PropertyPage(name), box(new QCheckBox(name, this)), m_layOut(std::move(layOut))
    {
    }
    bool OnSetActive() override
    {
        m_layOut(*GetSheet());
        return true;
    }
    QCheckBox* box;

private:
    std::function<void(PropertySheet&)> m_layOut;
};

void PressEnterIn(QWidget& field)
{
    field.setFocus();
    QTest::keyClick(&field, Qt::Key_Return);
}
}  // namespace

// Enter on a page presses OK, and in a wizard goes on (Next, else Finish)
// whichever buttons the pages show: never Back, and nothing while Next is
// disabled.
TEST(PropertySheet, EnterPressesOkAndInAWizardGoesOn)
{
    UiTestApp();
    PropertySheet sheet(QStringLiteral("Config"));
    auto* page = new PropertyPage(QStringLiteral("A"));
    auto* field = new QLineEdit(page);
    sheet.AddPage(page);
    sheet.Initialise();
    sheet.show();
    PressEnterIn(*field);
    EXPECT_EQ(sheet.result(), kIdOk);

    PropertySheet wizard(QStringLiteral("Assistant"), nullptr, true);
    const auto show = [](PropertySheet& s, int id, bool shown) { s.GetDlgItem(id)->setVisible(shown); };
    auto* first = new ButtonsPage(QStringLiteral("1"), [&](PropertySheet& s) {
        show(s, kIdBack, false);
        show(s, kIdFinish, false);
        s.SetWizardButtons(false, true, false);
    });
    auto* second = new ButtonsPage(QStringLiteral("2"), [&](PropertySheet& s) {
        show(s, kIdBack, true);
        s.SetWizardButtons(true, true, false);
    });
    auto* last = new ButtonsPage(QStringLiteral("3"), [&](PropertySheet& s) {
        show(s, kIdNext, false);
        show(s, kIdFinish, true);
        s.SetWizardButtons(true, false, true);
    });
    for (ButtonsPage* p : {first, second, last})
        wizard.AddPage(p);
    wizard.Initialise();
    wizard.show();
    PressEnterIn(*first->box);
    ASSERT_EQ(wizard.GetActiveIndex(), 1);
    wizard.SetWizardButtons(true, false, false);
    PressEnterIn(*second->box);
    EXPECT_EQ(wizard.GetActiveIndex(), 1) << "a disabled Next takes no Enter, and Back is never pressed";
    wizard.SetWizardButtons(true, true, false);
    PressEnterIn(*second->box);
    ASSERT_EQ(wizard.GetActiveIndex(), 2);
    PressEnterIn(*last->box);
    EXPECT_EQ(wizard.result(), kIdFinish);
}

namespace {
// A page of a caption, a disabled field and the field typing goes to.
class FieldPage : public PropertyPage {
public:
    explicit FieldPage(const QString& name) : PropertyPage(name)
    {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel(name, this));
        auto* disabled = new QLineEdit(this);
        disabled->setEnabled(false);
        layout->addWidget(disabled);
        field = new QLineEdit(this);
        layout->addWidget(field);
    }
    QLineEdit* field;
};
}  // namespace

// The sheet opens with the focus in its first page's first field, so typing
// lands there; Ctrl+Tab and Ctrl+Page Down turn to the next page,
// Ctrl+Shift+Tab and Ctrl+Page Up to the previous, round at both ends, from
// whatever control has the focus: the focus goes to the new page's first
// field, or stays on the tabs when they had it.
TEST(PropertySheet, TheKeysTurnThePagesRoundAndTheFocusStartsInTheFirstField)
{
    UiTestApp();
    PropertySheet sheet(QStringLiteral("Config"));
    FieldPage* pages[] = {new FieldPage(QStringLiteral("A")), new FieldPage(QStringLiteral("B")),
                          new FieldPage(QStringLiteral("C"))};
    for (FieldPage* page : pages)
        sheet.AddPage(page);
    sheet.Initialise();
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
    EXPECT_EQ(QApplication::focusWidget(), pages[0]->field) << "the first field has no focus on opening";
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("typed"));
    EXPECT_EQ(pages[0]->field->text(), QStringLiteral("typed"));

    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int page;
    } cases[] = {
        {Qt::Key_Tab, Qt::ControlModifier, 1},
        {Qt::Key_PageDown, Qt::ControlModifier, 2},
        {Qt::Key_Tab, Qt::ControlModifier, 0},
        {Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier, 2},
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 1},
        {Qt::Key_PageUp, Qt::ControlModifier, 0},
        {Qt::Key_PageUp, Qt::ControlModifier, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QKeySequence(c.key | c.modifiers).toString().toStdString());
        QTest::keyClick(QApplication::focusWidget(), c.key, c.modifiers);
        EXPECT_EQ(sheet.GetActiveIndex(), c.page);
        EXPECT_TRUE(pages[c.page]->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), pages[c.page]->field);
    }

    auto* tabs = sheet.findChild<QTabBar*>();
    ASSERT_NE(tabs, nullptr);
    // The Tab key goes round the controls to the tabs.
    for (int presses = 0; presses < 10 && QApplication::focusWidget() != tabs; ++presses)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), tabs);
    QTest::keyClick(tabs, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    EXPECT_EQ(QApplication::focusWidget(), tabs);
}

// A wizard has no tabs to turn: its pages move by Back and Next only.
TEST(PropertySheet, AWizardIgnoresThePageKeys)
{
    UiTestApp();
    PropertySheet wizard(QStringLiteral("Assistant"), nullptr, true);
    auto* first = new FieldPage(QStringLiteral("1"));
    wizard.AddPage(first);
    wizard.AddPage(new FieldPage(QStringLiteral("2")));
    wizard.Initialise();
    wizard.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&wizard));
    QTest::keyClick(first->field, Qt::Key_Tab, Qt::ControlModifier);
    QTest::keyClick(first->field, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(wizard.GetActiveIndex(), 0);
}

namespace {
// A page of a caption and three fields, one of them made of several
// controls (a spin box and its text), made with the page or when the page
// first shows, once it is in its sheet.
class FormPage : public PropertyPage {
public:
    FormPage(const QString& name, bool madeWhenShown) : PropertyPage(name)
    {
        if (!madeWhenShown)
            Make();
    }
    bool OnSetActive() override
    {
        Make();
        return true;
    }
    std::vector<QWidget*> fields;

private:
    void Make()
    {
        if (!fields.empty())
            return;
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel(windowTitle(), this));
        fields = {new QLineEdit(this), new QCheckBox(windowTitle(), this), new QSpinBox(this)};
        for (QWidget* field : fields)
            layout->addWidget(field);
    }
};

// Where the focus is after each of `presses` presses of `key`.
std::vector<QWidget*> FocusWalk(int presses, Qt::Key key)
{
    std::vector<QWidget*> walk;
    for (int i = 0; i < presses; ++i) {
        QTest::keyClick(QApplication::focusWidget(), key);
        walk.push_back(QApplication::focusWidget());
    }
    return walk;
}
}  // namespace

// Tab walks the open page's fields in the order they read, then the
// buttons the sheet shows and enables, then the tabs and the first field
// again; Shift+Tab from the first field reaches the tabs. So it goes whether
// a page made its fields before it joined the sheet or when it first showed.
TEST(PropertySheet, TabWalksThePagesFieldsThenTheButtonsThenTheTabs)
{
    UiTestApp();
    for (const bool madeWhenShown : {false, true}) {
        SCOPED_TRACE(madeWhenShown ? "fields made when the page shows" : "fields made with the page");
        PropertySheet sheet(QStringLiteral("Config"));
        FormPage* pages[] = {new FormPage(QStringLiteral("A"), madeWhenShown),
                             new FormPage(QStringLiteral("B"), madeWhenShown)};
        for (FormPage* page : pages)
            sheet.AddPage(page);
        sheet.Initialise();
        sheet.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
        auto* tabs = sheet.findChild<QTabBar*>();
        ASSERT_NE(tabs, nullptr);
        QWidget* ok = sheet.GetDlgItem(kIdOk);
        QWidget* cancel = sheet.GetDlgItem(kIdCancel);
        for (int page : {0, 1}) {
            SCOPED_TRACE(page);
            if (page > 0)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
            const std::vector<QWidget*>& fields = pages[page]->fields;
            ASSERT_EQ(QApplication::focusWidget(), fields[0]);
            // Apply is disabled until a page changes, Help hidden.
            EXPECT_EQ(FocusWalk(6, Qt::Key_Tab),
                      (std::vector<QWidget*>{fields[1], fields[2], ok, cancel, tabs, fields[0]}));
            EXPECT_EQ(FocusWalk(1, Qt::Key_Backtab), (std::vector<QWidget*>{tabs}));
            QTest::keyClick(tabs, Qt::Key_Tab);
        }
    }
}
