// The message page of the event and data-logging blocks: the message type,
// the variables and their decimal lists, the enabling by transport, the
// recipients' directory and the check of the message's number.
#include <QComboBox>
#include <QMouseEvent>
#include <QRadioButton>
#include <QTest>

#include "PageTestSupport.h"
#include "app/AppRecipientDirectory.h"
#include "app/BaseRessources.h"
#include "controls/IhmCtrlEditMsg.h"
#include "controls/IhmCtrlList.h"
#include "fct/blocks/FctFbdEvent.h"
#include "param/IhmParamMessage.h"

using Page = CIhmParamMessage;

namespace {

// MakeEvent builds its blocks under this type code, with EventModel() describing them.
constexpr std::uint16_t kEventType = 105;

// MakeEvent supplies the block and OpenPage a page on it. The page settings hold a plain pointer
// to the block, so the tests declare the block first and it is destroyed after the page.
class MessagePageTest : public PageTest {
protected:
    std::unique_ptr<CFctBase> MakeEvent(int number)
    {
        auto block = MakeBlock(kEventType, EventModel());
        // Parameter 0 holds the event's number. The message of event n is read back at index n -
        // 1, so MakeEvent(3) goes with GetMessage(2).
        block->SetParamValue(0, number);
        block->SetInputSourceOutput(&source, 1);
        block->SetInputSourceOutput(&source, 2);
        // Comes after both inputs are wired to the source, so that the map is built from a
        // connected block. The cast to a reference throws std::bad_cast if the factory returns
        // another kind of block.
        dynamic_cast<CFctBaseReseau&>(*block).BuildVariableMap();
        return block;
    }
    // The page as the factory makes it for the block, loaded.
    std::unique_ptr<Page> OpenPage(CFctBase& block, int firstFlag, int secondFlag, int mode, bool show = true)
    {
        FctPageSettings settings;
        settings.block = &block;
        settings.messageFirstFlag = firstFlag;
        settings.messageSecondFlag = secondFlag;
        settings.messageMode = mode;
        auto page = MakePage<Page>(kPageMessage, settings);
        page->LoadParams(*ParamsOf(block));
        // With show false the page has its parameters but its controls have not been initialised
        // here, which lets a test check what loading alone gives.
        if (show)
            page->EnsureInitialised();
        return page;
    }
    // click() runs the button's own signals as a user's click does, and Qt ignores it on a
    // disabled button.
    static void Click(Page& page, int id) { page.Item<QRadioButton>(id)->click(); }
};

}  // namespace

// Goes through store and reload for each type code: the flags come from the page settings, the
// transport from the radio button, and the resulting code must reach both the block's record and
// the document's card.
TEST_F(MessagePageTest, TheSixTypeCodesAreStoredAndReadBack)
{
    struct Case {
        int firstFlag;
        int transport;
        int secondFlag;
        std::uint32_t type;
    };
    // With the first flag at 1, the second flag picks the pair 3 and 4 (set) or 5 and 6 (clear),
    // and the second transport adds 1: {1, 1, 0} gives 6. With the first flag at 0 the codes are 1
    // and 2.
    const Case cases[] = {{0, 0, 1, 1}, {0, 1, 0, 2}, {1, 0, 1, 3}, {1, 1, 1, 4}, {1, 0, 0, 5}, {1, 1, 0, 6}};
    // One block serves the six cases, so each page after the first opens on the message stored by
    // the case before it.
    auto block = MakeEvent(3);
    auto& message = dynamic_cast<CFctMessageFBD&>(*block);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        auto page = OpenPage(*block, c.firstFlag, c.secondFlag, 1);
        Click(*page, c.transport ? Page::kSecondTransport : Page::kFirstTransport);
        auto params = ParamsOf(*block);
        // A copy of the whole block, compared byte by byte after the store: the page writes to the
        // message, not to the parameters it is handed.
        const ParamBlock before = *params;
        page->StoreParams(*params);
        EXPECT_EQ(std::memcmp(&before, params.get(), sizeof before), 0) << "the parameters are never touched";
        EXPECT_EQ(std::uint32_t{message.GetRecord().Kind}, c.type);
        MessageRecord stored{};
        netDoc.carte.GetMessage(2, stored);
        EXPECT_EQ(std::uint32_t{stored.Kind}, c.type) << "event 3's message";
        // Opened without initialising, so the transport seen below has to come from the stored
        // message through LoadParams.
        auto again = OpenPage(*block, c.firstFlag, c.secondFlag, 1, false);
        EXPECT_EQ(again->Transport(), c.transport);
    }
}

TEST_F(MessagePageTest, LocalEthernetOffersNoSmsAndTheEquipmentLabel)
{
    auto block = MakeEvent(4);
    // Nothing is stored in the loop, so both modes start from the same message of the block.
    for (const int mode : {1, 3}) {
        SCOPED_TRACE(mode);
        auto page = OpenPage(*block, 0, 1, mode);
        const bool ethernet = mode == 3;
        EXPECT_EQ(page->Item<QRadioButton>(Page::kFirstTransport)->isHidden(), ethernet);
        EXPECT_EQ(page->Transport(), ethernet ? 1 : 0) << "an SMS message loads as e-mail";
        CIhmCtrlList& list = *page->Item<CIhmCtrlList>(Page::kVariableList);
        ASSERT_EQ(list.topLevelItemCount(), ethernet ? 5 : 4);
        const CIhmMessageVariable label(CIhmMessageVariable::kLabel, 0, u'.', 5);
        // Comparing the two booleans checks both directions: the label is in row 2 in mode 3 and
        // is not there in mode 1.
        EXPECT_EQ(list.topLevelItem(2)->text(0) == label.GetKindLabel(), ethernet);
        // The extra label row pushes the first variable with decimals from row 2 to row 3, and its
        // list number moves with it from 8500 to 8501.
        const int firstList = ethernet ? 8501 : 8500;
        EXPECT_EQ(page->FirstDecimalList(), firstList);
        EXPECT_EQ(page->Variables().at(ethernet ? 3 : 2).decimalList, firstList);
        auto* decimals = page->Item<QComboBox>(firstList);
        EXPECT_FALSE(decimals->isHidden());
        EXPECT_EQ(decimals->count(), 6);
        // The index is the number of digits before the point: 0 gives .XXXX1 and 5 gives XXXX1.
        // with the point last. With no variable in the body the list stands at 5.
        EXPECT_EQ(decimals->currentIndex(), 5) << "built before the body was loaded";
        EXPECT_EQ(decimals->itemText(0), QStringLiteral(".XXXX1"));
        EXPECT_EQ(decimals->itemText(5), QStringLiteral("XXXX1."));
    }
}

TEST_F(MessagePageTest, AnFtpDataLogDisablesEverything)
{
    auto block = MakeEvent(5);
    auto page = OpenPage(*block, 1, 1, 1);
    EXPECT_EQ(page->Item<QRadioButton>(Page::kSecondTransport)->text(), QStringLiteral("FTP"));
    Click(*page, Page::kSecondTransport);
    // The second transport with both flags set is type 4, for which the recipients, the texts and
    // the variables are all closed.
    for (const int id : {Page::kRecipientList, Page::kBody, Page::kSubject, Page::kVariableList, Page::kRecipientsButton})
        EXPECT_FALSE(page->GetDlgItem(id)->isEnabled()) << id;
    // Going back must reopen the subject and the body, while the variable list and its decimals
    // stay closed for type 3.
    Click(*page, Page::kFirstTransport);
    EXPECT_TRUE(page->GetDlgItem(Page::kBody)->isEnabled());
    EXPECT_TRUE(page->GetDlgItem(Page::kSubject)->isEnabled()) << "type 3 has a subject";
    EXPECT_FALSE(page->GetDlgItem(Page::kVariableList)->isEnabled());
    EXPECT_FALSE(page->GetDlgItem(8500)->isEnabled());
}

TEST_F(MessagePageTest, DecimalsFollowTheListAndDraggingGrabsTheMiddle)
{
    auto block = MakeEvent(6);
    auto page = OpenPage(*block, 0, 1, 1);
    CIhmMessageCorps& body = page->Body();
    // Value 1 stands twice in the body and value 2 once, so the change below must reach both
    // copies of the first and leave the other alone.
    body.AddVariable(CIhmMessageVariable(CIhmMessageVariable::kValue, 1, u'.', 5), CIhmMessageCorps::CellKey(0, 0));
    body.AddVariable(CIhmMessageVariable(CIhmMessageVariable::kValue, 1, u'.', 5), CIhmMessageCorps::CellKey(0, 3));
    body.AddVariable(CIhmMessageVariable(CIhmMessageVariable::kValue, 2, u'.', 5), CIhmMessageCorps::CellKey(0, 5));
    auto* first = page->Item<QComboBox>(8500);
    first->setCurrentIndex(2);
    // Called directly, so the result does not depend on which combo box signal the page listens
    // to.
    page->OnDecimalChange();
    std::vector<int> positions;
    for (int i = 0; i < body.GetVarCount(); ++i)
        positions.push_back(body.GetVarAt(i)->variable.GetDecimalPos());
    // List 8500 belongs to value 1: its two copies go from 5 to 2, and value 2 keeps 5 because its
    // own list has not moved.
    EXPECT_EQ(positions, (std::vector<int>{2, 2, 5}));

    const CIhmMessageVariable date(CIhmMessageVariable::kDate, 0, u'.', 5);
    // Row 0 is the date, and the return value is the character of the placeholder held by the
    // mouse, half its length rounded down. A row outside the list, such as 9, gives -1.
    EXPECT_EQ(page->OnBeginDragVariable(0), date.GetPlaceholderLength() / 2);
    EXPECT_EQ(page->OnBeginDragVariable(9), -1);

    // Pressing the date row and moving away starts the drag into the body.
    page->show();
    auto* list = page->Item<CIhmCtrlList>(Page::kVariableList);
    const QPoint row = list->visualItemRect(list->topLevelItem(0)).center();
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, row);
    // The event names no button as its cause but the left one as held, as in a real drag. The 40
    // pixels are well past Qt's default drag distance of 10.
    QMouseEvent move(QEvent::MouseMove, QPointF(row + QPoint(40, 0)), list->viewport()->mapToGlobal(QPointF(row + QPoint(40, 0))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers before it returns, so the drag state can be read on the next line.
    QApplication::sendEvent(list->viewport(), &move);
    EXPECT_TRUE(page->BodyEditor()->IsDragging());
    EXPECT_EQ(page->BodyEditor()->GetDraggedBody().GetRect().Width(), date.GetPlaceholderLength());
}

// A value stored in the body with its decimals: reopened, its list shows
// those decimals, and a change of another list leaves it as stored.
TEST_F(MessagePageTest, TheDecimalListsShowTheStoredBody)
{
    auto block = MakeEvent(6);
    {
        // This page is gone before the second one opens, so the decimals can only come back
        // through what StoreParams wrote.
        auto page = OpenPage(*block, 0, 1, 1);
        page->Body().AddVariable(CIhmMessageVariable(CIhmMessageVariable::kValue, 2, u'.', 2),
                                 CIhmMessageCorps::CellKey(0, 5));
        auto params = ParamsOf(*block);
        page->StoreParams(*params);
    }
    auto page = OpenPage(*block, 0, 1, 1);
    ASSERT_EQ(page->Body().GetVarCount(), 1);
    ASSERT_EQ(page->Body().GetVarAt(0)->variable.GetDecimalPos(), 2);
    // No list was moved, yet the handler applies what the lists show. A list left at its default 5
    // would turn the stored 2 into 5.
    page->OnDecimalChange();
    EXPECT_EQ(page->Body().GetVarAt(0)->variable.GetDecimalPos(), 2) << "the lists showed the stored decimals";
    auto* list = page->Item<CIhmCtrlList>(Page::kVariableList);
    EXPECT_EQ(list->headerItem()->text(0), LoadShellString(34260));
}

TEST_F(MessagePageTest, RecipientsComeFromTheApplicationsDirectory)
{
    // The directory belongs to the application and outlives a test, so recipients left by another
    // one would change the outcome.
    GetAppRecipientDirectory().DeleteAll();
    auto block = MakeEvent(7);
    auto page = OpenPage(*block, 0, 1, 1);
    int dialogs = 0;
    // The hook stands in for running a modal dialog. It counts the dialogs, since an empty
    // directory must lead to a message and to no dialog.
    k52::ui::ModalHookScope hook([&](QDialog&) {
        ++dialogs;
        return 0;
    });
    page->OnRecipients();
    EXPECT_EQ(dialogs, 0);
    // Must stop the test here, because back() on an empty container is undefined.
    ASSERT_FALSE(Shown().empty());
    EXPECT_TRUE(Shown().back().startsWith(QStringLiteral("L'annuaire du programme est vide.")));
}

TEST_F(MessagePageTest, WithoutAValidNumberTheCheckAsks)
{
    auto block = MakeEvent(0);
    auto& message = dynamic_cast<CFctMessageFBD&>(*block);
    auto page = OpenPage(*block, 0, 1, 1);
    // Number 0 is not valid, so the check asks the user: No refuses the page with 0, Yes lets it
    // pass with 1.
    messages.Answer(k52::platform::kAnswerNo);
    EXPECT_EQ(page->CheckParams(), 0);
    messages.Answer(k52::platform::kAnswerYes);
    EXPECT_EQ(page->CheckParams(), 1);
    EXPECT_TRUE(Shown().back().startsWith(QStringLiteral("Le choix dans l'onglet")));
    auto params = ParamsOf(*block);
    page->StoreParams(*params);
    // Accepting the question does not make the number valid, so the store must leave the card
    // alone. Each record starts zeroed, and a Kind of 1 would be this page's message type.
    for (int index = 0; index < 27; ++index) {
        MessageRecord stored{};
        netDoc.carte.GetMessage(index, stored);
        EXPECT_NE(std::uint32_t{stored.Kind}, 1u) << "nothing written: " << index;
    }
    // A number chosen since (by the event page) is valid.
    message.SetRememberedValue(4);
    // The page was not reloaded, so the check has to read the block's current number.
    EXPECT_EQ(page->CheckParams(), 1);
}

// The page laid out: the recipients' list and its button stand in the frame
// titled with the recipients, the variables and the subject and body editors
// in the frame of the message.
TEST_F(MessagePageTest, EachGroupsFieldsStandInsideItsFrame)
{
    auto block = MakeEvent(6);
    auto page = OpenPage(*block, 0, 1, 1);
    // The layout places the fields only once the page has a size and is shown with its events
    // handled, so the geometry is read after these three steps.
    page->resize(page->sizeHint());
    page->show();
    QApplication::processEvents();
    // The lambda returns void because the ASSERT macros need it. A failed ASSERT leaves the
    // lambda, not the test.
    const auto inside = [&](int frame, std::initializer_list<int> fields) {
        QWidget* group = page->GetDlgItem(frame);
        ASSERT_NE(group, nullptr);
        for (const int id : fields) {
            QWidget* field = page->GetDlgItem(id);
            ASSERT_NE(field, nullptr);
            // Goes through global coordinates because a field need not be a child of the frame it
            // stands in.
            const QRect inGroup(group->mapFromGlobal(field->mapToGlobal(QPoint(0, 0))), field->size());
            EXPECT_TRUE(group->rect().contains(inGroup)) << "field " << id << " outside frame " << frame;
        }
    };
    inside(Page::kRecipientsGroup, {Page::kRecipientList, Page::kRecipientsButton});
    inside(Page::kMessageGroup, {Page::kVariableList, Page::kSubject, Page::kBody});
}
