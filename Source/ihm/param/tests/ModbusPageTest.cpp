// The Modbus client pages on their blocks: the register column, the range
// "?", ranges of other blocks, the period, the server label, the picture,
// the read-only page, and the COM 3 exchange in the document's Modbus tables.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "PageTestSupport.h"
#include "app/BaseRessources.h"
#include "base/ProgCarteFille.h"
#include "dialogs/IhmDlgEthernetDiscovery.h"
#include "fct/FctGestFonction.h"
#include "fct/blocks/FctFbdReseauModbus.h"
#include "param/IhmParamFbdModbusClient.h"
#include "platform/ui/IpAddressEdit.h"
#include "platform/ui/ModalRun.h"

using Page = CIhmParamFbdModbusClient;

namespace {

// Block type numbers: the bit-in types take the input model and the word-out types the output
// model. The numbers from kSerialAutres on are control ids of destination radio buttons, which
// exist on the serial or on the Ethernet variant of the page.
constexpr std::uint16_t kSerialBitIn = 139;
constexpr std::uint16_t kSerialWordOut = 142;
constexpr std::uint16_t kEthernetBitIn = 135;
constexpr std::uint16_t kEthernetWordOut = 138;
constexpr int kSerialAutres = 2377;
constexpr int kSerialVexa = 2376;
constexpr int kEthernetLabel = 2300;
constexpr int kEthernetIp = 2154;

// Parameter order matters as well as the names: MakeModbus writes the range code at index 0, so
// P1_ADRESSE must stay first. It starts at kModbusNoRange, and a block given no code has no range.
TestModel ModbusInputModel()
{
    TestModel model("MB_IN");
    // arg() replaces both %1 marks at once, so i = 3 gives "O3R_BIT3".
    for (int i = 1; i <= 8; ++i)
        model.Output(QStringLiteral("O%1R_BIT%1").arg(i).toLatin1().constData(), kKindBit);
    model.Param("P1_ADRESSE", kKindWord, kModbusNoRange).Param("P2_RECUP_COUPURE_SECT", kKindWord, 1);
    for (int i = 3; i <= 11; ++i)
        model.Param(QStringLiteral("P%1").arg(i).toLatin1().constData());
    for (const char* name : {"P12_ESCLV_DEST", "P13_START_ADDRESS", "P14_QUANTITY", "P15_MODBUS_FCT_CODE",
                             "P16_TYPE_DESTINATAIRE"})
        model.Param(name);
    return model;
}

// The request's parameters sit nine places earlier than in the input model (P3 to P7 instead of
// P12 to P16), as a word output has no initial values. Tests therefore look them up by name. P2 is
// the period, where 0 means triggered.
TestModel ModbusOutputModel()
{
    TestModel model("MB_OUT");
    for (int i = 1; i <= 8; ++i)
        model.Input(QStringLiteral("I%1L_ENTIER%1").arg(i).toLatin1().constData(), kKindWord);
    model.Param("P1_ADRESSE", kKindWord, kModbusNoRange).Param("P2");
    for (const char* name : {"P3_ESCLV_DEST", "P4_START_ADDRESS", "P5_QUANTITY", "P6_MODBUS_FCT_CODE",
                             "P7_TYPE_DESTINATAIRE"})
        model.Param(name);
    return model;
}

// Each test builds a block, hands RunDialog a lambda that plays the user on the open page, and
// then checks the block or the document. The lambda returns the button to press, or 0 when it has
// already closed the dialog itself.
class ModbusPageTest : public DialogPageTest {
protected:
    // Any type other than the two inputs gets the output model, so a new input type has to be
    // added to this test. The code is a range number: inputs use codes from 16 up here, outputs
    // from 32 up.
    std::unique_ptr<CFctBase> MakeModbus(std::uint16_t type, int code)
    {
        const bool input = type == kSerialBitIn || type == kEthernetBitIn;
        auto block = MakeBlock(type, input ? ModbusInputModel() : ModbusOutputModel());
        block->SetParamValue(0, code);
        return block;
    }
    static int Param(const CFctBase& block, const char* name)
    {
        return block.GetParamValue(block.FindParam(name));
    }
    // Reads the register column from top to bottom. The list always has eight entries, and a line
    // outside the requested quantity gives an empty string.
    static QStringList Cells(const Page& page)
    {
        QStringList cells;
        for (int line = 0; line < 8; ++line)
            cells << page.Item<QLineEdit>(Page::RegisterCell(line))->text();
        return cells;
    }
    // Picks a range by its visible text. Qt emits activated() only for a user's choice, not for
    // setCurrentIndex(), so the signal is emitted by hand to make the page react.
    static void Choose(Page& page, const QString& text)
    {
        auto* list = page.Item<QComboBox>(Page::kRangeList);
        const int target = list->findText(text);
        // A failed ASSERT leaves only this helper, not the calling test, which then goes on with
        // the old range.
        ASSERT_GE(target, 0) << text.toStdString();
        list->setCurrentIndex(target);
        emit list->activated(target);
    }
    // Replaces the whole text, as insert() overwrites the selection and still passes through the
    // validator and the maximum length. Qt emits editingFinished() on Return or loss of focus, not
    // on insert(), hence the explicit emit.
    static void Type(QLineEdit& edit, const QString& text)
    {
        edit.selectAll();
        edit.insert(text);
        emit edit.editingFinished();
    }
    CProgCarteFille& Carte() { return netDoc.carte; }
};

}  // namespace

TEST_F(ModbusPageTest, TheRegisterColumnFollowsTheDestination)
{
    auto block = MakeModbus(kSerialBitIn, 16);
    block->SetParamValue(block->FindParam("P13_START_ADDRESS"), 0x20);
    // 1 is the value stored for the kSerialAutres choice, so the page opens with the typed start
    // address in use.
    block->SetParamValue(block->FindParam("P16_TYPE_DESTINATAIRE"), 1);
    RunDialog<Page>(*block, [&](CIhmDlgParam&, Page& page) {
        EXPECT_EQ(page.Item<QLineEdit>(Page::kStartEdit)->text(), "0020");
        Type(*page.Item<QLineEdit>(Page::kStartEdit), "10");
        // Start and quantity are read as hexadecimal start plus line: 0x10 with quantity 3 fills
        // 0010, 0011 and 0012 and leaves the other five lines empty.
        Type(*page.Item<QLineEdit>(Page::kQuantityEdit), "3");
        EXPECT_EQ(Cells(page), (QStringList{"0010", "0011", "0012", "", "", "", "", ""}));

        // This destination works on fixed groups of eight registers, so the quantity goes from 3
        // to 8 and is locked, and the column shows register names instead of addresses.
        page.Item<QRadioButton>(kSerialVexa)->click();
        EXPECT_EQ(page.Item<QLineEdit>(Page::kQuantityEdit)->text(), "8");
        EXPECT_FALSE(page.Item<QLineEdit>(Page::kQuantityEdit)->isEnabled());
        QStringList registers;
        for (int i = 1; i <= 8; ++i)
            registers << QStringLiteral("XBOUT 50-1 %1").arg(i);
        EXPECT_EQ(Cells(page), registers);

        page.Item<QRadioButton>(kSerialAutres)->click();
        // The edit lets only hexadecimal digits through: an empty start does not read.
        page.Item<QLineEdit>(Page::kStartEdit)->clear();
        // clear() does not emit editingFinished(), so the page is asked directly to read the empty
        // start again. With no readable start, all eight lines go blank.
        page.RefreshDestination();
        EXPECT_EQ(Cells(page), QStringList(8, QString()));
        return k52::ui::kIdOk;
    });
    // The 10 typed earlier was never stored, because parameters are written on OK and the field is
    // empty by then. The block therefore keeps 0x20, not 0x10.
    EXPECT_EQ(Param(*block, "P13_START_ADDRESS"), 0x20) << "a start that is not hexadecimal keeps the last one";
    EXPECT_EQ(Param(*block, "P16_TYPE_DESTINATAIRE"), 1);
    EXPECT_EQ(Param(*block, "P15_MODBUS_FCT_CODE"), 1) << "the bit inputs' function code";
}

TEST_F(ModbusPageTest, NoRangeEmptiesTheLinesAndAnInputStoresNoRequest)
{
    auto block = MakeModbus(kSerialBitIn, 17);
    // Setting Nb_e on the outputs comes before the dialog opens. The first label edit is then
    // enabled under a real range, which shows that the later disabling comes from choosing "?".
    for (int i = 0; i < 8; ++i)
        block->GetOutputRecord(i)->Nb_e = 1;
    const char* kept[] = {"P3", "P10", "P12_ESCLV_DEST", "P14_QUANTITY", "P16_TYPE_DESTINATAIRE"};
    // 77 serves as a marker: if OK wrote initial values or a request despite the missing range, at
    // least one of these would change.
    for (const char* name : kept)
        block->SetParamValue(block->FindParam(name), 77);
    RunDialog<Page>(*block, [&](CIhmDlgParam&, Page& page) {
        EXPECT_TRUE(page.Item<QLineEdit>(Page::kLabelEdit)->isEnabled());
        Choose(page, QStringLiteral("?"));
        for (int line = 0; line < 8; ++line) {
            EXPECT_TRUE(page.Item<QLineEdit>(Page::kLabelEdit + line)->text().isEmpty());
            EXPECT_FALSE(page.Item<QLineEdit>(Page::kLabelEdit + line)->isEnabled());
        }
        for (const int id : {kSerialVexa, kSerialAutres, Page::kRegisterList, Page::kSlaveList})
            EXPECT_FALSE(page.GetDlgItem(id)->isEnabled()) << id;
        EXPECT_EQ(page.Item<QLabel>(Page::kLineCaption + 1)->text(), QStringLiteral("MBINCOM0_i+1"));
        return k52::ui::kIdOk;
    });
    EXPECT_EQ(block->GetParamValue(0), kModbusNoRange);
    for (const char* name : kept)
        EXPECT_EQ(Param(*block, name), 77) << name;
}

TEST_F(ModbusPageTest, ARangeOfAnotherBlockIsNotOfferedButNoRangeAlwaysIs)
{
    CFctGestFonction program;
    program.SetDocument(&netDoc);
    // The page finds the ranges already taken through the document's block list, so the three
    // blocks must be in that list before the dialog opens.
    netDoc.blockList = &program;
    program.AddFonction(MakeModbus(kSerialWordOut, 33).release());
    // A block without a range takes nothing: several blocks may hold kModbusNoRange, and "?" must
    // still be offered to the edited one.
    program.AddFonction(MakeModbus(kSerialWordOut, kModbusNoRange).release());
    auto* edited = MakeModbus(kSerialWordOut, 32).release();
    program.AddFonction(edited);
    RunDialog<Page>(*edited, [&](CIhmDlgParam&, Page& page) {
        const QStringList texts = RangeTexts(page);
        // "?" plus fifteen ranges. The range of code 33 is left out, while the edited block's own
        // range, code 32, stays in the list and is selected.
        EXPECT_EQ(texts.size(), 16);
        EXPECT_EQ(texts.front(), QStringLiteral("?"));
        EXPECT_FALSE(texts.contains(QStringLiteral("245-252"))) << "code 33 belongs to the other block";
        EXPECT_EQ(page.Item<QComboBox>(Page::kRangeList)->currentText(), QStringLiteral("237-244"));
        return k52::ui::kIdCancel;
    });
    // The program is local to this test and dies before the fixture, so the document must stop
    // pointing to it here.
    netDoc.blockList = &list;
}

TEST_F(ModbusPageTest, PeriodWarningAndBounds)
{
    auto block = MakeModbus(kSerialWordOut, 32);
    block->SetParamValue(block->FindParam("P2"), 20);
    RunDialog<Page>(*block, [&](CIhmDlgParam&, Page& page) {
        auto* period = page.Item<QLineEdit>(Page::kPeriodEdit);
        EXPECT_TRUE(page.Item<QRadioButton>(Page::kPeriodicRadio)->isChecked());
        // isHidden() reads the control's own state. isVisible() would also be false whenever the
        // dialog itself is not on the screen, and so would prove nothing here.
        EXPECT_TRUE(page.GetDlgItem(Page::kWarning)->isHidden());
        struct Case {
            const char* typed;
            const char* shown;
            bool warning;
        };
        // Typed values are held between 1 and 32767: 0 becomes 1 and 40000 becomes 32767. The
        // warning shows for 5 and 1 but not for 20, so its limit lies above 5 and no higher than
        // 20.
        for (const Case c : {Case{"5", "5", true}, Case{"0", "1", true}, Case{"40000", "32767", false}}) {
            period->selectAll();
            QTest::keyClicks(period, c.typed);
            EXPECT_EQ(period->text(), c.shown) << c.typed;
            EXPECT_EQ(!page.GetDlgItem(Page::kWarning)->isHidden(), c.warning) << c.typed;
        }
        page.Item<QRadioButton>(Page::kTriggeredRadio)->click();
        EXPECT_FALSE(period->isEnabled());
        return k52::ui::kIdOk;
    });
    // Triggered mode has no flag of its own: it is stored as period 0, even though the disabled
    // field still held a period when OK was pressed.
    EXPECT_EQ(Param(*block, "P2"), 0) << "triggered";
}

TEST_F(ModbusPageTest, TheServerLabelKeepsLettersDigitsAndSpaces)
{
    // The hyphen and the accented letter are dropped and the space is kept, so only unaccented
    // letters count as letters.
    EXPECT_EQ(Page::FilterServerLabel(QStringLiteral("Pompe-2 é")), QStringLiteral("Pompe2 "));
    auto block = MakeModbus(kEthernetWordOut, 32);
    RunDialog<Page>(*block, [&](CIhmDlgParam&, Page& page) {
        auto* label = page.Item<QLineEdit>(Page::kServerLabelEdit);
        label->clear();
        QTest::keyClicks(label, QStringLiteral("ab"));
        QTest::keyClicks(label, QStringLiteral("-"));
        EXPECT_EQ(label->text(), QStringLiteral("ab"));
        EXPECT_EQ(label->cursorPosition(), 2);
        label->setCursorPosition(1);
        // The inserted character is filtered out between "a" and "b". Rewriting the text would
        // normally send the caret to the end, so the page has to put it back at 1.
        label->insert(QStringLiteral("é"));
        EXPECT_EQ(label->text(), QStringLiteral("ab"));
        EXPECT_EQ(label->cursorPosition(), 1) << "the caret stays after the last kept character";
        return k52::ui::kIdCancel;
    });
}

TEST_F(ModbusPageTest, OkGivesTheBlockThePictureOfItsRange)
{
    auto block = MakeModbus(kSerialBitIn, 16);
    RunDialog<Page>(*block, [&](CIhmDlgParam& host, Page& page) {
        Choose(page, QStringLiteral("229-2"));
        // OK is pressed inside the lambda because the picture choice has to be read from the
        // dialog after the command has run. Returning 0 then keeps RunDialog from pressing a
        // second button.
        host.OnCommand(k52::ui::kIdOk);
        EXPECT_EQ(host.GetPictureChoice(), 2) << "the common page's picture follows the range";
        return 0;
    });
    EXPECT_EQ(block->GetParamValue(0), 17);
}

TEST_F(ModbusPageTest, OutsideEditionTheListedControlsAreDisabled)
{
    // The mode is set before the dialogs are opened and applies to both variants, whose control
    // ids differ beyond the common list.
    netDoc.mode = kFctModeSimulation;
    for (const std::uint16_t type : {kSerialWordOut, kEthernetWordOut}) {
        auto block = MakeModbus(type, 32);
        const bool serial = type == kSerialWordOut;
        RunDialog<Page>(*block, [&](CIhmDlgParam&, Page& page) {
            std::vector<int> ids = {Page::kRangeList, Page::kPeriodEdit, Page::kPeriodSpin, Page::kRegisterList,
                                    Page::kQuantityEdit, Page::kLabelEdit, Page::UnitEdit(0), Page::kDecimalsList};
            if (serial)
                ids.insert(ids.end(), {Page::kTriggeredRadio, Page::kPeriodicRadio, kSerialVexa, kSerialAutres,
                                       Page::kSlaveList});
            else
                ids.insert(ids.end(), {kEthernetLabel, kEthernetIp, Page::kServerLabelEdit, Page::kLanButton,
                                       Page::kIpAddress});
            for (const int id : ids)
                EXPECT_FALSE(page.GetDlgItem(id)->isEnabled()) << type << " control " << id;
            if (!serial) {
                // The two variants differ here: the triggered radio is disabled on the serial
                // page, where it is in the list above, but stays enabled on the Ethernet page.
                EXPECT_TRUE(page.GetDlgItem(Page::kTriggeredRadio)->isEnabled()) << "request radios stay usable";
            }
            return k52::ui::kIdCancel;
        });
    }
    netDoc.mode = kFctModeEdition;
}

TEST_F(ModbusPageTest, InitialValuesFollowTheLinesOfTheRange)
{
    auto block = MakeModbus(kSerialBitIn, 18);  // "230-1": records 16..23
    // Lines alternate 0, 1, 0, 1 from P3 on, so P4, the second line, holds 1.
    for (int line = 0; line < 8; ++line)
        block->SetParamValue(block->FindParam(QStringLiteral("P%1").arg(line + 3).toLatin1()), line % 2);
    // The page is driven without a dialog here, so the test makes the calls itself, and in order:
    // range choices, then the block, then LoadParams, which needs both to find the records.
    auto page = std::unique_ptr<Page>(new CIhmParamFbdMBMW_COM0(kSerialBitIn, 0));
    RangeChoiceList rows;
    auto* network = dynamic_cast<CFctBaseReseau*>(block.get());
    dynamic_cast<CFctFbdReseauClientModbus<kSerialBitIn>*>(block.get())->FillRangeChoices(rows);
    page->SetRangeChoices(rows);
    page->SetFonction(block.get());
    ASSERT_NE(network, nullptr);
    auto params = ParamsOf(*block);
    page->LoadParams(*params);
    EXPECT_EQ(page->Record(17).defaultValue, 1);
    EXPECT_EQ(page->Record(1).defaultValue, 0) << "not the records from the code";
    // The copy is spoilt with 9 first, so that reading 1 afterwards proves StoreParams wrote it
    // back from record 17.
    SetParamValue("P4", 9, *params);
    page->StoreParams(*params);
    EXPECT_EQ(GetParamValue("P4", *params), 1) << "stored back from the same records";
}

// --- COM 3: the document's Modbus tables ---------------------------------------------

namespace {

// Answers the controller choice at once instead of opening the list, with a label that has
// characters to filter and is too long for the field.
class LanChoosingPage : public CIhmParamFbdMBMW {
public:
    using CIhmParamFbdMBMW::CIhmParamFbdMBMW;
    bool ChooseLanController(QString& label, std::uint32_t& address) override
    {
        label = QStringLiteral("K52-Pompe é 01 trop long pour un label");
        address = 0xC0A80105;
        return true;
    }
};

// Builds a request where only the entry and the server vary between calls. The cast keeps the
// address's 32 bits, though one from 0x80000000 up reads as a negative reference.
ModbusBlockParams Server(int entry, std::uint32_t address)
{
    ModbusBlockParams params;
    params.entry = entry;
    params.serverReference = static_cast<std::int32_t>(address);
    params.values[0] = 0x100;
    params.values[1] = 8;
    params.values[2] = 16;
    return params;
}

}  // namespace

TEST_F(ModbusPageTest, AnEthernetBlockRegistersItsServerAndRequest)
{
    // The document files requests under the block's range code, so the two blocks need different
    // codes, 33 and 34, to get separate records.
    auto block = MakeModbus(kEthernetWordOut, 33);
    auto second = MakeModbus(kEthernetWordOut, 34);
    RunDialog<Page>(*block, [&](CIhmDlgParam&, Page& page) {
        EXPECT_TRUE(page.Item<QRadioButton>(kEthernetLabel)->isChecked()) << "nothing registered yet";
        page.Item<QRadioButton>(kEthernetIp)->click();
        qobject_cast<k52::ui::IpAddressEdit*>(page.GetDlgItem(Page::kIpAddress))->SetAddress(0x0A000102);
        Type(*page.Item<QLineEdit>(Page::kStartEdit), "10");
        Type(*page.Item<QLineEdit>(Page::kQuantityEdit), "3");
        return k52::ui::kIdOk;
    });
    // An ASSERT, because the next lines dereference begin() and the table must not be empty.
    ASSERT_EQ(Carte().ModbusServers().size(), 1u);
    // The server's key is read from the table rather than assumed. The rest is the code 33, start
    // 0x10, quantity 3 and function code 16, which in Modbus writes several registers.
    const ModbusClientRecord expected{33, Carte().ModbusServers().begin()->first, 0x10, 3, 16};
    EXPECT_TRUE(CompareModbusBlock(Carte().FindModbusBlock(33), &expected));
    EXPECT_EQ(std::uint32_t{Carte().ModbusServers().begin()->second->Address}, 0x0A000102u);

    // Opening again loads the record; a second block on the same server shares it.
    RunDialog<Page>(*block, [&](CIhmDlgParam&, Page& page) {
        EXPECT_TRUE(page.Item<QRadioButton>(kEthernetIp)->isChecked());
        EXPECT_EQ(page.Item<QLineEdit>(Page::kStartEdit)->text(), "0010");
        EXPECT_EQ(page.Item<QLineEdit>(Page::kQuantityEdit)->text(), "3");
        return k52::ui::kIdCancel;
    });
    RunDialog<Page>(*second, [&](CIhmDlgParam&, Page& page) {
        page.Item<QRadioButton>(kEthernetIp)->click();
        qobject_cast<k52::ui::IpAddressEdit*>(page.GetDlgItem(Page::kIpAddress))->SetAddress(0x0A000102);
        return k52::ui::kIdOk;
    });
    // The same address typed in another block finds the existing server instead of adding one, so
    // both requests carry one server id.
    EXPECT_EQ(Carte().ModbusServers().size(), 1u);
    EXPECT_EQ(std::uint32_t{Carte().FindModbusBlock(34)->ServerId}, std::uint32_t{Carte().FindModbusBlock(33)->ServerId});
}

TEST_F(ModbusPageTest, ALabelServerIsPaddedAndFoundAgainByItsRegister)
{
    auto block = MakeModbus(kEthernetBitIn, 17);
    RunDialog<Page>(*block, [&](CIhmDlgParam&, Page& page) {
        Type(*page.Item<QLineEdit>(Page::kServerLabelEdit), "Pompe");
        auto* registers = page.Item<QComboBox>(Page::kRegisterList);
        registers->setCurrentIndex(1);
        emit registers->activated(1);
        return k52::ui::kIdOk;
    });
    const ModbusServerRecord& server = *Carte().ModbusServers().begin()->second;
    // The 24-byte label holds five letters, spaces up to 18 characters, then six zero bytes. A
    // lookup by label has to compare the padded form.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(server.Label), 24),
              QByteArray("Pompe             ") + QByteArray(6, '\0'));
    // A server known by its label keeps address 0, which is how it differs from one known by its
    // address.
    EXPECT_EQ(std::uint32_t{server.Address}, 0u);
    EXPECT_EQ(std::uint32_t{Carte().FindModbusBlock(17)->Address}, 1024u) << "XBOUT 50-2";
    RunDialog<Page>(*block, [&](CIhmDlgParam&, Page& page) {
        EXPECT_TRUE(page.Item<QRadioButton>(kEthernetLabel)->isChecked());
        // The list row is not stored: it is found again from the register, here 1024 for the
        // second row. The label's padding is also removed before display.
        EXPECT_EQ(page.RegisterIndex(), 1);
        EXPECT_EQ(page.Item<QLineEdit>(Page::kServerLabelEdit)->text(), QStringLiteral("Pompe"));
        return k52::ui::kIdCancel;
    });
}

TEST_F(ModbusPageTest, AFullServerTableRefusesANewServerAndLosesNothing)
{
    auto block = MakeModbus(kEthernetWordOut, 32);
    auto* network = dynamic_cast<CFctBaseReseau*>(block.get());
    ASSERT_EQ(network->RegisterModbusBlock(Server(32, 0x0A000001)), 1);
    // Entries 41 to 55 add fifteen servers with distinct addresses to the first one, which fills
    // the table to its limit of 16.
    for (int i = 1; i < 16; ++i)
        ASSERT_EQ(network->RegisterModbusBlock(Server(40 + i, 0x0A000001 + i)), 1);
    // A copy, not the pointer, since the pointed record would follow any change and the comparison
    // below would always succeed.
    const ModbusClientRecord before = *Carte().FindModbusBlock(32);
    // Two ways to leave after the refusal: with kIdCancel RunDialog presses Cancel, with 0 the
    // lambda does it itself. Neither may alter the stored request.
    for (const int last : {k52::ui::kIdCancel, 0}) {
        RunDialog<Page>(*block, [&](CIhmDlgParam& host, Page& page) {
            // The block's server is already known by its address, so no radio click is needed.
            // This address would be the seventeenth server.
            qobject_cast<k52::ui::IpAddressEdit*>(page.GetDlgItem(Page::kIpAddress))->SetAddress(0x0B000001);
            host.OnCommand(k52::ui::kIdOk);
            EXPECT_TRUE(host.isVisible() || host.result() == 0) << "the dialog stays open";
            EXPECT_EQ(Shown().back(), QStringLiteral("La limite maximale de 16 serveurs a été dépassée."));
            if (last)
                return last;
            host.OnCommand(k52::ui::kIdCancel);
            return 0;
        });
        EXPECT_EQ(Carte().ModbusServers().size(), 16u);
        EXPECT_TRUE(CompareModbusBlock(Carte().FindModbusBlock(32), &before));
    }
}

TEST_F(ModbusPageTest, APageNeverShownLeavesTheRequestAsStored)
{
    auto block = MakeModbus(kEthernetWordOut, 32);
    auto* network = dynamic_cast<CFctBaseReseau*>(block.get());
    ASSERT_EQ(network->RegisterModbusBlock(Server(32, 0x0A000001)), 1);
    const ModbusClientRecord before = *Carte().FindModbusBlock(32);
    CIhmParamFbdMBMW page(kEthernetWordOut, 1);
    RangeChoiceList rows;
    dynamic_cast<CFctFbdReseauClientModbus<kEthernetWordOut>*>(block.get())->FillRangeChoices(rows);
    page.SetRangeChoices(rows);
    page.SetFonction(block.get());
    page.LoadParams(*ParamsOf(*block));
    // Nothing calls EnsureInitialised() here, so there are no edited values to check. The check
    // must succeed without registering anything, or untouched pages would overwrite stored
    // requests.
    EXPECT_EQ(page.CheckParams(), 1);
    EXPECT_TRUE(CompareModbusBlock(Carte().FindModbusBlock(32), &before));
    EXPECT_EQ(Carte().ModbusServers().size(), 1u);
}

TEST_F(ModbusPageTest, TheLanListFillsLabelAndAddress)
{
    auto block = MakeModbus(kEthernetWordOut, 32);
    LanChoosingPage page(kEthernetWordOut, 1);
    RangeChoiceList rows;
    RangeChoiceList second;
    auto* modbus = dynamic_cast<CFctFbdReseauClientModbus<kEthernetWordOut>*>(block.get());
    modbus->FillRangeChoices(rows);
    modbus->FillSecondChoices(second);
    page.SetRangeChoices(rows);
    page.SetRegisterChoices(second);
    page.SetFonction(block.get());
    page.LoadParams(*ParamsOf(*block));
    // Outside a dialog the page has to be initialised explicitly, after its choices and parameters
    // are set and before any control is looked up.
    page.EnsureInitialised();
    page.Item<QPushButton>(Page::kLanButton)->click();
    // Dropping the accented letter leaves two spaces in a row. Cutting the raw text at 18
    // characters would have ended in "tro", so the dropped characters do not count towards the
    // length.
    EXPECT_EQ(page.Item<QLineEdit>(Page::kServerLabelEdit)->text(), QStringLiteral("K52Pompe  01 trop"));
    EXPECT_EQ(qobject_cast<k52::ui::IpAddressEdit*>(page.GetDlgItem(Page::kIpAddress))->GetAddress(), 0xC0A80105u);
    // Field 0 shows the highest byte of the address: 0xC0 is 192.
    EXPECT_EQ(qobject_cast<k52::ui::IpAddressEdit*>(page.GetDlgItem(Page::kIpAddress))->Field(0)->text(), "192");
}

TEST_F(ModbusPageTest, TheLanButtonOpensTheControllerListAndTakesItsChoice)
{
    auto block = MakeModbus(kEthernetWordOut, 32);
    RunDialog<Page>(*block, [&](CIhmDlgParam&, Page& page) {
        auto* label = page.Item<QLineEdit>(Page::kServerLabelEdit);
        const QString before = label->text();
        bool listShown = false;
        {
            // The button opens a second modal dialog inside the first, and this hook answers it.
            // The enclosing braces end the hook before the next one is installed.
            k52::ui::ModalHookScope cancel([&](QDialog& dialog) {
                listShown = dynamic_cast<CIhmDlgEthernetDiscovery*>(&dialog) != nullptr;
                return static_cast<int>(k52::ui::kIdCancel);
            });
            page.Item<QPushButton>(Page::kLanButton)->click();
        }
        EXPECT_TRUE(listShown);
        EXPECT_EQ(label->text(), before) << "a cancelled list changes nothing";
        k52::ui::ModalHookScope choose([](QDialog& dialog) {
            auto* list = dynamic_cast<CIhmDlgEthernetDiscovery*>(&dialog);
            // Any dialog other than the controller list is cancelled, so the checks on label and
            // address below fail instead of the run blocking.
            if (!list)
                return static_cast<int>(k52::ui::kIdCancel);
            list->SetChosen(QStringLiteral("Chaufferie"), 0x0A000105);
            return static_cast<int>(k52::ui::kIdOk);
        });
        page.Item<QPushButton>(Page::kLanButton)->click();
        EXPECT_EQ(label->text(), QStringLiteral("Chaufferie"));
        EXPECT_EQ(qobject_cast<k52::ui::IpAddressEdit*>(page.GetDlgItem(Page::kIpAddress))->GetAddress(), 0x0A000105u);
        return k52::ui::kIdCancel;
    });
}

TEST_F(ModbusPageTest, ALabelAndAUnitFillingTheirFieldsAreKeptWhole)
{
    auto block = MakeModbus(kSerialWordOut, 32);
    block->SetInputSourceOutput(&source, 1);
    RunDialog<Page>(*block, [&](CIhmDlgParam&, Page& page) {
        auto* label = page.Item<QLineEdit>(Page::kLabelEdit);
        EXPECT_EQ(label->maxLength(), 24);
        EXPECT_EQ(page.Item<QLineEdit>(Page::UnitEdit(0))->maxLength(), 5);
        // Both texts are exactly as long as their fields, 24 and 5 characters, so losing even one
        // place to a terminator would cut the last character.
        Type(*label, QString(24, u'L'));
        Type(*page.Item<QLineEdit>(Page::UnitEdit(0)), "mbars");
        return k52::ui::kIdOk;
    });
    const auto texts = Section(kLabelMWout);
    EXPECT_EQ(texts[0].label, QString(24, u'L'));
    EXPECT_EQ(texts[0].unit, QStringLiteral("mbars"));
}

namespace {

// The dialog on the screen with the keyboard, as the person sees it.
void ShowActive(QDialog& dialog)
{
    dialog.show();
    dialog.activateWindow();
    // Activation happens asynchronously, and without an active window hasFocus() stays false. As
    // the ASSERT returns only from this helper, a failure does not stop the caller.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
}

// Where a control stands on the page.
QRect PlaceOn(const Page& page, const QWidget& control)
{
    // A widget's own position is relative to its direct parent, so it is mapped to the page to
    // compare controls that sit in different containers. The page must be an ancestor of the
    // control.
    return {control.mapTo(&page, QPoint(0, 0)), control.size()};
}

// The first control names the second: both shown, on one row, the first to
// the left.
::testing::AssertionResult Beside(const Page& page, int first, int second)
{
    const QWidget* left = page.GetDlgItem(first);
    const QWidget* right = page.GetDlgItem(second);
    if (!left->isVisible() || !right->isVisible())
        return ::testing::AssertionFailure() << first << " or " << second << " is hidden";
    const QRect a = PlaceOn(page, *left);
    const QRect b = PlaceOn(page, *right);
    // Only the middle of the first control must lie within the second's height, so different
    // heights are accepted: a caption at y 10 to 22 has its middle at 16 and fits a field at 8 to
    // 27. Horizontally they may touch but not overlap.
    const int middle = a.center().y();
    if (middle < b.top() || middle > b.bottom() || a.right() >= b.left())
        return ::testing::AssertionFailure() << first << " at y " << a.top() << ".." << a.bottom() << " x " << a.left()
                                             << ".." << a.right() << ", " << second << " at y " << b.top() << ".."
                                             << b.bottom() << " x " << b.left() << ".." << b.right();
    return ::testing::AssertionSuccess();
}

}  // namespace

// Each caption stands on the row of the control it names, on both variants
// and for both kinds of server.
TEST_F(ModbusPageTest, EachCaptionStandsBesideItsControl)
{
    struct Case {
        std::uint16_t type;
        int destination;
        std::vector<std::pair<int, int>> pairs;
    };
    const std::vector<std::pair<int, int>> common = {
        {Page::kStartCaption, Page::kStartEdit},     {Page::kQuantityCaption, Page::kQuantityEdit},
        {2340, Page::kTriggeredRadio},               {Page::kPeriodicRadio, Page::kPeriodEdit},
        {Page::kPeriodEdit, Page::kPeriodCaption},
    };
    const auto with = [&](std::vector<std::pair<int, int>> own) {
        own.insert(own.end(), common.begin(), common.end());
        return own;
    };
    // The common pairs go only with destinations that use a typed start address. For the other
    // two, the start caption must stand beside the register list, which takes the place of the
    // edit.
    const Case cases[] = {
        {kEthernetBitIn, kEthernetIp,
         with({{kEthernetLabel, Page::kServerLabelEdit}, {Page::kServerLabelEdit, Page::kLanButton},
               {kEthernetIp, Page::kIpAddress}})},
        {kEthernetBitIn, kEthernetLabel, {{Page::kStartCaption, Page::kRegisterList}, {kEthernetIp, Page::kIpAddress}}},
        {kSerialBitIn, kSerialAutres,
         with({{2378, kSerialVexa}, {kSerialVexa, kSerialAutres}, {2374, Page::kSlaveList}})},
        {kSerialBitIn, kSerialVexa, {{Page::kStartCaption, Page::kRegisterList}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.destination);
        auto block = MakeModbus(c.type, 16);
        RunDialog<Page>(*block, [&](CIhmDlgParam& host, Page& page) {
            ShowActive(host);
            auto* radio = page.Item<QRadioButton>(c.destination);
            // The click lands near the left edge, on the button's indicator. A radio button can be
            // wider than its text, and a click in the middle may then fall outside the area that
            // reacts.
            QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(4, radio->height() / 2));
            EXPECT_TRUE(radio->isChecked());
            for (const auto& [caption, control] : c.pairs)
                EXPECT_TRUE(Beside(page, caption, control));
            return k52::ui::kIdCancel;
        });
    }
}

// Return in the start address or the quantity refreshes the register column
// and leaves the dialog open; OK stays the button's and Return elsewhere's.
TEST_F(ModbusPageTest, ReturnInTheStartOrTheQuantityRefreshesTheColumnAndKeepsTheDialog)
{
    for (const std::uint16_t type : {kEthernetBitIn, kSerialBitIn}) {
        SCOPED_TRACE(type);
        auto block = MakeModbus(type, 16);
        RunDialog<Page>(*block, [&](CIhmDlgParam& host, Page& page) {
            ShowActive(host);
            auto* other = page.Item<QRadioButton>(type == kSerialBitIn ? kSerialAutres : kEthernetIp);
            QTest::mouseClick(other, Qt::LeftButton, {}, QPoint(4, other->height() / 2));
            // The steps depend on their order: the first leaves the quantity at 8 and fills 0020
            // to 0027, and the second keeps that start and cuts the column to two lines.
            const struct {
                int edit;
                const char* typed;
                QStringList cells;
            } steps[] = {
                {Page::kStartEdit, "20", {"0020", "0021", "0022", "0023", "0024", "0025", "0026", "0027"}},
                {Page::kQuantityEdit, "2", {"0020", "0021", "", "", "", "", "", ""}},
            };
            for (const auto& step : steps) {
                SCOPED_TRACE(step.edit);
                auto* edit = page.Item<QLineEdit>(step.edit);
                QTest::mouseClick(edit, Qt::LeftButton);
                EXPECT_TRUE(edit->hasFocus());
                QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
                // Real key strokes are used instead of Type(), which emits editingFinished()
                // itself and would refresh the column without Return.
                QTest::keyClicks(edit, QString::fromLatin1(step.typed));
                QTest::keyClick(edit, Qt::Key_Return);
                EXPECT_TRUE(host.isVisible()) << "Return closed the dialog";
                // A result of 0 alone could also mean a cancelled dialog, so it is checked
                // together with the visibility above.
                EXPECT_EQ(host.result(), 0);
                EXPECT_EQ(Cells(page), step.cells);
                EXPECT_TRUE(edit->hasFocus());
            }
            // Qt reports the keypad's Enter as a different key from Return, so a page that handles
            // only Key_Return would still let this one reach the default button.
            QTest::keyClick(page.GetDlgItem(Page::kQuantityEdit), Qt::Key_Enter);
            EXPECT_TRUE(host.isVisible()) << "the keypad's Enter closed the dialog";
            return k52::ui::kIdCancel;
        });
    }
}
