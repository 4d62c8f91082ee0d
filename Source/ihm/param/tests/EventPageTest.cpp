// The event page: the event numbers offered, the event's labels in the
// document's EVENT section, the texts' limits and the message's number.
#include <cstring>

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "PageTestSupport.h"
#include "fct/FctGestFonction.h"
#include "fct/blocks/FctFbdEvent.h"
#include "param/IhmParamFbdEvent.h"

using Page = CIhmParamFbdEvent;

namespace {

constexpr std::uint16_t kEventType = 105;

// Most tests either drive a page from OpenPage directly or run the block's dialog and then read
// the block and its labels. Numbers are event numbers from 1 to 24, with 0 for the "?" row.
class EventPageTest : public DialogPageTest {
protected:
    std::unique_ptr<CFctBase> MakeEvent(int number)
    {
        auto block = MakeBlock(kEventType, EventModel());
        block->SetParamValue(0, number);
        return block;
    }
    // The page as the block asks for it, loaded and initialised (never shown).
    std::unique_ptr<Page> OpenPage(CFctBase& block, bool messagePage)
    {
        // A cast to a reference throws on a block of another class, so no null check is needed
        // after it.
        auto& event = dynamic_cast<CFctFbdEvent&>(block);
        event.BuildVariableMap();
        event.FillRangeChoices(rows);
        FctPageSettings settings;
        settings.block = &block;
        settings.network = &event;
        settings.rangeChoices = &rows;
        settings.messagePageFollows = messagePage;
        auto page = MakePage<Page>(kPageEvent, settings);
        // The parameters are loaded before the controls are initialised, so the page already knows
        // its event when the controls first show.
        page->LoadParams(*ParamsOf(block));
        page->EnsureInitialised();
        return page;
    }
    static void Choose(Page& page, const QString& text)
    {
        // The row is found by its text because rows and event numbers drift apart once numbers
        // used elsewhere are left out: without 3, event 5 is on row 4.
        auto* list = page.Item<QComboBox>(Page::kEventList);
        const int target = list->findText(text);
        // Leaves the function when the number is not offered; the loop below would otherwise never
        // reach -1.
        ASSERT_GE(target, 0) << text.toStdString();
        while (list->currentIndex() != target)
            QTest::keyClick(list, list->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
    }
    // setText does not consult an edit's validator, so this shows what the page itself does with a
    // text once editing is finished.
    static void Type(Page& page, int id, const QString& text)
    {
        auto* edit = page.Item<QLineEdit>(id);
        edit->setText(text);
        emit edit->editingFinished();
    }

    RangeChoiceList rows;
};

}  // namespace

// Numbers used by other event blocks are left out, including those inside a macro. A block on 0
// takes no number away, and the edited block's own number stays on offer.
TEST_F(EventPageTest, NumbersOfOtherEventBlocksAreNotOffered)
{
    CFctGestFonction program;
    program.SetDocument(&netDoc);
    netDoc.blockList = &program;
    program.AddFonction(MakeEvent(3).release());
    auto* macro = new MacroStub<202>;
    program.AddFonction(macro);
    macro->inner.AddFonction(MakeEvent(7).release());
    macro->inner.AddFonction(MakeEvent(0).release());
    auto* edited = MakeEvent(5).release();
    program.AddFonction(edited);

    auto page = OpenPage(*edited, false);
    QStringList offered;
    auto* choices = page->Item<QComboBox>(Page::kEventList);
    for (int i = 0; i < choices->count(); ++i)
        offered << choices->itemText(i);
    // "?" and 24 events make 25 rows; taking out 3 and 7 leaves 23.
    EXPECT_EQ(offered.size(), 23);
    EXPECT_EQ(offered.front(), QStringLiteral("?"));
    EXPECT_FALSE(offered.contains(QStringLiteral("3")));
    EXPECT_FALSE(offered.contains(QStringLiteral("7")));
    EXPECT_EQ(choices->currentText(), QStringLiteral("5"));
    EXPECT_EQ(page->Item<QLabel>(Page::kEventName)->text(), QStringLiteral("EVENT_5"));
    EXPECT_EQ(page->Item<QLabel>(Page::kDataNames[1])->text(), QStringLiteral("EVENT_5_2"));

    Choose(*page, QStringLiteral("?"));
    for (const int id : {Page::kEventLabel, Page::kDataLabels[0], Page::kDataUnits[1], Page::kDataDecimals[0]})
        EXPECT_FALSE(page->GetDlgItem(id)->isEnabled()) << id;
    // Without an event number the name shows the letter i in its place.
    EXPECT_EQ(page->Item<QLabel>(Page::kDataNames[0])->text(), QStringLiteral("EVENT_i_1"));
    auto params = ParamsOf(*edited);
    page->StoreParams(*params);
    EXPECT_EQ(GetParamValue("P1_ADRESSE", *params), 0);
    // The local program is about to be destroyed, so the document goes back to the fixture's list.
    netDoc.blockList = &list;
}

// Texts that are too long are reported and cut when editing ends, and what was typed stays with
// its event when another is chosen. The dialog finally stores event 5, yet the texts typed for
// event 3 reach the label table as well.
TEST_F(EventPageTest, TextsAreCutReportedAndKeptWithTheirEvent)
{
    auto block = MakeEvent(3);
    // The two connections put data 1 and data 2 in use, which enables their label and unit fields.
    block->SetInputSourceOutput(&source, 1);
    block->SetInputSourceOutput(&source, 2);
    RunDialog<Page>(*block, [&](CIhmDlgParam&, Page& page) {
        EXPECT_TRUE(page.GetDlgItem(Page::kDataUnits[1])->isEnabled()) << "data 2 in use";
        Type(page, Page::kEventLabel, QStringLiteral("Alarme de niveau haut du bac numéro 2"));
        EXPECT_EQ(Shown().back(), QStringLiteral("Il n'est pas possible d'avoir un intitulé qui a plus de 24 caractères"));
        EXPECT_EQ(page.Item<QLineEdit>(Page::kEventLabel)->text(), QStringLiteral("Alarme de niveau haut du"));
        Type(page, Page::kDataUnits[0], QStringLiteral("litres"));
        EXPECT_EQ(Shown().back(), QStringLiteral("Il n'est pas possible d'avoir une unité qui a plus de 5 caractères"));
        EXPECT_EQ(page.Item<QLineEdit>(Page::kDataUnits[0])->text(), QStringLiteral("litre"));
        Type(page, Page::kDataLabels[1], QStringLiteral("Niveau"));
        // Event 5 shows its own (blank) entry; event 3 keeps what was typed.
        Choose(page, QStringLiteral("5"));
        // The page's records are indexed by event number, while the label table read below starts
        // at 0: event 3 is Record(3) here and labels[2] there.
        EXPECT_EQ(page.Record(3).data2.label, QStringLiteral("Niveau"));
        EXPECT_EQ(page.Item<QLineEdit>(Page::kDataLabels[1])->text(), QString());
        EXPECT_EQ(page.Item<QLabel>(Page::kEventName)->text(), QStringLiteral("EVENT_5"));
        return k52::ui::kIdOk;
    });
    // One message for the label and one for the unit; "Niveau" is within the limit and gives none.
    EXPECT_EQ(messages.shown().size(), 2u);
    EXPECT_EQ(block->GetParamValue(0), 5);
    std::vector<EventLabelText> labels;
    dynamic_cast<CFctBaseReseau&>(*block).GetEventLabels(labels, false);
    ASSERT_EQ(labels.size(), 24u);
    EXPECT_EQ(labels[2].name, QStringLiteral("Alarme de niveau haut du")) << "the table keeps all 24";
    EXPECT_EQ(labels[2].data1.unit, QStringLiteral("litre"));
    EXPECT_EQ(labels[2].data2.label, QStringLiteral("Niveau"));
}

// The label file is XML: what it cannot carry is refused where it is typed
// or pasted, in every label and unit field of the page.
TEST_F(EventPageTest, CharactersTheLabelFileCannotHoldAreRefusedWhereTyped)
{
    auto block = MakeEvent(3);
    block->SetInputSourceOutput(&source, 1);
    RunDialog<Page>(*block, [&](CIhmDlgParam&, Page& page) {
        for (const int id : {Page::kEventLabel, Page::kDataLabels[0], Page::kDataUnits[0]}) {
            auto* edit = page.Item<QLineEdit>(id);
            edit->clear();
            // Uses insert because, unlike setText, it passes through the edit's validation. The
            // accented letter and the euro sign must be accepted.
            edit->insert(QString::fromUtf8("Cuve \xC3\xA9\xE2\x82\xAC"));
            // Two control characters, a noncharacter, half of a surrogate pair and a text with a
            // tab. Each is refused whole: for the last one, the a and the b must not get in
            // either.
            for (const QString& hostile : {QString(QChar(0x01)), QString(QChar(0x1B)), QString(QChar(0xFFFE)),
                                           QString(QChar(0xD800)), QStringLiteral("a\tb")})
                edit->insert(hostile);
            // The accepted text has 7 characters, so it is cut to the edit's own maximum length,
            // which may be shorter for a unit.
            EXPECT_EQ(edit->text(), QString::fromUtf8("Cuve \xC3\xA9\xE2\x82\xAC").left(edit->maxLength())) << id;
        }
        return k52::ui::kIdCancel;
    });
}

// With the message page, the message remembers the event number, or 0 for "?". Without it, the 3
// set beforehand must stay.
TEST_F(EventPageTest, TheChoiceReachesTheMessageOnlyWithTheMessagePage)
{
    for (const bool messagePage : {false, true}) {
        SCOPED_TRACE(messagePage);
        auto block = MakeEvent(3);
        auto& message = dynamic_cast<CFctMessageFBD&>(*block);
        message.SetRememberedValue(3);
        rows.RemoveAll();
        auto page = OpenPage(*block, messagePage);
        Choose(*page, QStringLiteral("9"));
        EXPECT_EQ(message.GetRememberedValue(), messagePage ? 9 : 3);
        Choose(*page, QStringLiteral("?"));
        EXPECT_EQ(message.GetRememberedValue(), messagePage ? 0 : 3);
    }
}

TEST_F(EventPageTest, ATableWithoutAddressIsLeftAlone)
{
    auto block = MakeEvent(4);
    rows.RemoveAll();
    auto page = OpenPage(*block, false);
    // A new parameter block without "P1_ADRESSE". The page was loaded from the real block and
    // holds event 4, so it does have a number it could store.
    auto params = std::make_unique<ParamBlock>();
    params->Entries[0] = {"P2_AUTRE", 12};
    const ParamBlock before = *params;
    page->StoreParams(*params);
    // Comparing the whole block byte by byte also catches a write to an entry that was empty
    // before.
    EXPECT_EQ(std::memcmp(&before, params.get(), sizeof before), 0);
    // Nothing typed: the EVENT section is not written.
    EXPECT_FALSE(QFile::exists(folder.path() + QStringLiteral("/vexa_Essai_label.xml")));
}
