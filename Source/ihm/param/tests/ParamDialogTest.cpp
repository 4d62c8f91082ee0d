// The block parameter dialog run by a block, as the program runs it: the
// real dialog made by the host, pages recording what reaches them, modal
// runs answered through the modal hook.
#include <deque>
#include <functional>
#include <map>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSlider>
#include <QRadioButton>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include "FlushedFrame.h"
#include "FctTestSupport.h"
#include "PageTestSupport.h"
#include "app/QtFctHost.h"
#include "gfx/GfxPictureSection.h"
#include "controls/IhmCtrlEditDisplay.h"
#include "controls/GfxPictoMaker.h"
#include "controls/IhmColorManager.h"
#include "controls/IhmOwnerDrawListBox.h"
#include "platform/gfx/QtPicture.h"
#include "param/IhmDlgParam.h"
#include "param/IhmPageFactory.h"
#include "param/IhmParamFbdDisplay32.h"
#include "param/IhmParamFbdTimeSwitch.h"
#include "param/IhmParamMessage.h"
#include "display/DisplayCodes.h"
#include "display/DisplayTexts.h"
#include "fct/FctGestFonction.h"
#include "fct/blocks/FctFbdDisplay.h"
#include "param/IhmValeurFbd.h"
#include "platform/ScriptedMessageHost.h"
#include "platform/ui/ModalRun.h"

using k52::ui::kIdCancel;
using k52::ui::kIdOk;

namespace {

// SetUp provides the same model under each of these three numbers, and MakeBlock takes one of them
// as its template argument. HelpTopicsFollowTheBlockType relies on the difference between the
// first two: a plain block uses its own type number as help topic, while the macro type gets a
// topic of its own.
constexpr std::uint16_t kType = 5;
constexpr std::uint16_t kMacroType = 0xFB05;
constexpr std::uint16_t kValueType = 230;

// Tests address these pins by position. Parameter 0 is P1_ADRESSE with default 10 and parameter 1
// is P2_VALEUR with default 20. O3R_V is output 2, the one word among the outputs, which is why
// the value page shows a single data row. Reordering the chain would shift those indices.
TestModel ParamModel()
{
    return TestModel("PARAMS")
        .Input("I1L_A")
        .Output("O1L_Q", kKindBit)
        .Output("O2L_R", kKindBit)
        .Output("O3R_V", kKindWord)
        .Param("P1_ADRESSE", kKindWord, 10)
        .Param("P2_VALEUR", kKindWord, 20);
}

// A parameter page that records what reaches it in a shared log and keeps
// one parameter in a field edited through its line edit.
class RecordingPage : public CIhmParamPropPage {
    Q_OBJECT

public:
    // The log is held by reference and the parameter name as a plain pointer, so both must outlive
    // the page: the tests pass the fixture's log and string literals. Two pages left on the
    // default name edit the same parameter, which the store-order test uses on purpose.
    RecordingPage(std::string name, std::vector<std::string>& log, const char* param = "P1_ADRESSE")
        : m_name(std::move(name)), m_log(log), m_param(param), m_edit(new QLineEdit(this)),
          m_locked(new QCheckBox(this))
    {
        // The base class finds controls by number. The field's number serves this page alone, but
        // the check box has to be registered under kLockedCheckText, because OnInitDialog hands
        // that same number to SetUpLockedCheck.
        SetControl(1, m_edit);
        SetControl(kLockedCheckText, m_locked);
    }

    // Fills the member only; the line edit receives the value later, when OnInitDialog runs
    // UpdateData(false). Loading therefore has to come before the page is initialised.
    void LoadParams(ParamBlock params) override
    {
        m_log.push_back(m_name + ":load");
        value = GetParamValue(m_param, params);
        LoadLockedFlag(params);
    }
    // Writes the member, not the text in the line edit. Typed text reaches the block only if a
    // saving exchange has copied it into value first; a page that was not shown therefore stores
    // exactly what LoadParams read.
    void StoreParams(ParamBlock& params) override
    {
        m_log.push_back(m_name + ":store");
        SetParamValue(m_param, value, params);
        StoreLockedFlag(params);
    }
    // Follows the accept switch and does not look at the field, so a test can refuse OK without
    // typing a bad value. 1 lets the dialog go on, 0 keeps it open.
    int CheckParams() override
    {
        m_log.push_back(m_name + ":check");
        return accept ? 1 : 0;
    }
    void OnOK() override
    {
        m_log.push_back(m_name + ":ok");
        CIhmParamPropPage::OnOK();
    }
    // With commandOnly set the base class is left out, so IsCancelled stays false unless the
    // dialog itself marks the page. That lets the plug-in test tell a page that merely received
    // the command from one that was flagged.
    void OnCancel() override
    {
        m_log.push_back(m_name + ":cancel");
        if (!commandOnly)
            CIhmParamPropPage::OnCancel();
    }
    QLineEdit* Edit() const { return m_edit; }
    QCheckBox* Locked() const { return m_locked; }
    // Opens the base class's flag to the tests. It is the reverse of what the block keeps: a
    // TypeDirective of 1 loads as 0 here, and ticking the box stores 0.
    int Allowed() const { return m_modificationAllowed; }

    std::int32_t value = 0;
    bool accept = true;
    bool commandOnly = false;
    // Counts refusals in place of a message box, so a test can prove that the range check did not
    // run at all.
    int rangeMessages = 0;

protected:
    // The check box is set up before the exchange, so that UpdateData(false) then ticks it and
    // fills the field from what LoadParams left in the members.
    void OnInitDialog() override
    {
        CIhmParamPropPage::OnInitDialog();
        SetUpLockedCheck(kLockedCheckText);
        UpdateData(false);
    }
    // Copies members to controls when save is false and controls to members when it is true.
    // Returning false reports a refused exchange; value then keeps its former number, for instance
    // 10 when 500 was typed.
    bool DoDataExchange(bool save) override
    {
        if (!save) {
            m_edit->setText(QString::number(value));
            m_locked->setChecked(m_modificationAllowed != 0);
            return true;
        }
        m_modificationAllowed = m_locked->isChecked() ? 1 : 0;
        const int typed = m_edit->text().toInt();
        // 100 still passes and 101 is the first number refused. Text that is no number arrives
        // here as 0, since toInt returns 0 on failure, and is accepted.
        if (typed > 100) {  // the page's range check, with its message
            ++rangeMessages;
            return false;
        }
        value = typed;
        return true;
    }

private:
    std::string m_name;
    std::vector<std::string>& m_log;
    const char* m_param;
    QLineEdit* m_edit;
    QCheckBox* m_locked;
};

class DialogHost : public FakeHost {
public:
    // Ownership goes to the caller; the member keeps a bare pointer that is valid only while the
    // returned dialog lives.
    std::unique_ptr<IFctParamDialog> CreateParamDialog() override
    {
        auto dialog = std::make_unique<CIhmDlgParam>();
        made = dialog.get();
        return dialog;
    }
    CIhmDlgParam* made = nullptr;
};

class ParamDialogTest : public FctTest {
protected:
    // PageTestApp runs before anything else because Qt needs its application object before a
    // widget is constructed, and the test bodies build pages as local variables. The models must
    // be provided before MakeBlock calls LoadModel.
    void SetUp() override
    {
        PageTestApp();
        FctTest::SetUp();
        SetFctHost(&dialogHost);
        for (std::uint16_t type : {kType, kMacroType, kValueType})
            models.Provide(type, ParamModel());
        // Edition is the starting mode for the tests below; those about read-only behaviour switch
        // to simulation themselves.
        ActivateDocument(kFctModeEdition);
    }

    // The steps build on one another: the model is loaded, then the instance is created from it,
    // then the block gets its number and list. N must be a type that SetUp provided. EXPECT is
    // used because googletest's ASSERT macros need a function returning void.
    template <std::uint16_t N>
    std::unique_ptr<TestBlock<N>> MakeBlock()
    {
        auto block = std::make_unique<TestBlock<N>>();
        EXPECT_EQ(block->LoadModel(), 1);
        EXPECT_TRUE(block->TryCreateInstance());
        block->SetNumber(1);
        block->SetGestFonction(&blockList);
        return block;
    }

    // The set holds bare pointers, so the pages must outlive the run. The common page is not part
    // of it: the host puts that one first, so the first page given here ends up at sheet index 1
    // and the second at index 2.
    static ParamPageSet Pages(std::initializer_list<IFctPage*> pages)
    {
        ParamPageSet set;
        for (IFctPage* page : pages)
            set.pages[set.count++] = page;
        return set;
    }

    DialogHost dialogHost;
    // Shared by the pages of a test, so the order of calls across pages can be compared as one
    // list.
    std::vector<std::string> log;
    k52::platform::ScriptedMessageHost messages;
    // Declared after messages so that it is destroyed before it: the scope lets go of the host
    // while the host still exists.
    k52::platform::MessageHostScope messageScope{messages};
};

// The reference form of dynamic_cast throws std::bad_cast when the hook is given some other
// dialog, so a test stops there instead of carrying on with a null pointer.
CIhmDlgParam& AsHost(QDialog& dialog)
{
    return dynamic_cast<CIhmDlgParam&>(dialog);
}

// The dialog run on the block and cancelled: what it loaded stays readable.
void RunCancelled(CIhmDlgParam& dialog, CFctBase* block)
{
    ParamPageSet none;
    // The value returned from a hook becomes the answer of the run. In these tests 1 stands for
    // OK, 2 for Cancel, and 0 means the dialog has not been closed yet.
    k52::ui::ModalHookScope answer([](QDialog& shown) {
        AsHost(shown).OnCommand(kIdCancel);
        return shown.result();
    });
    dialog.RunForBlock(block, QString(), none);
}

}  // namespace

TEST_F(ParamDialogTest, WithoutPagesTheCommonPageIsAloneAndActive)
{
    auto block = MakeBlock<kType>();
    ParamPageSet pages;
    // Both start at -1, a value no sheet with a page would give, so a hook that was not called
    // cannot look like a pass.
    int active = -1;
    int count = -1;
    k52::ui::ModalHookScope hook([&](QDialog& dialog) {
        CIhmDlgParam& host = AsHost(dialog);
        active = host.Sheet().GetActiveIndex();
        count = host.Sheet().GetPageCount();
        host.OnCommand(kIdOk);
        return dialog.result();
    });
    EXPECT_EQ(block->RunParamDialog(pages, QStringLiteral("Titre")), 1);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(active, 0);
}

// OK works in three rounds: all pages are checked, then the pages that have been shown get OnOK,
// then all pages store. The hidden page appears in the first and last round only. Stores follow
// page order, which decides the result when two pages edit one parameter, as the first two do
// here.
TEST_F(ParamDialogTest, OkChecksEveryPageThenStoresInPageOrder)
{
    auto block = MakeBlock<kType>();
    RecordingPage first("first", log);
    RecordingPage second("second", log);
    RecordingPage hidden("hidden", log, "P2_VALEUR");
    ParamPageSet pages = Pages({&first, &second, &hidden});
    k52::ui::ModalHookScope hook([&](QDialog& dialog) {
        CIhmDlgParam& host = AsHost(dialog);
        // Index 0 is the common page, so the dialog opens on the first page that the block
        // supplied.
        EXPECT_EQ(host.Sheet().GetActiveIndex(), 1) << "the block's first page";
        EXPECT_EQ(host.GetHelpId(), kType);
        // Button column right of the sheet.
        EXPECT_EQ(host.GetDlgItem(kIdOk)->x(), host.Sheet().width() + host.GetButtonMargin());
        EXPECT_EQ(host.GetDlgItem(kIdCancel)->x(), host.GetDlgItem(kIdOk)->x());
        first.Edit()->setText(QStringLiteral("11"));
        // Index 2 is the page named second. Turning to it is what makes it count as shown, and so
        // earns it an ok entry in the log below.
        host.Sheet().SetActivePage(2);
        second.Edit()->setText(QStringLiteral("12"));
        // Drops the load entries and whatever the page turn logged, so that the comparison covers
        // the OK press alone.
        log.clear();
        host.OnCommand(kIdOk);
        return dialog.result();
    });
    EXPECT_EQ(block->RunParamDialog(pages, QStringLiteral("Titre")), 1);
    EXPECT_EQ(log, (std::vector<std::string>{"first:check", "second:check", "hidden:check", "first:ok",
                                             "second:ok", "first:store", "second:store", "hidden:store"}));
    // Both pages write P1_ADRESSE: the first stores 11, then the second stores 12 over it.
    EXPECT_EQ(block->GetParamValue(0), 12) << "the later page's store wins";
    EXPECT_EQ(block->GetParamValue(1), 20) << "a page never shown stores what it loaded";
}

// The refusal comes from the second page, after the first has already accepted. The log shows that
// neither OnOK nor a store follows, not even for the page that agreed, so the 50 typed there does
// not reach the block and its parameter stays 10.
TEST_F(ParamDialogTest, ARefusedCheckKeepsTheDialogOpenAndStoresNothing)
{
    auto block = MakeBlock<kType>();
    RecordingPage first("first", log);
    RecordingPage second("second", log);
    second.accept = false;
    ParamPageSet pages = Pages({&first, &second});
    k52::ui::ModalHookScope hook([&](QDialog& dialog) {
        CIhmDlgParam& host = AsHost(dialog);
        first.Edit()->setText(QStringLiteral("50"));
        log.clear();
        host.OnCommand(kIdOk);
        EXPECT_EQ(log, (std::vector<std::string>{"first:check", "second:check"}));
        EXPECT_EQ(dialog.result(), 0) << "still open";
        // The dialog is still open after the refused OK, so the hook has to end it itself; that is
        // why the run answers 2 below.
        host.OnCommand(kIdCancel);
        return dialog.result();
    });
    EXPECT_EQ(block->RunParamDialog(pages, QStringLiteral("Titre")), 2);
    EXPECT_EQ(block->GetParamValue(0), 10);
}

// Three sources of a topic are collected in order: the plain block gives its type number 5, the
// macro block gives 10010, and a run through RunMetierPages without a block gives 0.
TEST_F(ParamDialogTest, HelpTopicsFollowTheBlockType)
{
    auto plain = MakeBlock<kType>();
    auto macro = MakeBlock<kMacroType>();
    std::vector<int> topics;
    k52::ui::ModalHookScope hook([&](QDialog& dialog) {
        topics.push_back(AsHost(dialog).GetHelpId());
        AsHost(dialog).OnCommand(kIdCancel);
        return dialog.result();
    });
    ParamPageSet none;
    plain->RunParamDialog(none, QString());
    macro->RunParamDialog(none, QString());
    CIhmDlgParam metier;
    RecordingPage page("page", log);
    ParamPageSet one = Pages({&page});
    QString firstTab;
    {
        // A hook of its own for this run, since it reads the tab title as well. RunMetierPages
        // adds no common page, so the given page sits at tab 0 and carries the title that is found
        // at tab 1 in a block's dialog.
        k52::ui::ModalHookScope tabs([&](QDialog& dialog) {
            topics.push_back(AsHost(dialog).GetHelpId());
            firstTab = AsHost(dialog).Sheet().Tabs()->tabText(0);
            AsHost(dialog).OnCommand(kIdCancel);
            return dialog.result();
        });
        EXPECT_EQ(metier.RunMetierPages(nullptr, QString(), one), 2);
    }
    EXPECT_EQ(topics, (std::vector<int>{kType, 10010, 0}));
    EXPECT_EQ(firstTab, QStringLiteral("Paramètres"));
}

TEST_F(ParamDialogTest, EscapeInsideAPageCancels)
{
    auto block = MakeBlock<kType>();
    RecordingPage page("page", log);
    ParamPageSet pages = Pages({&page});
    k52::ui::ModalHookScope hook([&](QDialog& dialog) {
        dialog.show();
        // The key is sent to the line edit, not to the dialog, so it has to travel up from the
        // page before it can end the run with 2.
        QTest::keyClick(page.Edit(), Qt::Key_Escape);
        return dialog.result();
    });
    EXPECT_EQ(block->RunParamDialog(pages, QString()), 2);
    EXPECT_TRUE(page.IsCancelled());
}

// The cancelled state must be set on the press already, before the release completes the click.
// Otherwise leaving the field could run its range check and show a message to someone who is just
// giving up.
TEST_F(ParamDialogTest, APressOnCancelCancelsThePagesBeforeAnyFocusCheck)
{
    auto block = MakeBlock<kType>();
    RecordingPage page("page", log);
    ParamPageSet pages = Pages({&page});
    k52::ui::ModalHookScope hook([&](QDialog& dialog) {
        dialog.show();
        page.Edit()->setFocus();
        // 500 is above the page's limit of 100, so a saving exchange that did run would raise
        // rangeMessages. The count staying at 0 and value staying at 10 show that none did.
        page.Edit()->setText(QStringLiteral("500"));
        QWidget* cancel = AsHost(dialog).GetDlgItem(kIdCancel);
        QTest::mousePress(cancel, Qt::LeftButton);
        EXPECT_TRUE(page.IsCancelled());
        // UpdateData answers true although the field holds a refused number, because on a
        // cancelled page the saving exchange is skipped and not run and failed.
        EXPECT_TRUE(page.UpdateData(true)) << "a cancelled page's saving exchange does nothing";
        QTest::mouseRelease(cancel, Qt::LeftButton);
        return dialog.result();
    });
    EXPECT_EQ(block->RunParamDialog(pages, QString()), 2);
    EXPECT_EQ(page.rangeMessages, 0);
    EXPECT_EQ(page.value, 10);
}

// For the plug-in family the dialog calls OnCancel on each page, one after the other. As
// commandOnly keeps the base class out, IsCancelled staying false shows that the dialog did not
// set the flag by itself.
TEST_F(ParamDialogTest, PluginPagesGetTheCancelCommandInsteadOfTheFlag)
{
    auto block = MakeBlock<kType>();
    block->SetFamily(kFamilyPlugin);
    RecordingPage first("first", log);
    RecordingPage second("second", log);
    first.commandOnly = second.commandOnly = true;
    ParamPageSet pages = Pages({&first, &second});
    k52::ui::ModalHookScope hook([&](QDialog& dialog) {
        log.clear();
        AsHost(dialog).OnCommand(kIdCancel);
        return dialog.result();
    });
    EXPECT_EQ(block->RunParamDialog(pages, QString()), 2);
    EXPECT_EQ(log, (std::vector<std::string>{"first:cancel", "second:cancel"}));
    EXPECT_FALSE(first.IsCancelled());
}


TEST_F(ParamDialogTest, ThirdTabTitlesFollowThePageThere)
{
    auto block = MakeBlock<kType>();
    RecordingPage first("first", log);
    CIhmParamFbdTimeSwitch cams;
    CIhmParamMessage message;
    struct Case {
        IFctPage* third;
        const char* title;
    };
    // The title at tab 2 depends on the class of the page there: the time switch page and the
    // message page have titles of their own, and another parameter page falls back to the numbered
    // one. Tabs 0 and 1 keep the same titles in the three cases.
    for (const Case c : {Case{&cams, "Résumé"}, Case{&message, "Message"}, Case{&first, "Paramètres 2"}}) {
        RecordingPage second("second", log);
        ParamPageSet pages = Pages({&second, c.third});
        QStringList tabs;
        k52::ui::ModalHookScope hook([&](QDialog& dialog) {
            QTabBar* bar = AsHost(dialog).Sheet().Tabs();
            for (int i = 0; i < bar->count(); ++i)
                tabs << bar->tabText(i);
            AsHost(dialog).OnCommand(kIdCancel);
            return dialog.result();
        });
        block->RunParamDialog(pages, QString());
        EXPECT_EQ(tabs, (QStringList{QStringLiteral("Commentaires"), QStringLiteral("Paramètres"),
                                     QString::fromUtf8(c.title)}));
    }
}

// The two sides differ. A dialog that has not been run throws from its setters, while a page
// without a host answers its getters with 0 or an empty text and ignores its setters, so that page
// code can call them without checking.
TEST_F(ParamDialogTest, AccessorsWithoutHostOrPages)
{
    CIhmDlgParam empty;
    EXPECT_THROW(empty.SetComment(QStringLiteral("x")), std::invalid_argument);
    EXPECT_THROW(empty.SetAutoInsert(1), std::invalid_argument);
    RecordingPage alone("alone", log);
    EXPECT_EQ(alone.GetHostAutoInsert(), 0);
    EXPECT_EQ(alone.GetHostComment(), QString());
    alone.SetHostComment(QStringLiteral("x"));
    alone.SetHostPictureChoice(3);
    EXPECT_EQ(alone.GetHostPictureChoice(), 0);
}

// The parameter page changes common settings without touching the common page's controls. That
// page stays unshown here, so OK must take the values from its state: the automatic comment and
// the show flag as just set, the ordinary comment as loaded.
TEST_F(ParamDialogTest, PagesReachTheCommonPageThroughTheHost)
{
    auto block = MakeBlock<kType>();
    block->SetComment(QStringLiteral("old"));
    RecordingPage page("page", log);
    ParamPageSet pages = Pages({&page});
    k52::ui::ModalHookScope hook([&](QDialog& dialog) {
        EXPECT_EQ(page.GetHostComment(), QStringLiteral("old"));
        page.SetHostAutoComment(QStringLiteral("auto"));
        page.SetHostShowComment(1);
        AsHost(dialog).OnCommand(kIdOk);
        return dialog.result();
    });
    EXPECT_EQ(block->RunParamDialog(pages, QString()), 1);
    EXPECT_EQ(block->GetCaptionString(), QStringLiteral("auto"));
    EXPECT_TRUE(block->GetShowComment());
    EXPECT_EQ(block->GetCommentString(), QStringLiteral("old")) << "common page never shown: read back as put in";
}

// Every page's controls are made before the dialog shows; a page turned to
// later still shows what another page gave it through the host meanwhile,
// and OK then keeps that, not what its controls held when they were made.
TEST_F(ParamDialogTest, APageMadeAheadShowsWhatAnotherPageSetMeanwhile)
{
    auto block = MakeBlock<kType>();
    RecordingPage page("page", log);
    ParamPageSet pages = Pages({&page});
    bool madeAhead = false;
    bool shownChecked = false;
    k52::ui::ModalHookScope hook([&](QDialog& dialog) {
        CIhmDlgParam& host = AsHost(dialog);
        auto* showComment = host.Commun().Item<QCheckBox>(CIhmParamCommun::kShowComment);
        // Separates two stages: the check box object exists already, while the page has not been
        // initialised, which happens on its first showing.
        madeAhead = showComment != nullptr && !host.Commun().IsInitialised();
        // Set while the common page is still out of sight. Turning to it next must refresh the
        // check box, or OK would read the old unticked state back and lose this change.
        page.SetHostShowComment(1);
        host.Sheet().SetActivePage(0);
        shownChecked = showComment && showComment->isChecked();
        host.OnCommand(kIdOk);
        return dialog.result();
    });
    EXPECT_EQ(block->RunParamDialog(pages, QString()), 1);
    EXPECT_TRUE(madeAhead) << "the common page's controls exist before it shows";
    EXPECT_TRUE(shownChecked);
    EXPECT_TRUE(block->GetShowComment());
}

// Tab in the comment goes on to the next control, as in every dialog: no
// tab is typed into the comment.
TEST_F(ParamDialogTest, TabLeavesTheCommentInsteadOfTypingIntoIt)
{
    auto block = MakeBlock<kType>();
    ParamPageSet pages;
    bool focusLeft = false;
    k52::ui::ModalHookScope hook([&](QDialog& dialog) {
        CIhmDlgParam& host = AsHost(dialog);
        dialog.show();
        // No page turn is needed: without other pages the common page is the active one.
        auto* edit = host.Commun().Item<QPlainTextEdit>(CIhmParamCommun::kComment);
        edit->setFocus();
        QTest::keyClicks(edit, QStringLiteral("a"));
        QTest::keyClick(edit, Qt::Key_Tab);
        // Taken before OK, because focus says nothing about the Tab key once the dialog has
        // closed. The stored text being exactly "a" is the second half of the proof.
        focusLeft = !edit->hasFocus();
        host.OnCommand(kIdOk);
        return dialog.result();
    });
    EXPECT_EQ(block->RunParamDialog(pages, QString()), 1);
    EXPECT_TRUE(focusLeft);
    EXPECT_EQ(block->GetCommentString(), QStringLiteral("a"));
}

// Tab walks the open page's fields in the order they read, then OK, Cancel
// and Help beside the sheet, then the tabs and back to the first field; so
// on the page Ctrl+Tab turns to as well.
TEST_F(ParamDialogTest, TabWalksThePagesFieldsThenTheButtonsThenTheTabs)
{
    auto block = MakeBlock<kType>();
    RecordingPage first("first", log);
    RecordingPage second("second", log);
    ParamPageSet pages = Pages({&first, &second});
    // The walks are gathered as widget lists and compared after the run, so one mismatch shows the
    // whole order and not just the first wrong stop.
    std::vector<std::vector<QWidget*>> walks;
    std::vector<std::vector<QWidget*>> expected;
    k52::ui::ModalHookScope hook([&](QDialog& dialog) {
        CIhmDlgParam& host = AsHost(dialog);
        dialog.show();
        // Qt reports a focus widget only for the active window, so the walk must wait for
        // activation.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
        for (RecordingPage* page : {&first, &second}) {
            EXPECT_EQ(QApplication::focusWidget(), page->Edit());
            // The walk starts on the line edit, so that field is listed last: six presses lead
            // through the check box, OK, Cancel, Help and the tab bar and back to where it began.
            expected.push_back({page->Locked(), host.GetDlgItem(kIdOk), host.GetDlgItem(kIdCancel),
                                host.GetDlgItem(k52::ui::kIdHelp), host.Sheet().Tabs(), page->Edit()});
            std::vector<QWidget*> walk;
            for (std::size_t press = 0; press < expected.back().size(); ++press) {
                // The key goes to whatever has the focus at that moment, as a person's key press
                // would, so each press continues from the previous stop.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                walk.push_back(QApplication::focusWidget());
            }
            walks.push_back(walk);
            // Turns from the first page to the second for the next pass. The turn after the second
            // pass is not looked at.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
        }
        host.OnCommand(kIdCancel);
        return dialog.result();
    });
    block->RunParamDialog(pages, QString());
    EXPECT_EQ(walks, expected);
}

TEST_F(ParamDialogTest, CommentsAreNormalisedAndWrappedLinesStoredWithBreaks)
{
    auto block = MakeBlock<kType>();
    ParamPageSet pages;
    k52::ui::ModalHookScope hook([&](QDialog& dialog) {
        CIhmDlgParam& host = AsHost(dialog);
        dialog.show();
        auto* edit = host.Commun().Item<QPlainTextEdit>(CIhmParamCommun::kComment);
        EXPECT_FALSE(edit->isReadOnly());
        edit->setFocus();
        // 59 characters without a line break, more than one line of the field takes, so the breaks
        // found in the stored text can only come from wrapping.
        QTest::keyClicks(edit, QStringLiteral("un deux trois quatre cinq six sept huit neuf dix onze douze"));
        host.OnCommand(kIdOk);
        return dialog.result();
    });
    EXPECT_EQ(block->RunParamDialog(pages, QString()), 1);
    const QString stored = block->GetCommentString();
    EXPECT_TRUE(stored.contains(QStringLiteral("\r\n"))) << stored.toStdString();
    EXPECT_FALSE(stored.contains(QStringLiteral("\r\r\n")));
    // Taking the breaks out must give back exactly what was typed, which shows that a break is put
    // in beside the space at a wrap and does not replace it.
    EXPECT_EQ(QString(stored).remove(QStringLiteral("\r\n")),
              QStringLiteral("un deux trois quatre cinq six sept huit neuf dix onze douze"))
        << "a break at each wrap, the text itself unchanged";

    CIhmDlgParam dialog;
    RunCancelled(dialog, block.get());
    // The cancelled run has loaded the block's comment into the dialog, so the two agree. The next
    // lines change only the dialog's side.
    EXPECT_FALSE(dialog.IsCommentChanged(block.get()));
    QString wrapped = stored;
    // Doubles the carriage return at each wrap. The comparison normalises that form back to a
    // plain break, so it does not count as a change, whereas a different text does.
    dialog.SetComment(wrapped.replace(QStringLiteral("\r\n"), QStringLiteral("\r\r\n")));
    EXPECT_FALSE(dialog.IsCommentChanged(block.get())) << "a reflow the normalisation undoes";
    dialog.SetComment(QStringLiteral("autre"));
    EXPECT_TRUE(dialog.IsCommentChanged(block.get()));
}

// The box shows the number as the diagram does: a block's own setting is
// masked while the program's numbers are all hidden.
TEST_F(ParamDialogTest, TheBlockNumberBoxShowsWhatTheDiagramShows)
{
    struct Case {
        bool numbersShown;
        bool blockShows;
        bool ticked;
    };
    // The setting is global to the program, so the former value is kept and put back after the
    // loop; otherwise later tests would see the last case's setting.
    const bool before = GetShowBlockNumbers();
    // The box is ticked only when both flags are set. The third case is the masked one: the block
    // wants its number shown, but the global switch is off.
    for (const Case c : {Case{true, true, true}, Case{true, false, false}, Case{false, true, false}}) {
        SCOPED_TRACE(testing::Message() << c.numbersShown << c.blockShows);
        SetShowBlockNumbers(c.numbersShown);
        auto block = MakeBlock<kType>();
        block->SetShowBlockNumber(c.blockShows);
        CIhmDlgParam dialog;
        RunCancelled(dialog, block.get());
        EXPECT_EQ(dialog.GetShowBlockNumber() != 0, c.ticked);
    }
    SetShowBlockNumbers(before);
}

// The block starts with picture 1 and the dialog asks for 4. Families 0x1000 and 0x1006 take the
// 4; family 0x1003 keeps its 1 although the dialog closed with OK.
TEST_F(ParamDialogTest, ThePictureIndexReachesOnlyBlocksThatChooseOne)
{
    struct Case {
        std::uint32_t family;
        bool takes;
    };
    for (const Case c : {Case{0x1000, true}, Case{0x1006, true}, Case{0x1003, false}}) {
        auto block = MakeBlock<kType>();
        block->SetFamily(c.family);
        block->pictureIndex = 1;
        CIhmDlgParam dialog;
        ParamPageSet none;
        k52::ui::ModalHookScope answer([&](QDialog& shown) {
            AsHost(shown).SetPictureChoice(4);
            AsHost(shown).OnCommand(kIdOk);
            return shown.result();
        });
        ASSERT_EQ(dialog.RunForBlock(block.get(), QString(), none), 1);
        // RunForBlock is called directly here, without the block's own RunParamDialog around it,
        // so the step that hands the common settings to the block is made by hand.
        dialog.ApplyComment(block.get());
        EXPECT_EQ(block->pictureIndex, c.takes ? 4 : 1) << std::hex << c.family;
    }
}

// The record holds the lock, the box shows the permission. TypeDirective 1 gives an unticked box,
// and ticking it brings TypeDirective to 0 at OK. In simulation the box is disabled.
TEST_F(ParamDialogTest, TheLockedFlagShowsInvertedAndIsEditableInEditionOnly)
{
    auto block = MakeBlock<kType>();
    block->GetInstance()->TypeDirective = 1;
    RecordingPage page("page", log);
    ParamPageSet pages = Pages({&page});
    k52::ui::ModalHookScope hook([&](QDialog& dialog) {
        EXPECT_EQ(page.Allowed(), 0);
        EXPECT_FALSE(page.Locked()->isChecked());
        EXPECT_TRUE(page.Locked()->isEnabled());
        EXPECT_EQ(page.Locked()->text(), QStringLiteral("Modification autorisée"));
        page.Locked()->setChecked(true);
        AsHost(dialog).OnCommand(kIdOk);
        return dialog.result();
    });
    ASSERT_EQ(block->RunParamDialog(pages, QString()), 1);
    EXPECT_EQ(block->GetInstance()->TypeDirective, 0);

    ActivateDocument(kFctModeSimulation);
    RecordingPage online("online", log);
    ParamPageSet onlinePages = Pages({&online});
    // Takes over from the first hook, which looks at the earlier page and would tick that page's
    // box instead.
    k52::ui::ModalHookScope later([&](QDialog& dialog) {
        EXPECT_FALSE(online.Locked()->isEnabled());
        AsHost(dialog).OnCommand(kIdCancel);
        return dialog.result();
    });
    block->RunParamDialog(onlinePages, QString());
}

// A block type with three standard pictures.
class PictureBlock : public TestBlock<kType> {
public:
    // Answers from a member, so a test can change the number of pictures without another class.
    int GetPictureCount() override { return pictures; }
    int pictures = 3;
};

TEST_F(ParamDialogTest, PictureChoiceOnlyForTypesWithSeveralPictures)
{
    struct Case {
        int pictures;
        std::uint32_t family;
        bool shown;
    };
    // Both conditions are needed for the list: more than one picture, and a family that chooses
    // among standard pictures. The second case fails the first condition, the third case the
    // second.
    for (const Case c : {Case{3, kFamilyStandard, true}, Case{1, kFamilyStandard, false},
                         Case{3, kFamilyPicture, false}}) {
        PictureBlock block;
        ASSERT_EQ(block.LoadModel(), 1);
        ASSERT_TRUE(block.TryCreateInstance());
        block.SetFamily(c.family);
        block.pictures = c.pictures;
        ParamPageSet none;
        bool shown = false;
        k52::ui::ModalHookScope hook([&](QDialog& dialog) {
            // isHidden tells whether the list itself was hidden. isVisible would be false in all
            // three cases, because the dialog is not shown inside this hook.
            shown = !AsHost(dialog).Commun().GetDlgItem(CIhmParamCommun::kPictureList)->isHidden();
            AsHost(dialog).OnCommand(kIdCancel);
            return dialog.result();
        });
        block.RunParamDialog(none, QString());
        EXPECT_EQ(shown, c.shown) << c.pictures << " " << std::hex << c.family;
    }
}

// Choosing the custom picture without loading one is allowed in the page, where the field holds
// kPictureIndexCustom, but OK turns it into 0, not back into the former 1.
TEST_F(ParamDialogTest, PicturesChosenInTheCommonPage)
{
    PictureBlock block;
    ASSERT_EQ(block.LoadModel(), 1);
    ASSERT_TRUE(block.TryCreateInstance());
    block.SetFamily(kFamilyStandard);
    block.pictureIndex = 1;
    ParamPageSet none;
    // The custom choice without a custom picture falls back to picture 0.
    {
        k52::ui::ModalHookScope hook([&](QDialog& dialog) {
            CIhmParamCommun& page = AsHost(dialog).Commun();
            EXPECT_EQ(page.Item<QListWidget>(CIhmParamCommun::kPictureList)->currentRow(), 1);
            page.Item<QRadioButton>(CIhmParamCommun::kCustomRadio)->click();
            EXPECT_EQ(page.PictureIndexField(), kPictureIndexCustom);
            AsHost(dialog).OnCommand(kIdOk);
            return dialog.result();
        });
        ASSERT_EQ(block.RunParamDialog(none, QString()), 1);
        EXPECT_EQ(block.pictureIndex, 0);
    }
    // A double click on a picture closes the dialog as OK with it.
    k52::ui::ModalHookScope hook([&](QDialog& dialog) {
        auto* list = AsHost(dialog).Commun().Item<QListWidget>(CIhmParamCommun::kPictureList);
        list->setCurrentRow(2);
        // The signal is raised by hand and no OK command is sent, so the answer 1 below can only
        // come from the page's own reaction to the double click.
        emit list->itemDoubleClicked(list->item(2));
        return dialog.result();
    });
    EXPECT_EQ(block.RunParamDialog(none, QString()), 1);
    EXPECT_EQ(block.pictureIndex, 2);
}

// A block type whose standard pictures are plain squares, each of a colour
// of its own.
class ColouredPictureBlock : public PictureBlock {
public:
    // Index 11, the highest used here, gives (118, 200, 162). The steps of 12 keep neighbouring
    // pictures distinct, and no result equals the black or red of the outlines. Beyond index 18
    // the blue part would pass 255.
    static QRgb Colour(int index) { return qRgb(250 - 12 * index, 200, 30 + 12 * index); }
    k52::platform::PictureHandle GetPicture(int index) override
    {
        // Drawn in the block's own size, so the list can show it without scaling, and in a format
        // without alpha, so the pixels can be compared with Colour exactly.
        QImage square(GetSize().cx, GetSize().cy, QImage::Format_RGB32);
        square.fill(Colour(index));
        return k52::platform::MakeQtPicture(square);
    }
};


// The picture list keeps its width in the template and one tile's height:
// the standard pictures stand side by side, each whole, outlined in black,
// the chosen one in red, and the list scrolls sideways through the rest.
// A click chooses the picture that the block takes at OK.
TEST_F(ParamDialogTest, ThePictureListShowsWholePicturesSideBySideAndScrollsSideways)
{
    ColouredPictureBlock block;
    ASSERT_EQ(block.LoadModel(), 1);
    ASSERT_TRUE(block.TryCreateInstance());
    block.SetFamily(kFamilyStandard);
    block.pictures = 12;
    block.pictureIndex = 1;
    // The program's pictogram maker paints the tiles.
    CIhmColorManager colours;
    CGfxPictoMaker maker;
    SetPaintObjects(&colours, &maker);
    // Declared after the two paint objects and therefore destroyed before them, so the program
    // lets go of its pointers while the objects still exist, even if the test leaves early.
    struct Reset {
        ~Reset() { ResetPaintObjects(); }
    } reset;
    const QSize tile(block.GetSize().cx, block.GetSize().cy);
    ParamPageSet none;
    // Set on the last lines of the hook, so a run that ended some other way cannot pass unnoticed.
    bool checked = false;
    k52::ui::ModalHookScope hook([&](QDialog& dialog) {
        auto* list = AsHost(dialog).Commun().Item<CIhmOwnerDrawListBox>(CIhmParamCommun::kPictureList);
        QWidget* viewport = list->viewport();
        dialog.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        // The rectangle is in viewport coordinates and moves as the list scrolls, so it is worked
        // out again for each use.
        const auto place = [&](int index) { return list->visualRect(list->model()->index(index, 0)); };
        // The picture of the index whole on the screen: its colour inside and
        // the outline on its four corners.
        const auto shownWhole = [&](int index, QRgb outline) -> testing::AssertionResult {
            // Pending scroll and paint events must be handled first, or the position and the
            // picture read below could belong to different moments.
            QCoreApplication::processEvents();
            const QRect rect = place(index);
            if (rect.size() != tile || !viewport->rect().contains(rect))
                return testing::AssertionFailure() << "picture " << index << " cut: " << rect.x() << "," << rect.y()
                                                   << " " << rect.width() << "x" << rect.height() << " in "
                                                   << viewport->width() << "x" << viewport->height();
            // Only the tile's rectangle is taken, so pixel (0, 0) is the tile's own corner and the
            // picture can be checked without offsets.
            const QImage seen = FlushedFrame(*viewport, rect).convertToFormat(QImage::Format_RGB32);
            const int right = tile.width() - 1;
            const int bottom = tile.height() - 1;
            for (const QPoint corner : {QPoint(0, 0), QPoint(right, 0), QPoint(0, bottom), QPoint(right, bottom)})
                if (seen.pixel(corner) != outline)
                    return testing::AssertionFailure() << "picture " << index << ": outline " << std::hex
                                                       << seen.pixel(corner) << " at " << std::dec << corner.x()
                                                       << "," << corner.y();
            // The centre is far from the outline, so its colour tells that this very picture was
            // drawn and not a neighbour or an empty tile.
            if (seen.pixel(right / 2, bottom / 2) != ColouredPictureBlock::Colour(index))
                return testing::AssertionFailure() << "picture " << index << " not drawn";
            return testing::AssertionSuccess();
        };
        const QRgb black = qRgb(0, 0, 0);
        const QRgb red = qRgb(255, 0, 0);

        EXPECT_TRUE(list->isVisible());
        // Whole-number division leaves out a tile cut off by the right edge; the loop below looks
        // only at those that fit completely.
        const int wholeInView = viewport->width() / tile.width();
        EXPECT_GE(wholeInView, 4) << "a row of pictures shows";
        for (int index = 0; index < wholeInView; ++index) {
            EXPECT_EQ(place(index).topLeft(), QPoint(index * tile.width(), 0)) << "side by side";
            EXPECT_TRUE(shownWhole(index, index == 1 ? red : black));
        }
        EXPECT_TRUE(list->horizontalScrollBar()->isVisible()) << "the rest lies to the right";
        EXPECT_FALSE(list->verticalScrollBar()->isVisible());

        // The scroll bar's right arrow brings the last pictures, whole.
        QScrollBar* bar = list->horizontalScrollBar();
        // Stops as soon as the last picture is completely in view. The limit of twelve clicks
        // keeps a list that does not scroll from looping for ever; the check after it then fails
        // instead.
        for (int click = 0; click < block.pictures && !viewport->rect().contains(place(11)); ++click)
            QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() - 4, bar->height() / 2));
        EXPECT_TRUE(shownWhole(11, black));
        // Choosing picture 10 must give it the red outline and leave its neighbour black, which
        // shows that the outline follows the choice.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, place(10).center());
        EXPECT_TRUE(shownWhole(10, red));
        EXPECT_TRUE(shownWhole(11, black));
        checked = true;
        QTest::mouseClick(AsHost(dialog).GetDlgItem(kIdOk), Qt::LeftButton);
        return dialog.result();
    });
    EXPECT_EQ(block.RunParamDialog(none, QString()), 1);
    EXPECT_TRUE(checked);
    EXPECT_EQ(block.pictureIndex, 10);
}

// The keys choose a picture as a click does: End the last one, scrolled
// into view, an arrow the one beside it; the block takes it at OK. Opening
// the page on the block's picture is no choice.
TEST_F(ParamDialogTest, TheKeysChooseAPictureInTheList)
{
    ColouredPictureBlock block;
    ASSERT_EQ(block.LoadModel(), 1);
    ASSERT_TRUE(block.TryCreateInstance());
    block.SetFamily(kFamilyStandard);
    block.pictures = 12;
    block.pictureIndex = 1;
    ParamPageSet none;
    bool checked = false;
    k52::ui::ModalHookScope hook([&](QDialog& dialog) {
        CIhmParamCommun& page = AsHost(dialog).Commun();
        auto* list = page.Item<CIhmOwnerDrawListBox>(CIhmParamCommun::kPictureList);
        dialog.show();
        dialog.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
        // Opening selects the block's picture in the list, and this selection must not count as a
        // change made by the person.
        EXPECT_EQ(page.PictureChangedField(), 0);
        // Clicks the picture that is already chosen. The click serves to give the list the focus,
        // without which the keys would go elsewhere.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(1, 0)).center());
        EXPECT_TRUE(list->hasFocus());
        // Sent to the native window handle, not to the list, so Qt passes it through its normal
        // dispatch to the focused widget.
        QTest::keyClick(dialog.windowHandle(), Qt::Key_End);
        EXPECT_TRUE(list->viewport()->rect().contains(list->visualRect(list->model()->index(11, 0))));
        QTest::keyClick(dialog.windowHandle(), Qt::Key_Left);
        EXPECT_EQ(page.PictureIndexField(), 10);
        EXPECT_EQ(page.PictureChangedField(), 1);
        checked = true;
        QTest::mouseClick(AsHost(dialog).GetDlgItem(kIdOk), Qt::LeftButton);
        return dialog.result();
    });
    EXPECT_EQ(block.RunParamDialog(none, QString()), 1);
    EXPECT_TRUE(checked);
    EXPECT_EQ(block.pictureIndex, 10);
}

// A custom picture chosen from a file: its 43 x 43 preview, the block takes
// it at OK and is counted among its users; choosing a standard picture again
// detaches the block. A file that is no image gives no preview, so the
// block keeps a standard picture.
TEST_F(ParamDialogTest, CustomPicturesLoadedFromAFileAndLeftAgain)
{
    // The fixture's document only points to this local store, so the pointer is taken back at the
    // end of the test, before the store goes.
    CGfxPictureSection store;
    document.pictureStore = &store;
    QTemporaryDir folder;
    const QString picture = folder.filePath(QStringLiteral("pompe.png"));
    // Deliberately not square: the preview comes out as 43 x 43 all the same, so its size does not
    // follow the shape of the file's picture.
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(qRgb(0, 128, 255));
    ASSERT_TRUE(image.save(picture));
    const QString notAnImage = folder.filePath(QStringLiteral("texte.bmp"));
    QFile text(notAnImage);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    // The name ends in bmp but the content is plain text, so the refusal has to come from reading
    // the file and not from its extension.
    text.write("not a picture");
    text.close();

    PictureBlock block;
    ASSERT_EQ(block.LoadModel(), 1);
    ASSERT_TRUE(block.TryCreateInstance());
    block.SetFamily(kFamilyStandard);
    ParamPageSet none;
    k52::ui::FileChoice asked;
    QString chosen;
    // Stands in for the file dialog. It keeps the request so that the filters can be checked
    // later, and answers with the name in chosen; an empty name counts as a cancelled choice. It
    // captures local variables, so it must be removed before they go.
    k52::ui::SetFileChooser([&](k52::ui::FileChoice& choice) {
        asked = choice;
        choice.fileName = chosen;
        return !chosen.isEmpty();
    });
    // Chooses `file` for the custom picture, then presses OK.
    const auto run = [&](const QString& file, bool standard) {
        chosen = file;
        QSize preview;
        k52::ui::ModalHookScope hook([&](QDialog& dialog) {
            CIhmParamCommun& page = AsHost(dialog).Commun();
            AsHost(dialog).Sheet().SetActivePage(0);
            if (standard) {
                page.Item<QRadioButton>(CIhmParamCommun::kStandardRadio)->click();
            } else {
                auto* choose = page.Item<QPushButton>(CIhmParamCommun::kChooseCustom);
                EXPECT_TRUE(choose->isVisibleTo(&page)) << "the person can press it";
                // Runs the chooser above. The custom radio button becomes checked as a result, and
                // this holds for the file that is no image as well.
                choose->click();
                EXPECT_TRUE(page.Item<QRadioButton>(CIhmParamCommun::kCustomRadio)->isChecked());
                // A label without a picture gives an empty size, which is how the caller learns
                // that the file could not be read as an image.
                preview = page.Item<QLabel>(CIhmParamCommun::kCustomPreview)->pixmap().size();
            }
            AsHost(dialog).OnCommand(kIdOk);
            return dialog.result();
        });
        EXPECT_EQ(block.RunParamDialog(none, QString()), 1);
        return preview;
    };

    EXPECT_EQ(run(picture, false), QSize(43, 43));
    EXPECT_EQ(asked.filters.value(0).pattern, QStringLiteral("*.bmp;*.jpg;*.gif"));
    EXPECT_EQ(asked.filters.value(0).name, QStringLiteral("Fichiers images (*.bmp;*.jpg;*.gif)"));
    // The entry belongs to the store; the block refers to it and is listed among its users. The
    // pointer is compared again below, when a second block chooses the same file.
    IFctPictureEntry* entry = block.GetPictureEntry();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->GetPictureName(), picture);
    EXPECT_EQ(block.pictureIndex, kPictureIndexCustom);
    EXPECT_FALSE(block.GetCustomPicture().IsNull());
    ASSERT_EQ(store.GetData().Entries().size(), 1u);
    EXPECT_EQ(store.GetData().Entries()[0]->users, (std::vector<CBaseObjet*>{&block}));

    // Another block choosing the same file shares its entry.
    PictureBlock second;
    ASSERT_EQ(second.LoadModel(), 1);
    ASSERT_TRUE(second.TryCreateInstance());
    second.SetFamily(kFamilyStandard);
    chosen = picture;
    k52::ui::ModalHookScope hook([&](QDialog& dialog) {
        AsHost(dialog).Commun().Item<QPushButton>(CIhmParamCommun::kChooseCustom)->click();
        AsHost(dialog).OnCommand(kIdOk);
        return dialog.result();
    });
    ASSERT_EQ(second.RunParamDialog(none, QString()), 1);
    EXPECT_EQ(second.GetPictureEntry(), entry);
    EXPECT_EQ(store.GetData().Entries()[0]->users.size(), 2u);

    // The file name plays no part here, because only the standard radio button is clicked. The
    // block leaves the entry's list of users and returns to picture 0, while the entry stays for
    // the second block.
    run(QString(), true);
    EXPECT_EQ(block.GetPictureEntry(), nullptr);
    EXPECT_TRUE(block.GetCustomPicture().IsNull());
    EXPECT_EQ(store.GetData().Entries()[0]->users, (std::vector<CBaseObjet*>{&second}));
    EXPECT_EQ(block.pictureIndex, 0);

    // Not an image: no preview, so OK keeps the standard picture 0.
    EXPECT_TRUE(run(notAnImage, false).isEmpty());
    EXPECT_EQ(block.GetPictureEntry(), nullptr);
    EXPECT_EQ(block.pictureIndex, 0);
    // The order follows the lifetimes: the chooser holds references to locals of this test, the
    // second block still uses an entry of the store, and the document points to the store itself.
    k52::ui::SetFileChooser(nullptr);
    second.SetPictureEntry(nullptr);
    document.pictureStore = nullptr;
}

TEST_F(ParamDialogTest, CommentIsReadOnlyOutsideEdition)
{
    ActivateDocument(kFctModeSimulation);
    auto block = MakeBlock<kType>();
    ParamPageSet pages;
    bool readOnly = false;
    k52::ui::ModalHookScope hook([&](QDialog& dialog) {
        readOnly = AsHost(dialog).Commun().Item<QPlainTextEdit>(CIhmParamCommun::kComment)->isReadOnly();
        AsHost(dialog).OnCommand(kIdCancel);
        return dialog.result();
    });
    block->RunParamDialog(pages, QString());
    EXPECT_TRUE(readOnly);
}

// --- The value page ----------------------------------------------------------

class ValuePageTest : public ParamDialogTest {
protected:
    // The base set-up chooses edition, so simulation has to be activated after it. Record 2 is
    // O3R_V, the word output; the two outputs before it are bits and get no row on the page.
    void SetUp() override
    {
        ParamDialogTest::SetUp();
        ActivateDocument(kFctModeSimulation);
        SetFctPageFactory(&factory);
        RegisterValuePages(factory);
        block = MakeBlock<kValueType>();
        block->GetOutputRecord(2)->Val = 7;
    }
    void TearDown() override
    {
        // The factory is a member of this fixture, so the global pointer to it is cleared before
        // the member is destroyed.
        SetFctPageFactory(nullptr);
        ParamDialogTest::TearDown();
    }

    // Runs the values dialog, acting on the page inside it.
    int Run(const std::function<void(CIhmDlgParam&, CIhmValeurFbd&)>& act)
    {
        // The local unique_ptr owns the page for the whole run, since the page set stores only a
        // bare pointer. The action has to close the dialog through OnCommand; otherwise the run
        // answers 0.
        std::unique_ptr<IFctPage> made = factory.CreatePage(kPageValeurFbd, {});
        auto* page = dynamic_cast<CIhmValeurFbd*>(made.get());
        ParamPageSet pages = Pages({made.get()});
        k52::ui::ModalHookScope hook([&](QDialog& dialog) {
            act(AsHost(dialog), *page);
            return dialog.result();
        });
        return block->RunValuesDialog(pages, QStringLiteral("Valeurs"));
    }

    CIhmPageFactory factory;
    std::unique_ptr<TestBlock<kValueType>> block;
};

TEST_F(ValuePageTest, OneRowPerNumericOutputRefreshedUntilMarked)
{
    Run([&](CIhmDlgParam& host, CIhmValeurFbd& page) {
        EXPECT_TRUE(host.Sheet().Tabs()->isHidden()) << "no tab strip";
        CGridCtrl& grid = *page.Grid();
        // Row 0 is the heading, so two rows mean one output. Column 1 holds the mark and column 3
        // the value.
        ASSERT_EQ(grid.rowCount(), 2);
        EXPECT_EQ(grid.GetItemText(0, 1), QStringLiteral("Modif"));
        EXPECT_EQ(grid.GetItemText(1, 3), QStringLiteral("7"));
        EXPECT_EQ(page.RefreshTimer().interval(), 100);
        // Typing marks the row: the refresh leaves it alone.
        host.show();
        grid.setCurrentCell(1, 3);
        // Opening the cell's editor is enough to mark the row; no text has to be entered first.
        grid.editItem(grid.item(1, 3));
        EXPECT_TRUE(page.IsMarked(1));
        grid.SetItemText(1, 3, QStringLiteral("-12"));
        // The live value moves on to 8 while -12 stands in the cell. OnTimer is called directly,
        // so the test need not wait for the 100 ms interval.
        block->GetOutputRecord(2)->Val = 8;
        page.OnTimer();
        EXPECT_EQ(grid.GetItemText(1, 3), QStringLiteral("-12"));
        // A click on "Modif" unmarks: the next refresh shows the live value.
        grid.onCellSelected(1, 1);
        EXPECT_FALSE(page.IsMarked(1));
        page.OnTimer();
        EXPECT_EQ(grid.GetItemText(1, 3), QStringLiteral("8"));
        host.OnCommand(kIdCancel);
    });
}

// One row goes through three attempts: 33000 is a number but above 32767, abc is no number, and
// -12 is accepted. The first two show different messages and leave the dialog open, with the mark
// on the row still set for the third.
TEST_F(ValuePageTest, AnOutOfRangeValueKeepsTheDialogOpenAndOnlyMarkedRowsAreForced)
{
    const int answer = Run([&](CIhmDlgParam& host, CIhmValeurFbd& page) {
        CGridCtrl& grid = *page.Grid();
        grid.onBeginEdit(1, 3);
        grid.SetItemText(1, 3, QStringLiteral("33000"));
        host.OnCommand(kIdOk);
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(messages.shown()[0].text, QStringLiteral("Tapez un nombre compris entre -32768 et 32767"));
        EXPECT_EQ(host.result(), 0) << "still open";
        // A refused OK must not leave the refresh stopped, or the unmarked rows would freeze while
        // the dialog stays open.
        EXPECT_TRUE(page.RefreshTimer().isActive());
        grid.SetItemText(1, 3, QStringLiteral("abc"));
        host.OnCommand(kIdOk);
        EXPECT_EQ(messages.shown().back().text, QStringLiteral("Tapez un nombre entier."));
        grid.SetItemText(1, 3, QStringLiteral("-12"));
        host.OnCommand(kIdOk);
    });
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(block->GetPinValue(2, kPinGroupOutput), -12) << "the marked row is forced";
}

TEST(ParseTypedValue, DigitsWithOneLeadingMinus)
{
    struct Case {
        const char* text;
        bool ok;
        std::int64_t value;
    };
    // The parser judges the form only and leaves the range to its caller. A run of digits too long
    // for 64 bits is therefore still accepted, and the check further down asks for a result above
    // 32767 so that the caller's range check refuses it.
    for (const Case c : {Case{"", true, 0}, Case{"12", true, 12}, Case{"-12", true, -12}, Case{"--1", false, 0},
                         Case{"-", false, 0}, Case{" 1", false, 0}, Case{"1-", false, 0},
                         Case{"99999999999999999999999", true, 0}}) {
        std::int64_t value = 0;
        EXPECT_EQ(ParseTypedValue(QString::fromLatin1(c.text), value), c.ok) << c.text;
        // Values of 0 in the table are not compared; they also stand in the cases where no exact
        // result is expected.
        if (c.ok && c.value) {
            EXPECT_EQ(value, c.value) << c.text;
        }
        if (c.ok && std::strlen(c.text) > 12) {
            EXPECT_GT(value, 32767) << "too long reads as out of range";
        }
    }
}


TEST(BlockDialogsInstall, TheProgramsHostMakesTheDialogAndTheFactoryTheValuePage)
{
    PageTestApp();
    CQtFctHost host(MakeBlockParamDialog);
    std::unique_ptr<IFctParamDialog> dialog = host.CreateParamDialog();
    EXPECT_NE(dynamic_cast<CIhmDlgParam*>(dialog.get()), nullptr);
    // A host built without the maker function returns a null dialog, so code asking for one has to
    // be ready for that. The page factory does likewise for a name it does not know.
    EXPECT_EQ(CQtFctHost().CreateParamDialog(), nullptr) << "without the pages' library no dialog";

    CIhmPageFactory& factory = GetBlockPageFactory();
    EXPECT_NE(dynamic_cast<CIhmValeurFbd*>(factory.CreatePage(kPageValeurFbd, {}).get()), nullptr);
    EXPECT_EQ(factory.CreatePage("CIhmParamUnknown", {}), nullptr);
    EXPECT_NE(dynamic_cast<CIhmParamFbdDisplay32*>(factory.CreatePage(kPageDisplay, {}).get()), nullptr);
}


// --- The display page's record ---------------------------------------------

namespace {

// Leaves room for the longest text item: three leading cells, 72 character codes and the closing 0
// make 76.
constexpr int kDisplayParams = 78;

class DisplayPageTest : public ParamDialogTest {
protected:
    void SetUp() override
    {
        ParamDialogTest::SetUp();
        // The two types differ in their second input, a word for type 7 and a double word for type
        // 125. The parameters are the same.
        for (const std::uint16_t type : {std::uint16_t(7), std::uint16_t(125)}) {
            TestModel model("DISPLAY");
            model.Input("I1L_VALIDATION").Input("I2L_ENTREE VALEUR", type == 125 ? kKindDword : kKindWord);
            // Both models are given pointers into the names container, and Record uses its first
            // 78 entries for either block, since the second model's names repeat the first's. A
            // container that moves its strings when growing would break these pointers.
            for (int i = 1; i <= kDisplayParams; ++i)
                model.Param(names.emplace_back("P" + std::to_string(i)).c_str(), kKindWord, 0);
            models.Provide(type, model);
        }
        for (CFctBase* block : {static_cast<CFctBase*>(&small), static_cast<CFctBase*>(&wide)}) {
            ASSERT_EQ(block->LoadModel(), 1);
            ASSERT_TRUE(block->TryCreateInstance());
        }
    }

    // A record of these first values, named as the block's model.
    std::unique_ptr<ParamBlock> Record(std::initializer_list<std::int32_t> values)
    {
        auto params = std::make_unique<ParamBlock>();
        // Clears the fields that Record does not set, among them InputConnected, so a test that
        // needs the value input connected sets that flag itself.
        std::memset(params.get(), 0, sizeof(ParamBlock));
        // Values not given in the list remain 0. Entry 0 takes the first value, entry 1 the
        // second, and so on, so callers list them from the start without gaps.
        for (int i = 0; i < kDisplayParams; ++i)
            params->Entries[i] = {names[i].c_str(), 0};
        int i = 0;
        for (const std::int32_t value : values)
            params->Entries[i++].Val = value;
        return params;
    }

    std::deque<std::string> names;  // stable: the record points into it
    // Constructed before SetUp runs, which is why their model is loaded there, after both types
    // have been provided.
    CFctFbdDisplay small;
    CFctFbdDisplay32 wide;
};

}  // namespace

// Three blanks, ABC and 66 blanks fill the 72 cells of the screen. The leading blanks turn into
// start cell 3 and the trailing ones are dropped, so entry 1 is 3, entry 2 is the length 3,
// entries 3 to 5 hold the codes and entry 6 ends them.
TEST_F(DisplayPageTest, TextTypedOnTheScreenIsStoredFromItsFirstCharacter)
{
    CIhmParamFbdDisplay32 page;
    page.SetFonction(&small);
    auto params = Record({0x40, 0, 0});
    page.LoadParams(*params);
    page.SetScreenText(QStringLiteral("   ABC") + QString(66, u' '));
    page.StoreParams(*params);
    EXPECT_EQ(params->Entries[0].Val, 0x40);
    EXPECT_EQ(params->Entries[1].Val, 3);
    EXPECT_EQ(params->Entries[2].Val, 3);
    EXPECT_EQ(params->Entries[6].Val, 0) << "the codes end with 0";
    EXPECT_EQ(display::DisplayLineToText(*params), QStringLiteral("ABC"));

    CIhmParamFbdDisplay32 again;
    again.SetFonction(&small);
    again.LoadParams(*params);
    EXPECT_EQ(again.text, QStringLiteral("ABC"));
    EXPECT_EQ(again.startCell, 3);
}

// Positions and lengths read from a record are limited to the screen: 0x1FF is 511 and becomes the
// last cell, 71, and a length of 500 gives at most 72 characters. For large digits the stored cell
// 30 is ignored.
TEST_F(DisplayPageTest, RecordsFromOutsideAreBounded)
{
    CIhmParamFbdDisplay32 page;
    page.SetFonction(&small);
    page.LoadParams(*Record({0x40, 0x1FF, 500}));
    EXPECT_EQ(page.startCell, 71);
    EXPECT_LE(page.text.size(), 72);
    page.LoadParams(*Record({0x80, 30, 128}));
    EXPECT_EQ(page.kind, kDisplayItemLargeDigits);
    EXPECT_EQ(page.startCell, 0) << "big digits start at cell 0";
}

TEST_F(DisplayPageTest, LimitsOfTheExtremeValues)
{
    struct Case {
        bool wide;
        int digits;
        int isSigned;
        std::int32_t lowest;
        std::int32_t highest;
    };
    // The digit count limits the range until the block's number size is narrower. Four digits give
    // 9999 either way, but five would allow 99999 and are cut to the 16-bit limits; ten digits on
    // the wide block are cut to the 32-bit ones. Unsigned moves only the lower limit, to 0.
    for (const Case c : {Case{false, 5, 1, -32768, 32767}, Case{false, 5, 0, 0, 32767}, Case{false, 4, 1, -9999, 9999},
                         Case{true, 10, 1, std::numeric_limits<std::int32_t>::min(), 2147483647},
                         Case{true, 10, 0, 0, 2147483647}}) {
        CIhmParamFbdDisplay32 page;
        page.SetFonction(c.wide ? static_cast<CFctBase*>(&wide) : &small);
        page.kind = kDisplayItemNumeric;
        page.digits = c.digits;
        page.isSigned = c.isSigned;
        std::int32_t lowest = 0;
        std::int32_t highest = 0;
        EXPECT_TRUE(page.GetLimits(lowest, highest));
        EXPECT_EQ(lowest, c.lowest) << c.digits << (c.wide ? " wide" : "");
        EXPECT_EQ(highest, c.highest) << c.digits << (c.wide ? " wide" : "");
    }
}

TEST_F(DisplayPageTest, NumericItemsStoreFormatRangeAndFlags)
{
    CIhmParamFbdDisplay32 page;
    page.SetFonction(&wide);
    auto params = Record({0x40, 0, 0});
    page.LoadParams(*params);
    page.kind = kDisplayItemNumeric;
    page.isSigned = 1;
    // Must come before the limits are assigned: SetDigits overwrites both. The fields then take
    // 70000 although three digits were chosen, since assigning them directly makes no check.
    page.SetDigits(3);
    EXPECT_EQ(page.minimum, -999) << "a new number of digits resets the extreme values";
    EXPECT_EQ(page.maximum, 999);
    page.minimum = -70000;
    page.maximum = 70000;
    page.decimals = 1;
    page.SetModificationAllowed(1);
    page.StoreParams(*params);
    EXPECT_EQ(params->Entries[0].Val, 0x80 | 0x04 | 0x01);
    EXPECT_EQ(params->Entries[2].Val, 46);
    // The digit count is in the high byte and the decimals in the low byte: 3 and 1 give 769.
    EXPECT_EQ(params->Entries[3].Val, 3 * 256 + 1);
    // On the wide block a limit takes two entries, low half first. -70000 is 0xFFFEEE90, so entry
    // 4 holds 0xEE90 and entry 5 0xFFFE; 70000 splits into 4464 and 1. Loading must join the
    // halves with their sign.
    EXPECT_EQ(params->Entries[4].Val, (-70000) & 0xFFFF);
    EXPECT_EQ(params->Entries[5].Val, 0xFFFE) << "the high half of -70000";
    EXPECT_EQ(params->Entries[6].Val, 70000 & 0xFFFF);
    EXPECT_EQ(params->Entries[7].Val, 1);
    EXPECT_EQ(params->Entries[8].Val, 0);

    CIhmParamFbdDisplay32 back;
    back.SetFonction(&wide);
    back.LoadParams(*params);
    EXPECT_EQ(back.kind, kDisplayItemNumeric);
    EXPECT_EQ(back.digits, 3);
    EXPECT_EQ(back.decimals, 1);
    EXPECT_EQ(back.isSigned, 1);
    EXPECT_EQ(back.minimum, -70000);
    EXPECT_EQ(back.maximum, 70000);
}

TEST_F(DisplayPageTest, MinimumNotBelowMaximumIsRefused)
{
    CIhmParamFbdDisplay32 page;
    page.SetFonction(&small);
    page.LoadParams(*Record({0x80, 0, 48, 0x0300}));
    // Equal limits are refused as well as reversed ones; 5 and 6 is the closest pair that passes.
    page.minimum = 5;
    page.maximum = 5;
    EXPECT_EQ(page.CheckParams(), 0);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, QStringLiteral("Le minimum doit être strictement inférieur au maximum."));
    page.maximum = 6;
    EXPECT_EQ(page.CheckParams(), 1);
    // The comparison applies to kinds with limits to choose. A date with both at 0 must pass, or
    // such an item could not be confirmed.
    page.kind = kDisplayItemDate;  // equal limits: nothing to choose
    page.minimum = page.maximum = 0;
    EXPECT_EQ(page.CheckParams(), 1);
}

// --- The display page's screen and its copies --------------------------------

namespace {

// A text item of the record at that cell.
void SetTextItem(CFctBase& block, std::unique_ptr<ParamBlock> params, const char* text, int cell)
{
    // Builds the layout by hand: kind, start cell, length, codes, closing 0. The record is taken
    // over and freed on return, after the block has copied its values. The text may be no longer
    // than the screen, the size of the code buffer.
    params->Entries[0].Val = 0x40;
    params->Entries[1].Val = cell;
    const int count = static_cast<int>(std::strlen(text));
    params->Entries[2].Val = count;
    const QString typed = QString::fromLatin1(text);
    std::uint16_t codes[display::kScreenCells] = {};
    display::CharsToDisplayCodes(codes, reinterpret_cast<const char16_t*>(typed.utf16()), count, true);
    for (int i = 0; i < count; ++i)
        params->Entries[3 + i].Val = codes[i];
    params->Entries[3 + count].Val = 0;
    block.UpdateParamValues(params.get());
}

QString StoredText(CFctBase& block, int* cell = nullptr)
{
    // Reads back what the block itself holds and not the page's copy, so the tests see only what
    // was really written. The cell is returned only when the caller asks for it.
    auto params = std::make_unique<ParamBlock>();
    block.GetCurrentParamValues(params.get());
    if (cell)
        *cell = params->Entries[1].Val;
    return display::DisplayLineToText(*params);
}

// The display screen as its shown window last flushed it, once the loop has
// painted the updates asked for: the paper of a cell of the first row beside
// its character, and whether any of the pixels of a cell has that ink.
struct ScreenShot {
    // The image is taken once, at construction, whereas Cell asks the live editor for positions. A
    // shot must therefore be used before the screen scrolls or changes size.
    explicit ScreenShot(CIhmCtrlEditDisplay& screen) : editor(screen), image(Flushed(screen)) {}
    static QImage Flushed(CIhmCtrlEditDisplay& screen)
    {
        QCoreApplication::processEvents();
        return FlushedFrame(*screen.viewport());
    }
    QRect Cell(int col, int row = 0) const
    {
        // Cut to the image, so the pixel loops stay inside it even when a cell reaches over the
        // edge.
        return editor.visualItemRect(editor.item(row, col)).intersected(image.rect());
    }
    // The colour most of the cell's pixels have: the character covers less.
    QColor Paper(int col) const
    {
        std::map<QRgb, int> counts;
        const QRect cell = Cell(col);
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x)
                ++counts[image.pixel(x, y)];
        const auto most = std::max_element(counts.begin(), counts.end(),
                                           [](const auto& a, const auto& b) { return a.second < b.second; });
        // An empty cell area leaves nothing to count; the invalid colour returned then equals
        // neither paper colour, so the comparison fails.
        return most == counts.end() ? QColor() : QColor(most->first);
    }
    // Looks for one pixel of exactly this colour, since smoothed edges of a character mix ink with
    // paper and would not match.
    bool Inks(int col, const QColor& ink, int row = 0) const
    {
        const QRect cell = Cell(col, row);
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x)
                if (QColor(image.pixel(x, y)) == ink)
                    return true;
        return false;
    }
    CIhmCtrlEditDisplay& editor;
    QImage image;
};

// Normally the characters have the first colour on paper of the second; an overlapping item has
// them the other way round.
const QColor kHighlight(252, 102, 12);
const QColor kNavy(0, 0, 128);

}  // namespace

TEST_F(DisplayPageTest, TheScreenWarnsWhereItemsOverlap)
{
    CFctFbdDisplay third;
    ASSERT_EQ(third.LoadModel(), 1);
    ASSERT_TRUE(third.TryCreateInstance());
    struct Case {
        int currentCell, secondCell, thirdCell;
        bool othersOverlap, currentOverlaps;
        const char16_t* warning;
    };
    // ABC fills three cells and the other two texts two each. In the first case XY covers 10 and
    // 11 and QQ 11 and 12, so the others collide at 11. In the second, ABC covers 9 to 11 and
    // meets XY. In the third, nothing touches.
    const Case cases[] = {
        {0, 10, 11, true, false, u"Avertissement : un (ou plusieurs) message(s) peuvent être recouvert(s)"},
        {9, 10, 30, false, true, u"Avertissement : le message peut être recouvert"},
        {0, 10, 30, false, false, nullptr},
    };
    for (const Case& c : cases) {
        SetTextItem(small, Record({}), "ABC", c.currentCell);
        SetTextItem(wide, Record({}), "XY", c.secondCell);
        SetTextItem(third, Record({}), "QQ", c.thirdCell);
        CIhmParamFbdDisplay32 page;
        page.SetFonction(&small);
        auto params = Record({});
        small.GetCurrentParamValues(params.get());
        page.LoadParams(*params);
        // The edited block stands in the middle of the list, so the page has to recognise it by
        // identity and cannot assume the first place.
        page.SetDisplayBlocks({&wide, &small, &third});
        page.EnsureInitialised();
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
        const DisplayScreenPreview preview = page.DrawScreen();
        EXPECT_EQ(preview.othersOverlap, c.othersOverlap) << c.currentCell;
        EXPECT_EQ(preview.currentOverlaps, c.currentOverlaps) << c.currentCell;
        EXPECT_EQ(preview.cells.mid(c.currentCell, 3), QStringLiteral("ABC"));
        auto* warning = page.Item<QLabel>(CIhmParamFbdDisplay32::kOverlapLabel);
        ASSERT_NE(warning, nullptr);
        EXPECT_EQ(!warning->isHidden(), c.warning != nullptr);
        if (c.warning) {
            EXPECT_EQ(warning->text(), QString::fromUtf16(c.warning));
        }
        // Navy paper by default; an overlapping item is drawn inverted.
        const ScreenShot shown(*page.GetEditor());
        EXPECT_EQ(shown.Paper(c.currentCell), c.currentOverlaps ? kHighlight : kNavy) << c.currentCell;
        EXPECT_TRUE(shown.Inks(c.currentCell, c.currentOverlaps ? kNavy : kHighlight)) << c.currentCell;
        // Cell 17 is the last of the first row and is free in all three cases.
        EXPECT_EQ(shown.Paper(17), kNavy) << "away from the items";
    }
}

TEST_F(DisplayPageTest, AValueItemMovedOffTheScreenKeepsItsCell)
{
    CIhmParamFbdDisplay32 page;
    page.SetFonction(&small);
    page.LoadParams(*Record({0x80, 4, 2}));  // the time, five characters
    ASSERT_EQ(page.kind, 2);
    page.SetDisplayBlocks({&small});
    page.EnsureInitialised();
    CIhmCtrlEditDisplay* editor = page.GetEditor();
    ASSERT_NE(editor, nullptr);
    // The item needs five cells: from 70 it would end beyond 71, the last one, so the move is
    // refused. From 67 it fills cells 67 to 71 exactly and is accepted.
    page.ClickCell(70);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, QStringLiteral("Erreur : l'élément à afficher déborde de l'écran."));
    EXPECT_EQ(page.startCell, 4);
    EXPECT_EQ(std::pair(editor->GetRow(), editor->GetCol()), std::pair(0, 4)) << "the grid on the kept cell";
    page.ClickCell(67);
    EXPECT_EQ(page.startCell, 67);
    // An accepted move goes into the page's copy of the record at once, without waiting for OK.
    // With 18 cells in a row, cell 67 is row 3, column 13.
    EXPECT_EQ(page.GetCopy(0)->Entries[1].Val, 67);
    EXPECT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(std::pair(editor->GetRow(), editor->GetCol()), std::pair(3, 13)) << "the grid on the new start";
}

TEST_F(DisplayPageTest, OkInEditionWritesEveryCopySwitchedThroughTheList)
{
    for (const int mode : {kFctModeEdition, kFctModeSimulation}) {
        // The starting texts are written in edition in both passes; the mode under test is
        // activated only afterwards.
        ActivateDocument(kFctModeEdition);
        CFctFbdDisplay second;
        ASSERT_EQ(second.LoadModel(), 1);
        ASSERT_TRUE(second.TryCreateInstance());
        SetTextItem(small, Record({}), "OLD", 0);
        SetTextItem(second, Record({}), "OLD", 20);
        ActivateDocument(mode);
        CIhmParamFbdDisplay32 page;
        page.SetFonction(&small);
        auto params = Record({});
        small.GetCurrentParamValues(params.get());
        page.LoadParams(*params);
        page.SetDisplayBlocks({&small, &second});
        page.EnsureInitialised();
        auto* list = page.Item<QComboBox>(CIhmParamFbdDisplay32::kBlockList);
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->count(), 2);

        page.SetScreenText(QStringLiteral("HELLO"));
        // Changing the list puts the edited text into the copy of the first block and loads the
        // second. Nothing reaches the blocks before OnOK.
        list->setCurrentIndex(1);
        EXPECT_EQ(page.GetCurrentIndex(), 1);
        EXPECT_EQ(page.text, QStringLiteral("OLD"));
        page.SetScreenText(QStringLiteral("  BYE"));
        page.SelectBlock(5);  // outside the copies: ignored
        EXPECT_EQ(page.GetCurrentIndex(), 1);
        // Taken before OnOK so that the simulation pass can show that not even the size of the
        // stored records has changed.
        const std::uint16_t countsBefore[] = {small.GetInstanceParamCount(), second.GetInstanceParamCount()};
        page.OnOK();

        int cell = -1;
        if (mode == kFctModeEdition) {
            EXPECT_EQ(StoredText(small, &cell), QStringLiteral("HELLO"));
            EXPECT_EQ(cell, 0);
            EXPECT_EQ(StoredText(second, &cell), QStringLiteral("BYE"));
            EXPECT_EQ(cell, 2);
            // A text item is its characters and four cells of layout.
            EXPECT_EQ(small.GetInstanceParamCount(), 5 + 4);
            EXPECT_EQ(second.GetInstanceParamCount(), 3 + 4);
        } else {
            EXPECT_EQ(StoredText(small), QStringLiteral("OLD")) << "outside edition nothing is written";
            EXPECT_EQ(StoredText(second, &cell), QStringLiteral("OLD"));
            EXPECT_EQ(cell, 20);
            EXPECT_EQ(small.GetInstanceParamCount(), countsBefore[0]);
            EXPECT_EQ(second.GetInstanceParamCount(), countsBefore[1]);
        }
    }
}

TEST_F(DisplayPageTest, DisplayBlocksInsideMacrosAreReachedAndWritten)
{
    // A program holding a display block and a macro with another one inside.
    CFctGestFonction program;
    program.SetDocument(&document);
    // No SetDisplayBlocks call is made in this test: the page has to find the blocks by itself
    // from the document's list. The list is a local variable, so the fixture's own is put back at
    // the end.
    document.blockList = &program;
    auto* top = new CFctFbdDisplay;
    auto* macro = new MacroStub<201>;
    auto* inner = new CFctFbdDisplay32;
    for (CFctBase* block : {static_cast<CFctBase*>(top), static_cast<CFctBase*>(inner)}) {
        ASSERT_EQ(block->LoadModel(), 1);
        ASSERT_TRUE(block->TryCreateInstance());
    }
    program.AddFonction(top);
    program.AddFonction(macro);
    macro->inner.SetDocument(&document);
    macro->inner.AddFonction(inner);
    SetTextItem(*top, Record({}), "HAUT", 0);
    SetTextItem(*inner, Record({}), "DEDANS", 40);

    // Opened on the top block, the page offers the inner one and writes it.
    {
        CIhmParamFbdDisplay32 page;
        page.SetFonction(top);
        auto params = Record({});
        top->GetCurrentParamValues(params.get());
        page.LoadParams(*params);
        page.EnsureInitialised();
        // The search goes into the macro's inner list as well and keeps the program's order, so
        // the top block is copy 0 and the inner one copy 1, whichever of the two the page was
        // opened on.
        ASSERT_EQ(page.GetCopyCount(), 2);
        EXPECT_EQ(page.GetCurrentIndex(), 0);
        page.SelectBlock(1);
        EXPECT_EQ(page.text, QStringLiteral("DEDANS"));
        // The three leading blanks move the item from cell 40 to cell 3. OnOK writes both copies,
        // and the top block's untouched copy gives back its old text.
        page.SetScreenText(QStringLiteral("   MACRO"));
        page.OnOK();
        int cell = -1;
        EXPECT_EQ(StoredText(*inner, &cell), QStringLiteral("MACRO"));
        EXPECT_EQ(cell, 3);
        EXPECT_EQ(StoredText(*top), QStringLiteral("HAUT"));
    }
    // Opened on the inner block, the page finds the program's other one.
    {
        CIhmParamFbdDisplay32 page;
        page.SetFonction(inner);
        auto params = Record({});
        inner->GetCurrentParamValues(params.get());
        page.LoadParams(*params);
        page.EnsureInitialised();
        ASSERT_EQ(page.GetCopyCount(), 2);
        EXPECT_EQ(page.GetCurrentIndex(), 1) << "the inner block is the current one";
        page.SelectBlock(0);
        EXPECT_EQ(page.text, QStringLiteral("HAUT"));
    }
    document.blockList = &blockList;
}

TEST_F(DisplayPageTest, TypingOnTheScreenEditsTheTextInTheSchemesColours)
{
    for (const int scheme : {1, 0}) {
        SetTextItem(small, Record({}), "OLD", 2);
        CIhmParamFbdDisplay32 page;
        page.SetFonction(&small);
        auto params = Record({});
        small.GetCurrentParamValues(params.get());
        page.LoadParams(*params);
        page.SetColourScheme(scheme);
        page.SetDisplayBlocks({&small});
        page.EnsureInitialised();
        CIhmCtrlEditDisplay* editor = page.GetEditor();
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->GetTextMatrix(0, 2), QStringLiteral("O"));
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
        // Checks the cell before typing, so the ink found there later can only be the typed
        // character.
        EXPECT_FALSE(ScreenShot(*editor).Inks(0, kHighlight, 1)) << scheme << " nothing typed yet";

        // Selects the first cell of the second row, which is cell 18. The item starts at cell 2,
        // so its text is extended across the gap up to the typed Z, while the start cell stays
        // where it was.
        editor->SetSelection(0, 1, 0, 1);
        editor->setFocus();
        QTest::keyClick(editor, 'Z');
        EXPECT_EQ(page.startCell, 2);
        EXPECT_TRUE(page.text.startsWith(QStringLiteral("OLD"))) << page.text.toStdString();
        EXPECT_TRUE(page.text.endsWith(u'Z')) << page.text.toStdString();

        // Scheme 1 has white paper and scheme 0 navy; the ink is the same highlight colour in
        // both.
        const QColor paper = scheme == 1 ? QColor(255, 255, 255) : kNavy;
        // What the screen shows: the paper around the item, the item's
        // characters in the highlight colour. (The first cell, the table's
        // own current cell, has the toolkit's focus tint while the grid has
        // the focus.)
        const ScreenShot shown(*editor);
        for (const int col : {1, 2, 10})
            EXPECT_EQ(shown.Paper(col), paper) << scheme << " cell " << col;
        EXPECT_TRUE(shown.Inks(2, kHighlight)) << scheme;
        EXPECT_TRUE(shown.Inks(0, kHighlight, 1)) << scheme << " the character typed";
        EXPECT_FALSE(shown.Inks(1, kHighlight)) << scheme << " before the item";
        EXPECT_FALSE(shown.Inks(10, kHighlight)) << scheme << " after the item";
    }
}

TEST_F(DisplayPageTest, TheDialogOfADisplayBlockEditsTheBlockItWasOpenedFor)
{
    CFctFbdDisplay second;
    ASSERT_EQ(second.LoadModel(), 1);
    ASSERT_TRUE(second.TryCreateInstance());
    SetTextItem(small, Record({}), "ONE", 0);
    SetTextItem(second, Record({}), "TWO", 20);
    second.SetComment(QStringLiteral("second"));
    CIhmPageFactory factory;
    RegisterDisplayPages(factory);
    // Makes the factory the one in use until the test ends, so ShowParamDialog can have the block
    // create its own display page, as it does in the program.
    CFctPageFactoryScope installed(&factory);
    for (const bool ok : {true, false}) {
        CIhmParamFbdDisplay32* shown = nullptr;
        k52::ui::ModalHookScope hook([&](QDialog& dialog) {
            CIhmDlgParam& host = AsHost(dialog);
            host.Sheet().SetActivePage(1);
            shown = dialog.findChild<CIhmParamFbdDisplay32*>();
            EXPECT_NE(shown, nullptr);
            // Checked by hand because the hook returns a value and so cannot use ASSERT. The 2
            // ends the run as a cancel would.
            if (!shown)
                return 2;
            shown->SetDisplayBlocks({&small, &second});
            shown->SetScreenText(QStringLiteral(" EDIT"));
            host.SetComment(QStringLiteral("first"));
            // The switch does two things to the comments: the text in the dialog is written to the
            // block being left, and that of the next block is loaded. Comments thus take effect
            // before OK, unlike the parameters, which wait in the copies.
            shown->SelectBlock(1);
            EXPECT_EQ(host.GetComment(), QStringLiteral("second"));
            shown->SetScreenText(QStringLiteral("SECOND"));
            host.OnCommand(ok ? kIdOk : kIdCancel);
            return dialog.result();
        });
        small.ShowParamDialog(0);
        int cell = -1;
        if (ok) {
            EXPECT_EQ(StoredText(small, &cell), QStringLiteral("EDIT"));
            EXPECT_EQ(cell, 1);
            EXPECT_EQ(StoredText(second), QStringLiteral("SECOND"));
            EXPECT_EQ(second.GetCommentString(), QStringLiteral("second"));
            EXPECT_EQ(small.GetCommentString(), QStringLiteral("first")) << "comments stay with their block";
            // Puts the texts back for the Cancel pass, which expects to find them unchanged.
            SetTextItem(small, Record({}), "ONE", 0);
            SetTextItem(second, Record({}), "TWO", 20);
        } else {
            EXPECT_EQ(StoredText(small, &cell), QStringLiteral("ONE")) << "Cancel writes no parameters";
            EXPECT_EQ(cell, 0);
            EXPECT_EQ(StoredText(second), QStringLiteral("TWO"));
            EXPECT_EQ(small.GetCommentString(), QStringLiteral("first")) << "written at the switch, kept by Cancel";
            EXPECT_EQ(second.GetCommentString(), QStringLiteral("second"));
        }
    }
}

TEST_F(DisplayPageTest, KindsFollowTheValueInputAndTheBlock)
{
    // The order matters: the first four are the kinds offered when the value input is not
    // connected, the other eleven those offered when it is. The comparison below turns on index 3
    // for that reason.
    const int radios[] = {34078, 34079, 34080, 1018, 8708, 8691, 8692, 8693, 8694, 8696, 8697, 8698, 8699, 8700, 8706};
    for (const bool connected : {false, true}) {
        for (CFctBase* block : {static_cast<CFctBase*>(&small), static_cast<CFctBase*>(&wide)}) {
            CIhmParamFbdDisplay32 page;
            page.SetFonction(block);
            auto params = Record({0x40, 0, 0});
            // Index 1 is the second input, the one that supplies the value to display.
            params->InputConnected[1] = connected ? 1 : 0;
            page.LoadParams(*params);
            page.SetDisplayBlocks({block});
            page.EnsureInitialised();
            for (int i = 0; i < 15; ++i)
                EXPECT_EQ(page.GetDlgItem(radios[i])->isEnabled(), (i > 3) == connected) << i;
            EXPECT_EQ(page.GetDlgItem(8706)->isHidden(), block == &wide) << "no large digits on the 32-bit block";
        }
    }
    CIhmParamFbdDisplay32 page;
    page.SetFonction(&small);
    auto params = Record({0x40, 5, 0});
    params->InputConnected[1] = 1;
    page.LoadParams(*params);
    page.SetDisplayBlocks({&small});
    page.EnsureInitialised();
    page.Item<QRadioButton>(8708)->click();
    EXPECT_EQ(page.kind, kDisplayItemNumeric);
    // The click writes through to the copy immediately, and the stored format number depends on
    // the block as well as on the kind.
    EXPECT_EQ(page.GetCopy(0)->Entries[2].Val, 47) << "unsigned number of the 16-bit block";
    page.Item<QRadioButton>(8706)->click();
    EXPECT_EQ(page.GetCopy(0)->Entries[2].Val, 128);
    // The record started at cell 5, so this shows that choosing large digits moves the item and
    // not just its kind.
    EXPECT_EQ(page.startCell, 0) << "large digits start at the first cell";
}

TEST_F(DisplayPageTest, TheNumbersFormatControlsResetTheExtremeValues)
{
    CIhmParamFbdDisplay32 page;
    page.SetFonction(&small);
    // A number of five digits without decimals: 0x0500 has 5 in its high byte and 0 in its low
    // byte.
    auto params = Record({0x81, 0, 48, 0x0500});
    params->InputConnected[1] = 1;
    page.LoadParams(*params);
    page.SetDisplayBlocks({&small});
    page.EnsureInitialised();
    ASSERT_EQ(page.kind, kDisplayItemNumeric);
    auto* minimumEdit = page.Item<QLineEdit>(8011);
    ASSERT_NE(minimumEdit, nullptr);
    EXPECT_TRUE(minimumEdit->isEnabled());
    // Going from five digits to three replaces both limits by the widest that fit, -999 and 999,
    // and caps the decimals slider at 2, one less than the digits.
    page.Item<QSlider>(2239)->setValue(3);
    EXPECT_EQ(page.digits, 3);
    EXPECT_EQ(page.minimum, -999);
    EXPECT_EQ(page.maximum, 999);
    EXPECT_EQ(minimumEdit->text(), QStringLiteral("-999"));
    EXPECT_EQ(page.Item<QSlider>(2238)->maximum(), 2);
    auto* minimumShown = page.Item<QLabel>(2262);
    auto* maximumShown = page.Item<QLabel>(2263);
    ASSERT_TRUE(minimumShown && maximumShown);
    EXPECT_EQ(minimumShown->text(), QStringLiteral("(=> -999)"));
    EXPECT_EQ(maximumShown->text(), QStringLiteral("(=> 999)"));
    // Decimals only move the point in the labels: -999 reads as -9.99, while the stored limit
    // stays a whole number.
    page.Item<QSlider>(2238)->setValue(2);
    EXPECT_EQ(minimumShown->text(), QStringLiteral("(=> -9.99)")) << "the decimals applied";
    EXPECT_EQ(maximumShown->text(), QStringLiteral("(=> 9.99)"));
    EXPECT_EQ(page.minimum, -999) << "decimals leave the extreme values";
    EXPECT_EQ(page.Item<QGroupBox>(2245)->title(), QStringLiteral("Format d'affichage"));
    EXPECT_EQ(page.Item<QGroupBox>(2240)->title(), QStringLiteral("Valeurs extrêmes"));
    EXPECT_EQ(page.Item<QGroupBox>(2246)->title(), QStringLiteral("Mode d'affichage"));
    EXPECT_EQ(page.Item<QGroupBox>(2247)->title(), QStringLiteral("Comportement"));
    for (const auto& [id, text] : {std::pair{2241, "Nombre de chiffres affichables"},
                                   std::pair{2243, "Nombre de décimales"}, std::pair{34088, "Minimum"},
                                   std::pair{34089, "Maximum"}})
        EXPECT_EQ(page.Item<QLabel>(id)->text(), QString::fromUtf8(text)) << id;
    page.show();
    for (const auto& [edit, slider] : {std::pair{2242, 2239}, std::pair{2244, 2238}}) {
        page.GetDlgItem(edit)->setFocus(Qt::TabFocusReason);
        // focusWidget on the page returns the child last given the focus in it, so the check does
        // not depend on the window being active.
        EXPECT_EQ(page.focusWidget(), page.GetDlgItem(slider)) << edit << " hands its focus to its slider";
    }
    page.Item<QSlider>(2239)->setValue(1);
    EXPECT_FALSE(page.GetDlgItem(2244)->isEnabled()) << "no decimals with one digit";
    EXPECT_FALSE(page.GetDlgItem(2243)->isEnabled());
    // Back to three digits, which brings the limits to -999 and 999 again; taking the sign away
    // then raises the lower one to 0, the starting point of the next two checks.
    page.Item<QSlider>(2239)->setValue(3);
    page.Item<QCheckBox>(8704)->click();  // unsigned
    EXPECT_EQ(page.minimum, 0);
    // Setting the text from code does not raise editingFinished, so the signal is sent by hand. -5
    // is below the range and the field returns to 0.
    minimumEdit->setText(QStringLiteral("-5"));
    emit minimumEdit->editingFinished();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, QStringLiteral("Tapez un nombre compris entre 0 et 999"));
    EXPECT_EQ(page.minimum, 0) << "back to the value shown before";
    EXPECT_EQ(minimumEdit->text(), QStringLiteral("0"));
    // 999 lies inside the range told above but equals the maximum, so the second rule, strictly
    // below, refuses it with its own message.
    minimumEdit->setText(QStringLiteral("999"));
    emit minimumEdit->editingFinished();
    ASSERT_EQ(messages.shown().size(), 2u);
    EXPECT_EQ(messages.shown()[1].text, QStringLiteral("Le minimum doit être strictement inférieur au maximum."));
    page.Item<QRadioButton>(34079)->setEnabled(true);
    page.Item<QRadioButton>(8691)->click();  // the year: no format to choose
    EXPECT_TRUE(page.Item<QSlider>(2239)->isHidden());
    for (const int id : {2245, 2241, 2243, 2262, 2263})
        EXPECT_TRUE(page.GetDlgItem(id)->isHidden()) << id << " belongs to a number only";
    for (const int id : {2240, 34088, 34089, 8011})
        EXPECT_FALSE(page.GetDlgItem(id)->isHidden()) << id << " shown for every value kind";
}

// Extreme values typed in and left with Tab: what the controller will show
// follows at once, a refused value goes back to the one last accepted, and
// the range told for one value stops at the other. A text that is no number
// is refused as in every whole-number field: its message, the field keeps
// the text and the focus to be mended, and the value stays.
TEST_F(DisplayPageTest, TypedExtremeValuesAreJudgedAgainstTheLastAcceptedOnes)
{
    CIhmParamFbdDisplay32 page;
    QLabel* minimumShown = nullptr;
    QLabel* maximumShown = nullptr;
    // Notes what the labels read at the moment a message opens. Checking them only afterwards
    // could not show whether they were brought up to date before the message or behind it.
    struct LabelsAtEachBox : k52::platform::ScriptedMessageHost {
        std::function<QString()> labels;
        std::vector<QString> seen;
        int ShowMessageBox(const QString& text, unsigned type) override
        {
            seen.push_back(labels());
            return ScriptedMessageHost::ShowMessageBox(text, type);
        }
    } host;
    // Takes the place of the fixture's message host for this test, so the messages are counted on
    // the local one.
    k52::platform::MessageHostScope scope(host);
    // The label pointers are captured by reference because they are still null here; the function
    // may be called only once they have been looked up below.
    host.labels = [&] { return minimumShown->text() + u' ' + maximumShown->text(); };

    page.SetFonction(&small);
    // On the 16-bit block a limit takes one entry, so 100 and 500 follow the format directly.
    auto params = Record({0x85, 0, 48, 0x0500, 100, 500});
    params->InputConnected[1] = 1;
    page.LoadParams(*params);
    page.SetDisplayBlocks({&small});
    page.EnsureInitialised();
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    minimumShown = page.Item<QLabel>(2262);
    maximumShown = page.Item<QLabel>(2263);
    auto* minimumEdit = page.Item<QLineEdit>(8011);
    auto* maximumEdit = page.Item<QLineEdit>(8012);
    ASSERT_TRUE(minimumShown && maximumShown && minimumEdit && maximumEdit);
    ASSERT_EQ(host.labels(), QStringLiteral("(=> 100) (=> 500)"));

    struct Step {
        bool minimumField;
        const char* typed;
        const char* message;  // none when accepted
        const char* labels;   // after the step, and while its message shows
        std::int32_t minimum;
        std::int32_t maximum;
        bool kept = false;  // the typed text stays, with the focus
    };
    const char* const notBelow = "Le minimum doit être strictement inférieur au maximum.";
    const char* const notANumber = "Tapez un nombre entier.";
    for (const Step& step : {
             // The steps build on one another, so their order counts. 40000 is refused against the
             // current maximum 500 and the field returns to 300. A maximum of 250 brings the
             // message but is taken, and the next step sets the minimum below it. The last number
             // of eleven digits is treated as no number, not as out of range.
             Step{true, "300", nullptr, "(=> 300) (=> 500)", 300, 500},
             Step{true, "40000", "Tapez un nombre compris entre -32768 et 500", "(=> 300) (=> 500)", 300, 500},
             Step{false, "-40000", "Tapez un nombre compris entre 300 et 32767", "(=> 300) (=> 500)", 300, 500},
             Step{false, "250", notBelow, "(=> 300) (=> 250)", 300, 250},
             Step{true, "200", nullptr, "(=> 200) (=> 250)", 200, 250},
             Step{true, "abc", notANumber, "(=> 200) (=> 250)", 200, 250, true},
             Step{true, "150", nullptr, "(=> 150) (=> 250)", 150, 250},
             Step{false, "2x5", notANumber, "(=> 150) (=> 250)", 150, 250, true},
             Step{false, "-", notANumber, "(=> 150) (=> 250)", 150, 250, true},
             Step{false, "99999999999", notANumber, "(=> 150) (=> 250)", 150, 250, true},
             Step{false, "300", nullptr, "(=> 150) (=> 300)", 150, 300},
         }) {
        QLineEdit* edit = step.minimumField ? minimumEdit : maximumEdit;
        // Counted before the step, because messages pile up over the whole table.
        const std::size_t before = host.shown().size();
        QTest::mouseClick(edit, Qt::LeftButton, {}, edit->rect().center());
        // Selects the old text so that the typed one replaces it; this matters after a step whose
        // refused text was left in the field.
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, QString::fromLatin1(step.typed));
        QTest::keyClick(edit, Qt::Key_Tab);
        SCOPED_TRACE(step.typed);
        if (step.message) {
            ASSERT_EQ(host.shown().size(), before + 1);
            EXPECT_EQ(host.shown().back().text, QString::fromUtf8(step.message));
            EXPECT_EQ(host.seen.back(), QString::fromLatin1(step.labels)) << "the labels while the message shows";
        } else {
            EXPECT_EQ(host.shown().size(), before);
        }
        EXPECT_EQ(host.labels(), QString::fromLatin1(step.labels));
        EXPECT_EQ(page.minimum, step.minimum);
        EXPECT_EQ(page.maximum, step.maximum);
        const QString typed = QString::fromLatin1(step.typed);
        // The field shows its limit again after a step, unless the text was no number: then the
        // typed text stays in that field, and the other one still shows its own limit.
        EXPECT_EQ(minimumEdit->text(), step.kept && step.minimumField ? typed : QString::number(step.minimum));
        EXPECT_EQ(maximumEdit->text(), step.kept && !step.minimumField ? typed : QString::number(step.maximum));
        if (step.kept) {
            EXPECT_EQ(host.shown().back().type & k52::platform::kMbIconMask, k52::platform::kMbIconExclamation);
            EXPECT_TRUE(edit->hasFocus()) << "the field keeps the focus to be mended";
        }
    }
    // OK right after the refusal keeps the page, without saying it twice.
    const std::size_t before = host.shown().size();
    QTest::mouseClick(maximumEdit, Qt::LeftButton, {}, maximumEdit->rect().center());
    QTest::keyClick(maximumEdit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(maximumEdit, QStringLiteral("zz"));
    QTest::keyClick(maximumEdit, Qt::Key_Tab);
    const std::size_t told = host.shown().size();
    EXPECT_EQ(told, before + 1);
    // CheckParams refuses because the field still holds the text zz, but stays silent since the
    // message was shown when the field was left. The maximum keeps its last accepted value, 300.
    EXPECT_EQ(page.CheckParams(), 0);
    EXPECT_EQ(host.shown().size(), told);
    EXPECT_EQ(page.maximum, 300);
    // As the dialog does: the page goes before its fields, not with one focused.
    page.hide();
}

#include "ParamDialogTest.moc"
