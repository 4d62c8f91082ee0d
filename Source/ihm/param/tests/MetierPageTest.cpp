// The generic page of plug-in blocks that describe their parameters: the
// record addressing, bit fields and list order as plain functions, the
// page's editors driven as a user would, and the page in the block's
// dialog (the plug-in block's Cancel and OK, the extension block's run).
#include <algorithm>
#include <cstring>
#include <deque>

#include <QComboBox>
#include <QGroupBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include "FctMetierTestSupport.h"
#include "FctTestSupport.h"
#include "PageTestSupport.h"
#include "app/QtFctHost.h"
#include "fct/FctMetier.h"
#include "param/IhmDlgParam.h"
#include "param/IhmDlgParamMetier.h"
#include "param/IhmPageFactory.h"
#include "param/MetierParamFields.h"
#include "platform/ScriptedMessageHost.h"
#include "platform/ui/ModalRun.h"

namespace {

using Page = CIhmDlgParamMetier;

// Offsets and record sizes in the raw description bytes. Within a value record the name starts at
// 0, the unit at 48 and the title at 64, so for value 0 the unit is at 9528 + 48 = 9576 and the
// title ends at 9656, where value 1 begins.
constexpr std::size_t kChoiceArea = 8, kChoiceSize = 372, kValueArea = 9528, kValueSize = 128;
// Fills records before a store or a write. The tests write other values, so an entry still holding
// it was not touched.
constexpr std::int32_t kSentinel = 0x5A5A5A5A;

// The fill goes into the entries alone. The rest of the block stays zero, which lets a test detect
// a write that runs outside the entries.
std::unique_ptr<ParamBlock> Record(std::int32_t fill = 0)
{
    auto params = std::make_unique<ParamBlock>();
    std::memset(params.get(), 0, sizeof(ParamBlock));
    for (ParamBlockEntry& entry : params->Entries)
        entry.Val = fill;
    return params;
}

// Parameters and parameter outputs are numbered from 1, and 0 means that the entry does not use
// that side. Entry(7, 0) addresses Entries[6] and Entry(0, 3) addresses Entries[kParamBlockPsBase
// + 2]. Position and width left at 0 cover the whole word.
FctMetierEntry Entry(int param, int ps, int position = 0, int width = 0, int count = 1)
{
    FctMetierEntry entry;
    entry.param = param;
    entry.ps = ps;
    entry.bitPosition = position;
    entry.bitWidth = width;
    entry.count = count;
    return entry;
}

std::vector<QString> RowTexts(const std::vector<MetierRow>& rows)
{
    std::vector<QString> texts;
    for (const MetierRow& row : rows)
        texts.push_back(row.text);
    return texts;
}

}  // namespace

// --- Without widgets -----------------------------------------------------------

TEST(MetierParamFields, RowsFollowTheirNumberWithLaterEntriesFirstOnEqualNumbers)
{
    // The number 2 before the number 1 in the description, and the other way round.
    for (const bool twoFirst : {true, false}) {
        // Counts takes the choices, then the characters, then the values, which is not the order
        // in which the entries are added below.
        MetierInfosBuilder builder;
        builder.Counts(1, 1, 1)
            .Choice(0, twoFirst ? "PA2_MODE" : "PA1_MODE", 1, 0, {{0, "Arret"}})
            .Value(0, twoFirst ? "PA1__VITESSE" : "PA2__VITESSE", 2, 0)
            .Characters(0, "PA2_NOM", 3, 0, 4);
        // With twoFirst, VITESSE has 1 while MODE and NOM share 2, and NOM comes before MODE
        // because characters rank later than choices. In the other case NOM shares 2 with VITESSE
        // and again comes first.
        const std::vector<MetierRow> rows = MetierRows(FctMetierInfos(builder.bytes.data()));
        if (twoFirst)
            EXPECT_EQ(RowTexts(rows), (std::vector<QString>{"VITESSE", "NOM", "MODE"}));
        else
            EXPECT_EQ(RowTexts(rows), (std::vector<QString>{"MODE", "NOM", "VITESSE"}));
    }
    // The prefix PA, its digits and the underscores behind them are removed from the text, while
    // later underscores stay. The number is kept on one byte, so 300 becomes 44. A name without
    // the prefix has number 0 and keeps its whole text.
    struct Case {
        const char* name;
        int number;
        const char* text;
    } cases[] = {
        {"PA12__Debit_max", 12, "Debit_max"}, {"PA300_X", 300 & 0xFF, "X"}, {"Libre", 0, "Libre"},
        {"PA_Sans", 0, "Sans"},              {"PA7", 7, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MetierListNumber(QString::fromLatin1(c.name)), c.number) << c.name;
        EXPECT_EQ(MetierRowText(QString::fromLatin1(c.name)), QString::fromLatin1(c.text)) << c.name;
    }
}

// Positions count from 1, so position 5 with width 4 gives 0xF0. Position 0 covers the whole word.
// A field that runs past bit 32 is cut, as 30 with width 8 leaves three bits, and one that starts
// past it is empty. Shifting a 32-bit value by 32 or more is undefined in C++, hence the cases at
// and beyond that limit.
TEST(MetierParamFields, BitFieldsWithoutOverflow)
{
    struct Case {
        int position, width;
        std::uint32_t mask;
    } cases[] = {
        {5, 4, 0xF0u},          {1, 32, 0xFFFFFFFFu}, {0, 0, 0xFFFFFFFFu}, {0, 4, 0xFFFFFFFFu},
        {5, 32, 0xFFFFFFF0u},   {30, 8, 0xE0000000u}, {32, 1, 0x80000000u}, {33, 4, 0u},
        {255, 255, 0u},         {1, 1, 1u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MetierFieldMask(c.position, c.width), c.mask) << c.position << "," << c.width;

    // A 4-bit field at position 5 changes only bits 5 to 8.
    const std::uint32_t word = 0xA5A5A5A5u;
    // 0xA5A5A5A5 becomes 0xA5A5A535: just the second hexadecimal digit from the right is replaced.
    const std::uint32_t written = WriteMetierBits(word, 5, 4, 0x3);
    EXPECT_EQ(written & ~0xF0u, word & ~0xF0u);
    EXPECT_EQ(ReadMetierBits(written, 5, 4), 0x3u);
    EXPECT_EQ(WriteMetierBits(0, 5, 4, 0x1F), 0xF0u) << "a value wider than its field is cut";
    EXPECT_EQ(WriteMetierBits(word, 1, 32, 7), 7u);
    EXPECT_EQ(WriteMetierBits(word, 33, 4, 7), word) << "a field past the word writes nothing";
}

TEST(MetierParamFields, ParametersAndParameterOutputsByEntry)
{
    auto params = Record();
    params->Entries[6].Val = -5;
    // 0xFFFE is 65534 as a plain number and -2 once its low 16 bits are read as signed.
    params->Entries[kParamBlockPsBase + 2].Val = 0xFFFE;
    EXPECT_EQ(ReadMetierField(*params, Entry(7, 0)), -5) << "a whole parameter reads as 32 bits";
    EXPECT_EQ(ReadMetierField(*params, Entry(0, 3)), -2) << "a parameter output reads signed 16-bit";

    WriteMetierField(*params, Entry(0, 3), 70000);
    EXPECT_EQ(params->Entries[kParamBlockPsBase + 2].Val, 70000) << "and is written as 32 bits";
    // 70000 is 0x11170, and its low 16 bits are 0x1170. Writing 9 into bits 5 to 8 gives 0x1190,
    // so the part above 16 bits is lost when a field of a parameter output is written.
    WriteMetierField(*params, Entry(0, 3, 5, 4), 0x9);
    EXPECT_EQ(params->Entries[kParamBlockPsBase + 2].Val, (std::int16_t(70000) & ~0xF0) | 0x90)
        << "a field of a PS is read from its 16 bits";

    // Characters: low byte of each, zeros skipped; written padded with zeros.
    const FctMetierEntry name = Entry(3, 0, 0, 0, 4);
    // Four characters from parameter 3 fill Entries[2] to Entries[5]. The zeros written behind a
    // shorter text erase what a longer one left there.
    WriteMetierCharacters(*params, name, QStringLiteral("AB"));
    EXPECT_EQ((std::vector<std::int32_t>{params->Entries[2].Val, params->Entries[3].Val, params->Entries[4].Val,
                                         params->Entries[5].Val}),
              (std::vector<std::int32_t>{'A', 'B', 0, 0}));
    EXPECT_EQ(ReadMetierCharacters(*params, name), QStringLiteral("AB"));
    // 0x1E9 has the low byte 0xE9, which is read as the Latin-1 letter é. The upper bits play no
    // part.
    params->Entries[3].Val = 0x100 + 0xE9;
    EXPECT_EQ(ReadMetierCharacters(*params, name), QStringLiteral("A\u00E9"));
}

// The description gives parameter outputs past the 20th, counts that run past the end, a bit field
// outside the word and texts that fill their fields. Reading must limit them, and writing what is
// listed must stay on the entries.
TEST(MetierParamFields, AHostileDescriptionWritesNothingOutsideTheRecord)
{
    MetierInfosBuilder builder;
    builder.Counts(3, 2, 1)
        .Choice(0, "PA1_PS21", 0, 21, {{1, "Un"}})
        .Choice(1, "PA2_PS255", 0, 255, {{1, "Un"}})
        .Choice(2, "PA3_PS20", 0, 20, {{1, "Un"}})
        .Characters(0, "PA4_TEXTE", 0, 18, 200)
        .Characters(1, "PA5_LONG", 255, 0, 255)
        .Value(0, "PA6_VALEUR", 255, 0)
        .ValueBits(0, 200, 200);
    // Names and texts that fill their fields without an ending zero.
    std::memset(&builder.bytes[kValueArea], 'N', 32);
    // Name, unit and title are filled to their last byte, so reading must stop at the field's
    // size, 32, 16 and 64 characters, and not search for a zero beyond it.
    std::memset(&builder.bytes[kValueArea + 48], 'U', 16);
    std::memset(&builder.bytes[kValueArea + 64], 'T', 64);
    const FctMetierInfos infos(builder.bytes.data());
    const std::vector<MetierRow> rows = MetierRows(infos);
    std::vector<QString> texts = RowTexts(rows);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), QStringLiteral("PS21")), 0) << "a PS beyond 20 is not listed";
    EXPECT_EQ(std::count(texts.begin(), texts.end(), QStringLiteral("PS255")), 0);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), QStringLiteral("PS20")), 1);
    EXPECT_EQ(infos.values[0].name, QString(32, u'N'));
    EXPECT_EQ(infos.values[0].unit, QString(16, u'U'));
    EXPECT_EQ(infos.values[0].title, QString(64, u'T'));
    // 200 characters were asked for from parameter output 18. With 20 as the last one, 20 - 18 + 1
    // = 3 remain.
    EXPECT_EQ(infos.characters[0].count, 3) << "PS 18 to 20 only";

    // Every listed entry written with everything it covers: only entries it
    // addresses change, within the record.
    auto params = Record(kSentinel);
    // Both writers run on every row whatever its kind, with a text of 300 letters, longer than the
    // counts in the description, so that the entry's own limits have to stop the writing.
    for (const MetierRow& row : rows) {
        const FctMetierEntry* entry = FindMetierEntry(infos, row);
        ASSERT_NE(entry, nullptr);
        WriteMetierField(*params, *entry, 1);
        WriteMetierCharacters(*params, *entry, QString(300, u'x'));
    }
    // Filled in rising order, so front() and back() are the lowest and the highest entry changed.
    std::vector<int> changed;
    for (int i = 0; i < kParamBlockEntries; ++i)
        if (params->Entries[i].Val != kSentinel)
            changed.push_back(i);
    ASSERT_FALSE(changed.empty());
    EXPECT_EQ(changed.front(), 254) << "parameter 255";
    EXPECT_EQ(changed.back(), kParamBlockPsBase + 19) << "the last parameter output";
    // These fields lie outside the entries and were zeroed by Record, so another value would mean
    // a write past the entries.
    EXPECT_EQ(params->InputConnected[0], 0);
    EXPECT_EQ(params->Directive, 0);
}

// --- The page ----------------------------------------------------------------

namespace {

// Drives the page without showing it on screen: MakePage loads it, Select changes the row as a
// user would, and Stored tells what it would give back. Changing the row also takes over the value
// being edited.
class MetierPageTest : public FctTest {
protected:
    void SetUp() override
    {
        // Qt cannot make a widget before the application object exists, so this comes before the
        // rest of the set-up.
        PageTestApp();
        FctTest::SetUp();
        ActivateDocument(kFctModeEdition);
    }

    // A description of every kind: a choice of three options on parameter 1,
    // one of five on bits 5-8 of parameter 2, a value 0..100 "s" on
    // parameter 3, four characters from parameter 4, a read-only value on
    // parameter output 1.
    static std::vector<std::uint8_t> Description()
    {
        // The list gets five rows: two choices, one text and two values. Value 1 sits on parameter
        // output 1 and gets access 2, which makes it read-only.
        MetierInfosBuilder builder;
        builder.Counts(2, 1, 2)
            .Choice(0, "PA1_MODE", 1, 0, {{0, "Arret"}, {1, "Marche"}, {2, "Auto"}})
            .Choice(1, "PA2_NIVEAU", 2, 0, {{1, "N1"}, {2, "N2"}, {3, "N3"}, {4, "N4"}, {9, "N9"}})
            .ChoiceBits(1, 5, 4)
            .Value(0, "PA3_DUREE", 3, 0)
            .ValueRange(0, 0, 100, "s")
            .Characters(0, "PA4_NOM", 4, 0, 4)
            .Value(1, "PA5_MESURE", 0, 1)
            .ValueRange(1, -1000, 1000)
            .Access(kValueArea, kValueSize, 1, 2);
        // Copies the 14 letters without an ending zero, so the title reads correctly because zeros
        // follow it in the buffer.
        std::memcpy(&builder.bytes[kChoiceArea + 305], "Mode de marche", 14);
        return builder.bytes;
    }
    std::unique_ptr<Page> MakePage(const ParamBlock& params)
    {
        // The bytes are a temporary that ends with this statement, so the page must take what it
        // needs from them in its constructor.
        auto page = std::make_unique<Page>(Description().data());
        page->LoadParams(params);
        page->EnsureInitialised();
        return page;
    }
    // The page may refuse to leave the old row and put it back, so a test that expects a refusal
    // looks at the current item afterwards. A failed ASSERT here leaves this helper, not the
    // calling test.
    static void Select(Page& page, const QString& text)
    {
        auto* list = page.Item<QListWidget>(Page::kParamList);
        const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << text.toStdString();
        list->setCurrentItem(found.front());
    }
    static std::vector<QString> ShownRadios(const Page& page)
    {
        std::vector<QString> texts;
        // Asks isHidden and not isVisible: the page is not on screen in these tests, so isVisible
        // would be false even for the radios it offers.
        for (const int id : Page::kRadios)
            if (!page.Item<QRadioButton>(id)->isHidden())
                texts.push_back(page.Item<QRadioButton>(id)->text());
        return texts;
    }
    // Starts from sentinels, so an entry the page did not give back can be told from one it stored
    // as 0.
    std::unique_ptr<ParamBlock> Stored(Page& page)
    {
        auto out = Record(kSentinel);
        page.StoreParams(*out);
        return out;
    }

    // Declared before the scope that refers to it, so that it is still alive when the scope ends.
    k52::platform::ScriptedMessageHost messages;
    k52::platform::MessageHostScope messageScope{messages};
};

}  // namespace

TEST_F(MetierPageTest, ThreeOptionsShowRadiosFiveADropDownList)
{
    auto params = Record();
    params->Entries[0].Val = 2;
    // 0x3F holds 3 in bits 5 to 8 and ones in the four bits below, which must survive the change
    // made to the field.
    params->Entries[1].Val = 0x3F;  // 3 in bits 5-8
    auto page = MakePage(*params);
    auto* list = page->Item<QListWidget>(Page::kParamList);
    ASSERT_EQ(list->count(), 5);
    EXPECT_EQ(page->Item<QLabel>(Page::kPrompt)->text(), QStringLiteral("Sélectionner un paramètre :"));
    EXPECT_TRUE(ShownRadios(*page).empty()) << "no editor before a choice";
    EXPECT_TRUE(page->Item<QComboBox>(Page::kChoiceList)->isHidden());

    Select(*page, QStringLiteral("MODE"));
    EXPECT_EQ(ShownRadios(*page), (std::vector<QString>{"Arret", "Marche", "Auto"}));
    EXPECT_TRUE(page->Item<QComboBox>(Page::kChoiceList)->isHidden());
    EXPECT_TRUE(page->Item<QRadioButton>(Page::kRadios[2])->isChecked()) << "the option of the value 2";
    EXPECT_EQ(page->Item<QGroupBox>(Page::kGroup)->title(), QStringLiteral("Mode de marche"));

    // The five options are more than the radios are used for here, so the radios must disappear
    // and the drop-down list take over.
    Select(*page, QStringLiteral("NIVEAU"));
    EXPECT_TRUE(ShownRadios(*page).empty());
    auto* combo = page->Item<QComboBox>(Page::kChoiceList);
    ASSERT_FALSE(combo->isHidden());
    ASSERT_EQ(combo->count(), 5);
    EXPECT_EQ(combo->currentText(), QStringLiteral("N3"));
    // Index 4 stands for the value 9, not 5: the option's value is stored, not its place in the
    // list.
    combo->setCurrentIndex(4);  // N9
    // Leaving the row takes the new choice over: 0x3F becomes 0x9F, with the low four bits kept.
    Select(*page, QStringLiteral("MODE"));
    EXPECT_EQ(Stored(*page)->Entries[1].Val, 0x9F) << "bits 5-8 only";
    EXPECT_EQ(page->GetKind(), MetierEntryKind::Choice);
}

TEST_F(MetierPageTest, AnOutOfRangeValueKeepsThePreviousRowAndStoresNothing)
{
    auto params = Record();
    params->Entries[2].Val = 30;
    auto page = MakePage(*params);
    Select(*page, QStringLiteral("DUREE"));
    auto* edit = page->Item<QLineEdit>(Page::kValueEdit);
    EXPECT_EQ(edit->text(), QStringLiteral("30"));
    EXPECT_EQ(page->Item<QLabel>(Page::kUnit)->text(), QStringLiteral("s"));
    EXPECT_FALSE(page->Item<QLabel>(Page::kUnit)->isHidden());

    // The range ends at 100. The text is checked when the row is left, not while it is typed.
    edit->setText(QStringLiteral("500"));
    Select(*page, QStringLiteral("MODE"));
    ASSERT_EQ(messages.shown().size(), 1u) << "the range message";
    EXPECT_EQ(page->Item<QListWidget>(Page::kParamList)->currentItem()->text(), QStringLiteral("DUREE"));
    EXPECT_EQ(page->GetKind(), MetierEntryKind::Value);
    // The refused 500 stays in the editor while the page's own record keeps 30.
    EXPECT_EQ(Stored(*page)->Entries[2].Val, 30);
    // Lets whatever the refused change queued run first, so that the next check counts as a new
    // action and asks again.
    QCoreApplication::processEvents();  // OK comes as a later action
    EXPECT_EQ(page->CheckParams(), 0) << "OK is refused as well";
    EXPECT_EQ(messages.shown().size(), 2u);

    // With a value in range the same move succeeds, and the message count stays at 2.
    edit->setText(QStringLiteral("45"));
    Select(*page, QStringLiteral("MODE"));
    EXPECT_TRUE(page->Item<QLabel>(Page::kUnit)->isHidden()) << "a choice hides the unit";
    EXPECT_EQ(Stored(*page)->Entries[2].Val, 45);
    EXPECT_EQ(messages.shown().size(), 2u);
}

TEST_F(MetierPageTest, CharactersAndParameterOutputs)
{
    auto params = Record();
    params->Entries[kParamBlockPsBase].Val = 0xFF9C;  // -100 on 16 bits
    auto page = MakePage(*params);
    Select(*page, QStringLiteral("NOM"));
    auto* text = page->Item<QLineEdit>(Page::kTextEdit);
    // The editor takes its limit from the entry's count, so no more can be typed than the four
    // parameters hold.
    EXPECT_EQ(text->maxLength(), 4);
    text->setText(QStringLiteral("AB"));
    // Leaving NOM writes its text, one character to a parameter, from parameter 4, which is
    // Entries[3].
    Select(*page, QStringLiteral("MESURE"));
    auto stored = Stored(*page);
    EXPECT_EQ((std::vector<std::int32_t>{stored->Entries[3].Val, stored->Entries[4].Val, stored->Entries[5].Val,
                                         stored->Entries[6].Val}),
              (std::vector<std::int32_t>{'A', 'B', 0, 0}));
    EXPECT_EQ(page->Item<QLineEdit>(Page::kValueEdit)->text(), QStringLiteral("-100")) << "a PS reads signed";
    // Coming back shows the text from the page's own record, since the block has not been
    // involved.
    Select(*page, QStringLiteral("NOM"));
    EXPECT_EQ(text->text(), QStringLiteral("AB"));
}

TEST_F(MetierPageTest, ReadOnlyParametersAreEditableOnlyInFamilyThree)
{
    for (const int mode : {kFctModeEdition, kFctModeSimulation}) {
        // The mode is set before the page is made, so the page is built and its row selected under
        // the mode being tested.
        ActivateDocument(mode);
        // The record is a temporary that ends with this line, so the page has to work on its own
        // copy from here on.
        auto page = MakePage(*Record());
        Select(*page, QStringLiteral("MESURE"));
        EXPECT_EQ(page->Item<QLineEdit>(Page::kValueEdit)->isEnabled(), mode == kFctModeEdition) << mode;
        // The read-only state closes the value's editor and leaves the group around it enabled.
        EXPECT_TRUE(page->Item<QGroupBox>(Page::kGroup)->isEnabled());
        Select(*page, QStringLiteral("DUREE"));
        EXPECT_TRUE(page->Item<QLineEdit>(Page::kValueEdit)->isEnabled()) << "access other than 2";
    }
}

TEST_F(MetierPageTest, APageNeverShownStoresWhatItLoaded)
{
    auto params = Record();
    params->Entries[1].Val = 77;
    // Neither initialised nor loaded. Storing at this point must not touch the record, or a page
    // nobody opened would overwrite the block's parameters.
    Page page(Description().data());
    auto untouched = Record(kSentinel);
    page.StoreParams(*untouched);
    EXPECT_EQ(untouched->Entries[0].Val, kSentinel) << "never loaded: nothing to give back";
    page.LoadParams(*params);
    EXPECT_EQ(page.CheckParams(), 1);
    // Once loaded, the page gives back the whole record, including entry 9, which no description
    // row covers: it comes out as the loaded 0 and not as the sentinel.
    EXPECT_EQ(Stored(page)->Entries[1].Val, 77);
    EXPECT_EQ(Stored(page)->Entries[9].Val, 0);
}

// --- In the block's dialog -------------------------------------------------------

namespace {

constexpr std::uint16_t kPluginType = 0x9002;

// Adds what a plug-in block needs to open its real dialog: a model with eight parameters, a fake
// library that hands out the same description, and the program's block host.
class MetierDialogTest : public MetierPageTest {
protected:
    void SetUp() override
    {
        MetierPageTest::SetUp();
        TestModel model("POMPE_DOSEUSE", kPluginType);
        model.Input("I1L_COMMANDE").Output("O1R_SORTIE").Ps("O2R_MESURE");
        // The model is given pointers into these strings. A deque does not move its elements when
        // it grows at the end, so the pointers stay valid while names are added, which a vector
        // would not guarantee.
        for (int i = 1; i <= 8; ++i)
            model.Param(names.emplace_back("P" + std::to_string(i) + "_X").c_str(), kKindWord, 0);
        models.Provide(kPluginType, model);
        library.infos = Description();
        // The host is set globally while the object belongs to this fixture, so TearDown has to
        // unset it before the fixture is destroyed.
        SetFctHost(&blockHost);
    }
    void TearDown() override
    {
        SetFctHost(nullptr);
        MetierPageTest::TearDown();
    }

    // The program's block host: the real dialog and the real plug-in page.
    CQtFctHost blockHost{MakeBlockParamDialog, MakeMetierPage};
    FakeDllMetier library{kPluginType};
    std::deque<std::string> names;
};

// Gives null when the page at that index is of another type. A dialog of another type throws
// std::bad_cast, because the outer cast is to a reference.
Page* MetierPageOf(QDialog& dialog, int index)
{
    return dynamic_cast<Page*>(dynamic_cast<CIhmDlgParam&>(dialog).Sheet().GetPage(index));
}

}  // namespace

TEST_F(MetierDialogTest, ThePluginBlocksDialogShowsThePageAndOkStoresIntoTheBlock)
{
    std::unique_ptr<CFctMetier> block(CreateMetierFonction(kPluginType, &library));
    // The order matters for a plug-in block: the model is loaded, the instance is made from it,
    // and then the block joins the list.
    ASSERT_EQ(block->LoadModel(), 1);
    ASSERT_TRUE(block->TryCreateInstance());
    block->SetGestFonction(&blockList);
    ASSERT_EQ(block->GetFamily(), kFamilyPlugin);
    bool shown = false;
    // The hook runs in place of the modal loop, and its return value becomes the dialog's result.
    // The page is examined inside it, while the dialog exists.
    k52::ui::ModalHookScope hook([&](QDialog& dialog) {
        auto& host = dynamic_cast<CIhmDlgParam&>(dialog);
        Page* page = MetierPageOf(dialog, 1);
        shown = page && host.Sheet().GetActiveIndex() == 1;
        if (page) {
            Select(*page, QStringLiteral("DUREE"));
            page->Item<QLineEdit>(Page::kValueEdit)->setText(QStringLiteral("42"));
        }
        // The 42 is still in the editor because no other row was chosen, so OK itself has to take
        // it over before the block is written. Parameter 3 is read back at index 2.
        host.OnCommand(k52::ui::kIdOk);
        return dialog.result();
    });
    block->ShowParamDialog(0);
    EXPECT_TRUE(shown) << "the plug-in page behind the common page";
    EXPECT_EQ(block->GetParamValue(2), 42);
}

namespace {

// A page a library makes itself, with the hooks the workshop calls by name.
class LibraryPageWidget : public QWidget {
    Q_OBJECT
public:
    // The answer of OnKillActive, which a test sets to false to refuse leaving the page.
    bool valid = true;
    // The hooks in the order they were called, so a test can count them.
    QStringList calls;
public slots:
    // These are slots so that Qt can find them by name at run time. Renaming one still compiles,
    // but the call no longer reaches it.
    bool OnSetActive()
    {
        calls << QStringLiteral("active");
        return true;
    }
    bool OnKillActive()
    {
        calls << QStringLiteral("check");
        return valid;
    }
    void OnOK() { calls << QStringLiteral("ok"); }
    void OnCancel() { calls << QStringLiteral("cancel"); }
};

class LibraryPageDialogTest : public MetierDialogTest {
protected:
    // A plug-in block of the library, which makes its own page: `widget`.
    std::unique_ptr<CFctMetier> BlockWithLibraryPage(LibraryPageWidget& widget)
    {
        // The library holds a plain pointer to a widget owned by the test, so the test declares
        // the widget before the block. Both library fields are set before the block is created.
        library.pageWidget = &widget;
        library.descriptor.words[1] = 1;
        std::unique_ptr<CFctMetier> block(CreateMetierFonction(kPluginType, &library));
        // Reports failure by null because the ASSERT macros cannot be used in a function that
        // returns a value. The tests check the result themselves.
        if (block->LoadModel() != 1 || !block->TryCreateInstance())
            return nullptr;
        block->SetGestFonction(&blockList);
        return block;
    }
};

}  // namespace

// A library that makes its own page: the page shows behind the common page,
// its check can keep the dialog open, OK reaches it, and once the dialog has
// gone the library has its page back, hidden and without parent.
TEST_F(LibraryPageDialogTest, ALibrarysOwnPageShowsBehindTheCommonPageAndGoesBackToItsLibrary)
{
    // The widget lives on the stack. If it were still a child of the dialog at the end, Qt would
    // delete it along with the dialog, so getting it back without a parent matters for more than
    // tidiness.
    LibraryPageWidget widget;
    std::unique_ptr<CFctMetier> block = BlockWithLibraryPage(widget);
    ASSERT_NE(block, nullptr);
    bool shownInside = false;
    bool keptOpen = false;
    k52::ui::ModalHookScope hook([&](QDialog& dialog) {
        auto& host = dynamic_cast<CIhmDlgParam&>(dialog);
        // isVisible is true only when the parents are shown as well, so the dialog has to be on
        // screen for the checks that follow.
        dialog.show();
        host.Sheet().SetActivePage(1);
        shownInside = widget.isVisible() && dialog.isAncestorOf(&widget);
        // The first OK is refused by the page, and the second is sent after the page accepts. That
        // makes two checks but a single ok.
        widget.valid = false;
        host.OnCommand(k52::ui::kIdOk);
        keptOpen = dialog.isVisible();
        widget.valid = true;
        host.OnCommand(k52::ui::kIdOk);
        return dialog.result();
    });
    block->ShowParamDialog(0);
    EXPECT_TRUE(shownInside) << "the library's page is not on the dialog";
    EXPECT_TRUE(keptOpen) << "a refused check closed the dialog";
    EXPECT_TRUE(widget.calls.contains(QStringLiteral("active")));
    EXPECT_EQ(widget.calls.count(QStringLiteral("check")), 2);
    EXPECT_EQ(widget.calls.count(QStringLiteral("ok")), 1);
    EXPECT_FALSE(widget.calls.contains(QStringLiteral("cancel"))) << "an accepted page was also cancelled";
    EXPECT_EQ(widget.parentWidget(), nullptr);
    EXPECT_FALSE(widget.isVisible());
}

// A dialog that goes without OK or Cancel (its owner ends it) still tells the
// library, which had made its page active, to drop what it was editing.
TEST_F(LibraryPageDialogTest, ALibrarysPageEndedWithoutOkOrCancelIsCancelled)
{
    LibraryPageWidget widget;
    std::unique_ptr<CFctMetier> block = BlockWithLibraryPage(widget);
    ASSERT_NE(block, nullptr);
    // Returns the Cancel result without pressing a button, so the dialog goes without either
    // command having reached the page.
    k52::ui::ModalHookScope hook([&](QDialog&) { return int(k52::ui::kIdCancel); });
    block->ShowParamDialog(0);
    // The test did not select the page itself, so the dialog made it active on opening. That is
    // why the cancel is owed to it.
    EXPECT_TRUE(widget.calls.contains(QStringLiteral("active")));
    EXPECT_EQ(widget.calls.count(QStringLiteral("cancel")), 1);
    EXPECT_EQ(widget.parentWidget(), nullptr);
}

TEST_F(MetierDialogTest, CancelGivesThePluginPageTheCommandWithoutTheFlag)
{
    std::unique_ptr<CFctMetier> block(CreateMetierFonction(kPluginType, &library));
    ASSERT_EQ(block->LoadModel(), 1);
    ASSERT_TRUE(block->TryCreateInstance());
    block->SetGestFonction(&blockList);
    // Points into the dialog, so after ShowParamDialog it is only compared with null and not
    // followed.
    Page* seen = nullptr;
    // Starts at the opposite of the expected value, as rowAfterPress does, so the checks fail if
    // the hook stops before reading them.
    bool cancelledFlag = true;
    int rowAfterPress = 0;
    k52::ui::ModalHookScope hook([&](QDialog& dialog) {
        dialog.show();
        auto& host = dynamic_cast<CIhmDlgParam&>(dialog);
        seen = MetierPageOf(dialog, 1);
        if (!seen)
            return dialog.result();
        Select(*seen, QStringLiteral("DUREE"));
        auto* edit = seen->Item<QLineEdit>(Page::kValueEdit);
        edit->setFocus();
        // Out of range and not yet checked: losing the focus would normally bring up the range
        // message.
        edit->setText(QStringLiteral("500"));
        QWidget* cancel = host.GetDlgItem(k52::ui::kIdCancel);
        // Press and release are sent apart because the page must let its parameter go on the
        // press, before the focus moves and the edit is checked.
        QTest::mousePress(cancel, Qt::LeftButton);
        cancelledFlag = seen->IsCancelled();
        rowAfterPress = seen->GetSelectedRow();
        // Focus leaving the edit now checks nothing.
        host.Item<QPushButton>(k52::ui::kIdOk)->setFocus();
        QTest::mouseRelease(cancel, Qt::LeftButton);
        return dialog.result();
    });
    block->ShowParamDialog(0);
    ASSERT_NE(seen, nullptr);
    EXPECT_FALSE(cancelledFlag) << "a plug-in page gets the command, not the flag";
    EXPECT_EQ(rowAfterPress, -1) << "the command lets the edited parameter go";
    EXPECT_TRUE(messages.shown().empty()) << "no range message";
    // Neither the 500 nor a corrected value may reach the block, so parameter 3 keeps its initial
    // 0.
    EXPECT_EQ(block->GetParamValue(2), 0);
}

// The extension block opens its pages without the common one, so the plug-in page is at index 0
// and not 1.
TEST_F(MetierDialogTest, AnExtensionBlockRunsThePageAloneUnderParametres)
{
    std::unique_ptr<CFctMetierExt> block(CreateMetierBlock(kPluginType, &library));
    ASSERT_TRUE(block->TryCreateInstance());
    block->SetGestFonction(&blockList);
    QString firstTab;
    int help = -1;
    int pages = 0;
    k52::ui::ModalHookScope hook([&](QDialog& dialog) {
        auto& host = dynamic_cast<CIhmDlgParam&>(dialog);
        pages = host.Sheet().GetPageCount();
        firstTab = host.Sheet().Tabs()->tabText(0);
        help = host.GetHelpId();
        if (Page* page = MetierPageOf(dialog, 0)) {
            Select(*page, QStringLiteral("NOM"));
            page->Item<QLineEdit>(Page::kTextEdit)->setText(QStringLiteral("P7"));
        }
        host.OnCommand(k52::ui::kIdOk);
        return dialog.result();
    });
    // Returns 1 after OK. The text was still in its editor at that moment, so the command has to
    // take it over first.
    EXPECT_EQ(block->ShowParamPages(), 1);
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(firstTab, QStringLiteral("Paramètres"));
    EXPECT_EQ(help, 0);
    // NOM starts at parameter 4, index 3. P and 7 take two entries, and the third shows the
    // padding with zero.
    EXPECT_EQ((std::vector<int>{block->GetParamValue(3), block->GetParamValue(4), block->GetParamValue(5)}),
              (std::vector<int>{'P', '7', 0}));
}

TEST_F(MetierDialogTest, TheHostMakesThePageOnlyWithItsMaker)
{
    const std::vector<std::uint8_t> infos = Description();
    // The host creates a page only when it has both a description and the page maker given to its
    // constructor. The last case is built with the dialog maker alone and must give null, not
    // fail.
    EXPECT_NE(dynamic_cast<Page*>(blockHost.CreateMetierPage(infos.data()).get()), nullptr);
    EXPECT_EQ(blockHost.CreateMetierPage(nullptr), nullptr);
    EXPECT_EQ(CQtFctHost(MakeBlockParamDialog).CreateMetierPage(infos.data()), nullptr);
}

#include "MetierPageTest.moc"
