// The data-logging page on the data-logging and network variable blocks:
// loading and storing without widgets, then edited in the block's dialog.
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "PageTestSupport.h"
#include "controls/IhmSpinButton.h"
#include "fct/FctGestFonction.h"
#include "fct/blocks/FctFbdEvent.h"
#include "fct/blocks/FctReseau.h"
#include "param/IhmParamFbdDatalogging.h"

using Page = CIhmParamFbdDatalogging;

namespace {

// Used as a template argument as well as a block type, so it must stay a compile-time constant.
// PageFor compares N with it to decide whether the page gets a period.
constexpr std::uint16_t kDatalogType = 144;
constexpr std::uint16_t kWordInputType = 102;

// The data-logging block with a retention parameter it has no use for:
// what the page leaves alone shows.
TestModel DataloggingWithRetentionModel()
{
    return DataloggingModel().Param("P5_RECUP_COUPURE_SECT", kKindWord, 7);
}

// Returns one byte per group of eight channels, lowest channels first, so that a test can compare
// all 24 at once with its expected array.
std::array<std::uint8_t, 3> Channels(const CProgCarteFille& carte)
{
    const DatalogSettings& log = carte.Settings().Datalog;
    return {log.Channels1to8, log.Channels9to16, log.Channels17to24};
}

// Sets all 24 channels one by one from three bytes. Bit 0 of a byte is the first channel of its
// group: the lowest bit of the second byte goes to channel 1 * 8 + 0 + 1 = 9.
void SetChannels(CProgCarteFille& carte, std::array<std::uint8_t, 3> bits)
{
    // The value passed is the reverse of the bit: a set bit passes 0 and a clear one passes 1.
    // 0x05 for the second group therefore passes 0 for channels 9 and 11 and 1 for 10 and 12 to
    // 16.
    for (int group = 0; group < 3; ++group)
        for (int pin = 0; pin < 8; ++pin)
            carte.SetDatalogChannel(group * 8 + pin + 1, (bits[static_cast<std::size_t>(group)] >> pin & 1) ? 0 : 1);
}

// Two ways lead to a page. PageFor fills the settings itself, so a test can call LoadParams and
// StoreParams on a copy of the block's parameters; RunDialog opens the page in the block's dialog,
// and the results are then read from the block. Type, TypePeriod and Choose act on the controls as
// a user would, since the page reacts to signals and not to values alone.
class DataloggingPageTest : public DialogPageTest {
protected:
    // The code is the first address of the range, so 1, 9 or 17, with 0 standing for the "?" row.
    // A period of 0 means that logging is not periodic.
    std::unique_ptr<CFctBase> MakeDatalog(int code, int period = 0)
    {
        auto block = MakeBlock(kDatalogType, DataloggingWithRetentionModel());
        block->SetParamValue(0, code);
        block->SetParamValue(1, period);
        return block;
    }
    std::unique_ptr<CFctBase> MakeWordInput(int code)
    {
        auto block = MakeBlock(kWordInputType, NetworkInputModel("ENTIER", kKindWord, false));
        block->SetParamValue(0, code);
        return block;
    }
    // The page a block asks for, with its rows (kept in `rows`).
    template <std::uint16_t N>
    std::unique_ptr<Page> PageFor(CFctBase& block)
    {
        // The cast finds the class instantiated for exactly N, so N has to be the type number the
        // block was made with.
        auto* network = dynamic_cast<CFctFbdReseau<N>*>(&block);
        EXPECT_NE(network, nullptr);
        network->BuildVariableMap();
        network->FillRangeChoices(rows);
        FctPageSettings settings;
        settings.block = &block;
        settings.network = network;
        settings.typeNumber = block.GetType();
        settings.outputSection = network->IsOutputSection();
        // The page gets a pointer to the fixture's list, not a list of its own. Tests that open
        // one page per case empty the list first, when the page of the previous case is already
        // gone.
        settings.rangeChoices = &rows;
        settings.datalogPeriod = N == kDatalogType;
        return MakePage<Page>(kPageDatalogging, settings);
    }
    static void Type(QLineEdit& edit, const QString& text)
    {
        // With everything selected, insert replaces the old text instead of adding to it.
        edit.setFocus();
        edit.selectAll();
        edit.insert(text);  // as typed: within the edit's length
        // Inserting text from code does not emit editingFinished, so the signal is raised by hand
        // to make the page take the value.
        emit edit.editingFinished();
    }
    // All three texts are set before one signal is sent, so the page judges the period as a whole.
    // Going from 0:01:00 to 0:00:10 with a signal after each field would pass through 0:00:00,
    // which is refused and replaced by the old period.
    static void TypePeriod(Page& page, int h, int m, int s)
    {
        const int ids[] = {Page::kHoursEdit, Page::kMinutesEdit, Page::kSecondsEdit};
        const int values[] = {h, m, s};
        for (int i = 0; i < 3; ++i)
            page.Item<QLineEdit>(ids[i])->setText(QString::number(values[i]));
        emit page.Item<QLineEdit>(Page::kSecondsEdit)->editingFinished();
    }
    // Moves with the arrow keys because setCurrentIndex does not emit the activated signal that a
    // user's choice gives. Each key press moves one row, so going from "1-8" to "17-24" also
    // selects "9-16" on the way.
    static void Choose(Page& page, const QString& text)
    {
        auto* list = page.Item<QComboBox>(Page::kRangeList);
        const int target = list->findText(text);
        // A missing text gives -1. Without this stop the second loop would press Up on row 0 for
        // ever, as the index never gets below 0.
        ASSERT_GE(target, 0) << text.toStdString();
        while (list->currentIndex() < target)
            QTest::keyClick(list, Qt::Key_Down);
        while (list->currentIndex() > target)
            QTest::keyClick(list, Qt::Key_Up);
    }

    // A member rather than a local of PageFor, because the page returned from there still points
    // to it.
    RangeChoiceList rows;
};

}  // namespace

// The page is never initialised here, so loading and storing must work from the page's own records
// and not from its controls.
TEST_F(DataloggingPageTest, LoadAndStoreWithoutWidgets)
{
    struct Case {
        const char* name;
        bool datalog;
        int code;          // "P1_ADRESSE" of the block
        int period;        // "P2" of the data-logging block
        // 3725 s is 1 * 3600 + 2 * 60 + 5, shown as 1:02:05. With no period the page still shows
        // the 10 s minimum, but stores 0 because it is not periodic.
        Hms shown;
        int periodic;
        int storedPeriod;
        bool initialsWritten;  // "P3".."P10" written back from the page
    };
    const Case cases[] = {
        {"short period rises to 10 s", true, 1, 5, {0, 0, 10}, 1, 10, false},
        {"no period", true, 1, 0, {0, 0, 10}, 0, 0, false},
        {"long period", true, 9, 3725, {1, 2, 5}, 1, 3725, false},
        {"input on ?", false, 0, 0, {}, 0, 0, false},
        {"input on 9-16", false, 9, 0, {}, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto block = c.datalog ? MakeDatalog(c.code, c.period) : MakeWordInput(c.code);
        if (!c.datalog)
            for (int line = 0; line < 8; ++line)
                block->SetParamValue(block->FindParam(QStringLiteral("P%1").arg(line + 3).toLatin1()), 100 + line);
        rows.RemoveAll();
        auto page = c.datalog ? PageFor<kDatalogType>(*block) : PageFor<kWordInputType>(*block);
        auto params = ParamsOf(*block);
        page->LoadParams(*params);
        EXPECT_EQ(page->SelectedCode(), c.code);
        if (c.datalog) {
            EXPECT_EQ(page->Period(), c.shown);
            EXPECT_EQ(page->IsPeriodic(), c.periodic);
        } else {
            // Whichever range is shown holds the block's eight initial values.
            EXPECT_EQ(page->Record(0).defaultValue, 100);
            EXPECT_EQ(page->Record(9).defaultValue, 101);
            EXPECT_EQ(page->Record(23).defaultValue, 107);
        }
        // Values the page must not write stay as the copy has them.
        SetParamValue("P3", 55, *params);
        SetParamValue("P5_RECUP_COUPURE_SECT", 7, *params);
        // Writes to the copy only; the block keeps the values it was made with.
        page->StoreParams(*params);
        EXPECT_EQ(GetParamValue("P1_ADRESSE", *params), c.code);
        if (c.datalog) {
            EXPECT_EQ(GetParamValue("P2", *params), c.storedPeriod);
            EXPECT_EQ(GetParamValue("P5_RECUP_COUPURE_SECT", *params), 7) << "an output section has no retention";
        }
        // The copy's "P3" was changed to 55 after loading, so 100 can only come from the page. It
        // is written for an input block with a range, and not for "?" or for a data-logging block.
        EXPECT_EQ(GetParamValue("P3", *params), c.initialsWritten ? 100 : 55);
    }
}

// Storing compares the address already in the parameters with the range selected on the page. The
// old group is cleared, and the new one gets a bit for each connected pin: pins 1 and 3 are bits 0
// and 2, which makes 0x05.
TEST_F(DataloggingPageTest, StoringMovesTheDataloggingChannels)
{
    struct Case {
        const char* name;
        int oldCode;
        int code;
        std::array<std::uint8_t, 3> expected;
    };
    // Pins 1 and 3 connected; every channel set before the store.
    const Case cases[] = {
        {"1-8 to 9-16", 1, 9, {0x00, 0x05, 0xFF}},
        {"17-24 kept", 17, 17, {0xFF, 0xFF, 0x05}},
        // "?" clears the old group and leaves the others' channels alone.
        {"1-8 to ?", 1, 0, {0x00, 0xFF, 0xFF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto block = MakeDatalog(c.code, 60);
        block->SetInputSourceOutput(&source, 1);
        block->SetInputSourceOutput(&source, 3);
        // Starting from all bits set makes both effects visible: a cleared group drops to 0x00,
        // and a group left alone stays at 0xFF.
        SetChannels(netDoc.carte, {0xFF, 0xFF, 0xFF});
        rows.RemoveAll();
        auto page = PageFor<kDatalogType>(*block);
        auto params = ParamsOf(*block);
        page->LoadParams(*params);
        // Has to come after LoadParams. The page keeps the new code it loaded while the parameters
        // now hold the old one; set earlier, the page would load the old code and there would be
        // no move to see.
        SetParamValue("P1_ADRESSE", c.oldCode, *params);
        page->StoreParams(*params);
        EXPECT_EQ(Channels(netDoc.carte), c.expected);
    }
}

// Follows typed texts from the controls to the page's records, across changes of range, and into
// the label table on OK. A record's index is the range's first address minus 1 plus the line, so
// the first line of 9-16 is record 8.
TEST_F(DataloggingPageTest, LabelsOfTheShownRangeReachTheLabelTable)
{
    auto block = MakeDatalog(1, 60);
    block->SetInputSourceOutput(&source, 1);
    const QString labelFile = folder.path() + QStringLiteral("/vexa_Essai_label.xml");

    // OK without edits writes no label file.
    RunDialog<Page>(*block, [](CIhmDlgParam&, Page&) { return k52::ui::kIdOk; });
    EXPECT_FALSE(QFile::exists(labelFile));

    RunDialog<Page>(*block, [&](CIhmDlgParam& host, Page& page) {
        EXPECT_EQ(RangeTexts(page), (QStringList{"?", "1-8", "9-16", "17-24"}));
        EXPECT_EQ(page.Item<QLabel>(Page::kLineCaption)->text(), QStringLiteral("DATALOG_1"));
        auto* label = page.Item<QLineEdit>(Page::kLabelEdit);
        EXPECT_TRUE(label->isEnabled()) << "pin 1 is connected";
        EXPECT_FALSE(page.Item<QLineEdit>(Page::kLabelEdit + 1)->isEnabled());
        EXPECT_FALSE(page.Item<QLineEdit>(Page::kInitialEdit)->isEnabled()) << "an output section";
        EXPECT_TRUE(page.Item<QCheckBox>(Page::kPowerCutCheck)->isHidden());
        Type(*label, QStringLiteral("Température extérieure du four"));
        Type(*page.Item<QLineEdit>(Page::UnitEdit(0)), QStringLiteral("degrés"));
        // The text typed has 30 characters, and the edit keeps the first 24.
        EXPECT_EQ(label->text().size(), 24);
        Choose(page, QStringLiteral("9-16"));
        EXPECT_EQ(page.Record(0).label, QStringLiteral("Température extérieure d")) << "kept in record 0";
        EXPECT_EQ(page.Record(0).unit, QStringLiteral("degré"));
        EXPECT_EQ(page.Item<QLabel>(Page::kLineCaption)->text(), QStringLiteral("DATALOG_9"));
        EXPECT_TRUE(page.Item<QLineEdit>(Page::kLabelEdit)->text().isEmpty()) << "record 8 shown";
        Type(*page.Item<QLineEdit>(Page::kLabelEdit), QStringLiteral("Débit"));
        Choose(page, QStringLiteral("?"));
        // With "?" there is no first address to add the line to, so the caption shows the letter i
        // and the line's offset.
        EXPECT_EQ(page.Item<QLabel>(Page::kLineCaption + 2)->text(), QStringLiteral("DATALOG_i+2"));
        EXPECT_FALSE(page.Item<QLineEdit>(Page::kLabelEdit)->isEnabled());
        Choose(page, QStringLiteral("17-24"));
        // OK is sent from inside the callback so that the picture choice can be read after
        // storing; the callback then returns 0 instead of a button.
        host.OnCommand(k52::ui::kIdOk);
        EXPECT_EQ(host.GetPictureChoice(), 3) << "the row's number";
        return 0;
    });
    EXPECT_EQ(block->GetParamValue(0), 17);
    const std::vector<LabelText> section = Section(kLabelDatalog);
    // Entry 8 is read below, which takes at least nine entries. Its text was typed under 9-16 and
    // must survive the later moves to "?" and 17-24.
    ASSERT_GE(section.size(), 9u);
    // The label table keeps the 24 label and 5 unit characters the page takes.
    EXPECT_EQ(section[0].label, QStringLiteral("Température extérieure d"));
    EXPECT_EQ(section[0].unit, QStringLiteral("degré"));
    EXPECT_EQ(section[8].label, QStringLiteral("Débit"));
    EXPECT_TRUE(QFile::exists(labelFile));
}

// Accepted periods run from 10 s to 32767 s, the largest signed 16-bit value. 9:06:07 is 32400 +
// 360 + 7 = 32767 and passes; 9:06:08 is one second more and is refused.
TEST_F(DataloggingPageTest, PeriodChecksAndItsBounds)
{
    auto block = MakeDatalog(1, 60);
    RunDialog<Page>(*block, [&](CIhmDlgParam&, Page& page) {
        struct Typed {
            Hms typed;
            bool accepted;
        };
        const Typed cases[] = {
            {{9, 7, 0}, false}, {{0, 0, 5}, false}, {{0, 0, 0}, false}, {{9, 6, 8}, false},
            {{0, 0, 10}, true}, {{9, 5, 59}, true}, {{9, 6, 7}, true},
        };
        // The 60 s the block starts with. Only an accepted entry replaces it, so the four refusals
        // in a row must all fall back to 0:01:00.
        Hms previous{0, 1, 0};
        for (const Typed& c : cases) {
            SCOPED_TRACE(c.typed.ToSeconds());
            // Counted before typing, so that each refusal is seen to give exactly one message and
            // an accepted period none.
            const std::size_t boxes = messages.shown().size();
            TypePeriod(page, c.typed.hours, c.typed.minutes, c.typed.seconds);
            EXPECT_EQ(messages.shown().size(), boxes + (c.accepted ? 0 : 1));
            if (!c.accepted) {
                EXPECT_EQ(messages.shown().back().text, QStringLiteral("Paramètre invalide"));
                EXPECT_EQ(page.Period(), previous) << "the previous period is back";
                EXPECT_EQ(page.Item<QLineEdit>(Page::kMinutesEdit)->text().toInt(), previous.minutes);
            } else {
                EXPECT_EQ(page.Period(), c.typed);
                previous = c.typed;
            }
        }
        // 9:06:07 narrows the spins so that no step passes 32767 s.
        EXPECT_EQ(page.Item<CIhmSpinButton>(Page::kMinutesSpin)->GetMaximum(), 6);
        EXPECT_EQ(page.Item<CIhmSpinButton>(Page::kSecondsSpin)->GetMaximum(), 7);
        EXPECT_EQ(page.Item<CIhmSpinButton>(Page::kHoursSpin)->GetMaximum(), 9);
        // Not periodic: the period edits are disabled and 0 is stored.
        return k52::ui::kIdOk;
    });
    EXPECT_EQ(block->GetParamValue(1), 32767);

    RunDialog<Page>(*block, [&](CIhmDlgParam&, Page& page) {
        // The block was left with a period of 32767, so the box opens ticked and this click clears
        // it.
        QTest::mouseClick(page.Item<QCheckBox>(Page::kPeriodicCheck), Qt::LeftButton);
        EXPECT_FALSE(page.Item<QLineEdit>(Page::kHoursEdit)->isEnabled());
        return k52::ui::kIdOk;
    });
    EXPECT_EQ(block->GetParamValue(1), 0);
}

// A range is taken when another data-logging block of the program uses it, even one inside a
// macro. The block's own range stays on offer, or its current choice could not be shown.
TEST_F(DataloggingPageTest, RangesOfOtherBlocksAreNotOffered)
{
    CFctGestFonction program;
    program.SetDocument(&netDoc);
    netDoc.blockList = &program;
    // release() gives the block to the program and leaves the test a plain pointer for opening the
    // dialog later.
    auto* other = MakeDatalog(9).release();
    program.AddFonction(other);
    auto* macro = new MacroStub<201>;
    program.AddFonction(macro);
    macro->inner.AddFonction(MakeDatalog(17).release());
    auto* edited = MakeDatalog(1).release();
    program.AddFonction(edited);
    // A network input block of another type keeps its own ranges.
    program.AddFonction(MakeWordInput(1).release());

    RunDialog<Page>(*edited, [&](CIhmDlgParam&, Page& page) {
        EXPECT_EQ(RangeTexts(page), (QStringList{"?", "1-8"}));
        EXPECT_EQ(page.Item<QComboBox>(Page::kRangeList)->currentText(), QStringLiteral("1-8"));
        // Cancel leaves this block on 1-8, which the next dialog relies on when it expects that
        // range to be missing.
        return k52::ui::kIdCancel;
    });
    RunDialog<Page>(*other, [&](CIhmDlgParam&, Page& page) {
        EXPECT_EQ(RangeTexts(page), (QStringList{"?", "9-16"}));
        return k52::ui::kIdCancel;
    });
    // The program is a local of this test, so the document must point back to the fixture's list
    // before the program is destroyed.
    netDoc.blockList = &list;
}

TEST_F(DataloggingPageTest, OutsideEditionEveryControlIsDisabled)
{
    auto block = MakeDatalog(9, 60);
    // The range, the period and this connection would enable the label and period edits in edition
    // mode. Without them these controls would be disabled anyway and the test would show nothing
    // about the mode.
    block->SetInputSourceOutput(&source, 1);
    netDoc.mode = kFctModeSimulation;
    RunDialog<Page>(*block, [&](CIhmDlgParam&, Page& page) {
        for (const int id : {Page::kRangeList, Page::kPeriodicCheck, Page::kHoursEdit, Page::kSecondsSpin,
                             Page::kLabelEdit, Page::UnitEdit(0), Page::kDecimalsList})
            EXPECT_FALSE(page.GetDlgItem(id)->isEnabled()) << id;
        return k52::ui::kIdCancel;
    });
    netDoc.mode = kFctModeEdition;
}

TEST_F(DataloggingPageTest, AnInputBlockStoresItsRangesInitialValuesAndRetention)
{
    auto block = MakeWordInput(1);
    block->GetOutputRecord(1)->Nb_e = 1;
    RunDialog<Page>(*block, [&](CIhmDlgParam&, Page& page) {
        EXPECT_EQ(page.Item<QLabel>(Page::kRangeLabel)->text(), QStringLiteral("Plage d'adresse des entrées"));
        EXPECT_TRUE(page.Item<QCheckBox>(Page::kPeriodicCheck)->isHidden());
        EXPECT_FALSE(page.Item<QCheckBox>(Page::kPowerCutCheck)->isHidden());
        Choose(page, QStringLiteral("9-16"));
        auto* initial = page.Item<QLineEdit>(Page::kInitialEdit + 1);
        EXPECT_TRUE(initial->isEnabled());
        Type(*initial, QStringLiteral("-120"));
        page.Item<QCheckBox>(Page::kPowerCutCheck)->setChecked(false);
        return k52::ui::kIdOk;
    });
    EXPECT_EQ(block->GetParamValue(0), 9);
    // Line index 1 is stored in "P4", since the initial values start at "P3", and its record is 8
    // + 1 = 9.
    EXPECT_EQ(block->GetParamValue(block->FindParam("P4")), -120) << "line 2 of 9-16 is record 9";
    EXPECT_EQ(Section(kLabelXWin)[9].defaultValue, -120);
    // The parameter is the reverse of the check box: unticked is stored as 1.
    EXPECT_EQ(block->GetParamValue(block->FindParam("P2_RECUP_COUPURE_SECT")), 1) << "retention off";
}

// Fills the settings by hand because PageFor does not set messagePageFollows, the flag under test.
TEST_F(DataloggingPageTest, TheRangeReachesTheMessageOnlyWithTheMessageLink)
{
    for (const bool link : {false, true}) {
        SCOPED_TRACE(link);
        auto block = MakeDatalog(1, 60);
        auto& message = dynamic_cast<CFctMessageFBD&>(*block);
        // Starts on the row of 1-8, a value that differs from both later results, 3 and 0, so an
        // unwanted write would show.
        message.SetRememberedValue(1);
        rows.RemoveAll();
        auto* network = dynamic_cast<CFctFbdReseau<kDatalogType>*>(block.get());
        network->BuildVariableMap();
        network->FillRangeChoices(rows);
        FctPageSettings settings;
        settings.block = block.get();
        settings.typeNumber = kDatalogType;
        settings.outputSection = true;
        settings.rangeChoices = &rows;
        settings.datalogPeriod = true;
        settings.messagePageFollows = link;
        auto page = MakePage<Page>(kPageDatalogging, settings);
        page->LoadParams(*ParamsOf(*block));
        // Choose needs the list to exist, and no dialog is opened here that would create the
        // controls.
        page->EnsureInitialised();
        Choose(*page, QStringLiteral("17-24"));
        EXPECT_EQ(message.GetRememberedValue(), link ? 3 : 1) << "the row's index";
        Choose(*page, QStringLiteral("?"));
        EXPECT_EQ(message.GetRememberedValue(), link ? 0 : 1) << "no record for '?'";
    }
}
