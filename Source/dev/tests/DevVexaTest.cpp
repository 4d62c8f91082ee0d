// Controller descriptions: operating modes, registration, copies, catalogue.
#include "DevTestSupport.h"

#include "base/BaseLoader.h"
#include "dev/DevExtension.h"
#include "dev/DevVexa.h"

#include <cstring>

namespace {

// Exercises how a controller description is built, switched between operating modes, copied and
// resolved against the catalogue. The recurring rule is that a controller holds a working record
// and a pristine one: selecting a mode rebuilds the first from the second and then applies the
// mode's names and remarks. A direct edit of the working record is therefore lost at the next
// selection unless SavePristineRecord ran in between. The library, catalogue, messages and user
// members inherited from DevTest take the place of the surrounding services and show what the
// controller did to them. DevVexaResolve adds a filled catalogue for the lookup tests.
class DevVexaTest : public DevTest {
protected:
    // A catalogue controller with two modes: 4 (slots 6, firmware "FW_A") and
    // 9 (which forbids the Ethernet extension of place 3).
    std::unique_ptr<CDevVexa> WithModes(const char* reference = "5174ABCD", std::uint32_t number = 12)
    {
        auto controller = MakeController(reference, number);
        CDevModeFonc& first = controller->AddOperatingMode();
        first.number = 4;
        first.firmwareName = QStringLiteral("FW_A");
        first.recordName = QStringLiteral("STANDARD");
        first.baseFirmware = {2, 1, 0};
        first.texts.name = QStringLiteral("Standard");
        // Only this mode carries a slot remark, so a slot count of 6 proves that mode 4 was
        // applied, and its disappearance proves that the remark was undone.
        first.AddRemarqMem(CDevRemarqMem::kSlotsMetier, 6, 0);
        CDevModeFonc& second = controller->AddOperatingMode();
        second.number = 9;
        second.firmwareName = QStringLiteral("FW_B");
        second.recordName = QStringLiteral("RESEAU");
        second.texts.name = QStringLiteral("Réseau");
        second.AddRemarqExt(QStringLiteral("K52XET31"), CDevRemarqExt::kForbidden);
        return controller;
    }
};

TEST_F(DevVexaTest, ConstructionDefaults)
{
    CDevVexa controller;
    EXPECT_EQ(controller.GetKind(), kDevKindVexa);
    EXPECT_EQ(controller.registrationFlag, 1);
    EXPECT_EQ(controller.reservedWord1, 255);
    EXPECT_EQ(controller.reservedWord2, 255);
    EXPECT_EQ(controller.GetSelectedMode(), 0);
    EXPECT_TRUE(controller.OwnsChildren());
    // Compares the whole structure, so a field that starts with a value other than zero fails here
    // even if no getter exposes it.
    EXPECT_EQ(RecordBytes(controller.Record()), QByteArray(sizeof(DES_K7), '\0'));
    CDevExtension extension;
    EXPECT_EQ(extension.GetKind(), kDevKindExtension);
    EXPECT_EQ(extension.GetIoKind(), 1);

    // The creator table is shared by the whole process. Emptying it first means the two checks can
    // only succeed through RegisterDevObjectCreators, and emptying it again leaves nothing behind
    // for other tests.
    ClearObjectCreators();
    RegisterDevObjectCreators();
    EXPECT_TRUE(HasObjectCreator(kDevKindVexa));
    EXPECT_TRUE(HasObjectCreator(kDevKindExtension));
    ClearObjectCreators();
}

TEST_F(DevVexaTest, SelectingModeZeroTakesTheFirstMode)
{
    auto controller = WithModes();
    // With the flag at 0 a mode change leaves the library alone, so only the record is under test.
    controller->registrationFlag = 0;
    // A request for 0 is resolved to the first mode in the list, and the resolved number is what
    // GetSelectedMode reports: 4, not 0.
    controller->SelectOperatingMode(0);
    EXPECT_EQ(controller->GetSelectedMode(), 4);
    EXPECT_EQ(controller->GetNbSlotsMetier(), 6);
    EXPECT_EQ(controller->GetFirmwareName(), QStringLiteral("FW_A"));
    EXPECT_STREQ(controller->Record().ModeName, "STANDARD");
    std::uint8_t major = 0, minor = 0;
    controller->GetModeFirmwareVersion(major, minor);
    EXPECT_EQ(major, 2);
    EXPECT_EQ(minor, 1);

    // Selecting the same mode twice must give identical bytes, which holds because each selection
    // starts from the pristine record instead of adding to the previous result.
    const QByteArray once = RecordBytes(controller->Record());
    controller->SelectOperatingMode(4);
    EXPECT_EQ(RecordBytes(controller->Record()), once);

    // Mode 9 has no slot remark. The count must fall from 6 to the pristine 2; a selection applied
    // on top of mode 4 would leave 6.
    controller->SelectOperatingMode(9);  // back to the pristine capacities
    EXPECT_EQ(controller->GetNbSlotsMetier(), 2);
    EXPECT_STREQ(controller->Record().ModeName, "RESEAU");

    // An unknown number is kept as the selected mode although nothing matches it: the record
    // becomes the pristine one and the firmware name is empty. Callers cannot take GetSelectedMode
    // as proof that the mode exists.
    controller->SelectOperatingMode(77);  // no such mode
    EXPECT_EQ(RecordBytes(controller->Record()), RecordBytes(controller->PristineRecord()));
    EXPECT_TRUE(controller->GetFirmwareName().isEmpty());
    EXPECT_EQ(controller->GetSelectedMode(), 77);

    // Without any mode there is no first one to take, so 0 stays 0 and the record stays pristine.
    auto plain = MakeController("5174PLAI", 13);
    plain->SelectOperatingMode(0);
    EXPECT_EQ(plain->GetSelectedMode(), 0);
    EXPECT_EQ(RecordBytes(plain->Record()), RecordBytes(plain->PristineRecord()));
}

TEST_F(DevVexaTest, FindOperatingModeWithTheCheckRefusesAForbiddenExtension)
{
    auto controller = WithModes();
    auto extension = MakeExtension("K52XET31", kDevFamilyXcs2, 5);
    // The place is set before the extension is attached; mode 9 forbids this reference, and the
    // second argument of FindOperatingMode decides whether that prohibition counts.
    extension->position = 3;
    controller->AddExtension(extension.release());
    EXPECT_NE(controller->FindOperatingMode(9, false), nullptr);
    EXPECT_EQ(controller->FindOperatingMode(9, true), nullptr);
    EXPECT_NE(controller->FindOperatingMode(4, true), nullptr);
    // Mode 4 has no remark against the extension, so a search for any mode with the check on stops
    // there.
    EXPECT_EQ(controller->FindOperatingMode(CDevVexa::kAnyMode, true)->number, 4u);
    EXPECT_EQ(controller->FindOperatingMode(5, false), nullptr);
}

TEST_F(DevVexaTest, OnlyARegisteredControllerIsRegisteredAgain)
{
    auto controller = WithModes();
    // The registration flag is still 1 here. What prevents the registration is that the library
    // holds no entry for number 12, and RegisterDescription reports this case with 0.
    controller->SelectOperatingMode(0);  // not registered yet: nothing registered
    EXPECT_TRUE(library.controllers.empty());
    EXPECT_EQ(controller->RegisterDescription(), 0);

    // Registers the pristine record by hand under the catalogue number, so that the next mode
    // change finds an entry to replace.
    library.controllers[12] = std::make_shared<DES_K7>(controller->PristineRecord());
    // Starts at true so that both halves can be seen: the display is off while the old entry is
    // removed, and the previous value comes back afterwards.
    library.errorDisplay = true;
    controller->SelectOperatingMode(9);
    ASSERT_EQ(library.controllers.count(12), 1u);
    // Looked up after the mode change, because replacing the entry may put another record object
    // in the map.
    const DES_K7& registered = *library.controllers[12];
    EXPECT_STREQ(registered.NomK7, "VX 12");
    EXPECT_STREQ(registered.ModeName, "RESEAU");
    EXPECT_EQ(RecordBytes(registered), RecordBytes(controller->Record()));
    EXPECT_EQ(library.displayDuringRemove.back(), false);
    EXPECT_TRUE(library.errorDisplay);  // restored

    // Clearing the flag stops the update even though an entry exists: the controller moves to mode
    // 4 while the library keeps the record of mode 9.
    controller->registrationFlag = 0;
    controller->SelectOperatingMode(4);
    EXPECT_STREQ(library.controllers[12]->ModeName, "RESEAU");
}

TEST_F(DevVexaTest, CopyFromBetweenEquivalentsKeepsReferenceAndModeName)
{
    auto source = WithModes("5174AAAA", 12);
    source->registrationFlag = 0;
    source->SelectOperatingMode(4);
    source->compatibleExtensions = {QStringLiteral("K52XMB21")};
    source->AddModbusSpeed(1, QStringLiteral("9600"));
    source->SetCommVariant(kDevCommEthernet);
    source->hardClock = 1;
    auto target = MakeController("5174BBBB", 13);
    // The target gets its own mode name, display name, reference and number 13, so each value
    // after the copy shows which side it came from.
    target->registrationFlag = 0;
    std::strcpy(target->Record().ModeName, "OWN");
    target->name = QStringLiteral("Own name");

    target->CopyFrom(*source);
    EXPECT_EQ(target->GetReference(), QStringLiteral("5174BBBB"));
    EXPECT_STREQ(target->Record().ModeName, "OWN");
    EXPECT_EQ(target->GetCatalogueNumber(), 12u);  // everything else is copied
    EXPECT_EQ(target->GetNbSlotsMetier(), 6);
    // The display name is kept as well, along with the reference and the mode name.
    EXPECT_EQ(target->name, QStringLiteral("Own name"));
    EXPECT_EQ(target->GetCommVariant(), kDevCommEthernet);
    EXPECT_EQ(target->hardClock, 1);
    EXPECT_EQ(target->compatibleExtensions, source->compatibleExtensions);
    std::map<std::int32_t, QString> speeds;
    target->GetModbusSpeeds(speeds);
    EXPECT_EQ(speeds.at(1), QStringLiteral("9600"));
    ASSERT_EQ(target->OperatingModes().size(), 2u);
    // The modes are cloned, not shared. Each controller owns its own, so changing or destroying
    // one leaves the other intact.
    EXPECT_NE(target->OperatingModes()[0].get(), source->OperatingModes()[0].get());
    // The pristine record follows the same rule as the working one: number 12 from the source,
    // reference from the target. If it held the source's reference, the next mode selection would
    // bring that reference back into the working record.
    EXPECT_EQ(target->PristineRecord().Compat, 12u);
    EXPECT_EQ(ReferenceToText(target->PristineRecord().RefCtlg), QStringLiteral("5174BBBB"));
}

TEST_F(DevVexaTest, PropagateToEquivalents)
{
    auto last = WithModes("5174AAAA", 12);
    last->registrationFlag = 0;
    last->description = QStringLiteral("Contrôleur douze");
    last->comment = QStringLiteral("ligne\n");
    last->OperatingModes()[0]->texts.name = QStringLiteral("Normal");
    auto other = WithModes("5174AAAB", 14);
    other->registrationFlag = 0;
    other->name = QStringLiteral("VX 14");
    // The group contains the source itself, so the propagation has to cope with meeting it among
    // the receivers.
    std::vector<CDevBase*> group = {other.get(), last.get()};

    // With true, the description, comment and mode texts reach the other controller while its
    // display name stays.
    catalogue.PropagateToEquivalents(last.get(), group, true);
    EXPECT_EQ(other->name, QStringLiteral("VX 14"));
    EXPECT_EQ(other->description, last->description);
    EXPECT_EQ(other->comment, last->comment);
    EXPECT_EQ(other->OperatingModes()[0]->texts.name, QStringLiteral("Normal"));

    // The change must also go into the pristine record, since the working record is rebuilt from
    // it when a mode is selected.
    last->Record().Nb_e = 7;
    last->SavePristineRecord();
    catalogue.PropagateToEquivalents(last.get(), group, false);
    EXPECT_EQ(other->Record().Nb_e, 7);
    // No mode was selected by this test, so 4 is the first mode of the list, as a selection of 0
    // would give.
    EXPECT_EQ(other->GetSelectedMode(), 4);
    EXPECT_EQ(other->GetReference(), QStringLiteral("5174AAAB"));
    // A null source is accepted and must simply return.
    catalogue.PropagateToEquivalents(nullptr, group, false);
}

TEST_F(DevVexaTest, AssignCopiesTheExtensionsIntoPlacesTwoAndThree)
{
    auto source = WithModes("5174AAAA", 12);
    source->registrationFlag = 0;
    source->SelectOperatingMode(9);
    // Three extensions for two places: the third shows what happens to one that has no place left.
    // Ownership passes to the controller with release().
    for (const char* reference : {"K52XMB21", "K52XET31", "K52XAN31"})
        source->AddExtension(MakeExtension(reference, kDevFamilyXcs1, 1).release());
    source->name = QStringLiteral("VX 12");
    auto target = MakeController("5174ZZZZ", 99);
    target->registrationFlag = 0;
    // Must disappear: the count of 3 after the assignment shows that the target's own extensions
    // are replaced, not added to.
    target->AddExtension(MakeExtension("K52XMB22", kDevFamilyXcs1, 1).release());

    // Unlike CopyFrom, Assign also takes over the reference, the display name and the mode name.
    target->Assign(*source);
    EXPECT_EQ(target->GetReference(), QStringLiteral("5174AAAA"));
    EXPECT_EQ(target->GetCatalogueNumber(), 12u);
    EXPECT_EQ(target->GetSelectedMode(), 9);
    EXPECT_EQ(target->name, QStringLiteral("VX 12"));
    EXPECT_STREQ(target->Record().ModeName, "RESEAU");
    ASSERT_EQ(target->GetCount(), 3);
    EXPECT_EQ(target->FindExtensionAt2()->GetReference(), QStringLiteral("K52XMB21"));
    EXPECT_EQ(target->FindExtensionAt3()->GetReference(), QStringLiteral("K52XET31"));
    // Places go by order in the list: the first extension gets 2, the second 3, and the third is
    // kept with position 0, meaning no place.
    EXPECT_EQ(target->GetExtensionByIndex(2)->position, 0);
    // The copies must point back to their new owner, not to the source controller.
    EXPECT_EQ(target->GetExtensionByIndex(2)->GetController(), target.get());
    EXPECT_NE(target->GetExtensionByIndex(0), source->GetExtensionByIndex(0));
}

TEST_F(DevVexaTest, MatchesExtensions)
{
    struct Case {
        const char* name;
        const char* at2;
        const char* at3;
        std::vector<QString> reported;
        bool matches;
    };
    const QString mb = QStringLiteral("K52XMB21");
    const QString et = QStringLiteral("K52XET31");
    // The reported list is compared without regard to order: {et, mb} matches mb at place 2 and et
    // at place 3. The number of references must agree too, so one report for two extensions fails.
    const Case cases[] = {
        {"none and empty", nullptr, nullptr, {}, true},
        {"none, one reported", nullptr, nullptr, {mb}, false},
        {"one at place 3", nullptr, "K52XET31", {et}, true},
        {"one at place 3, other reported", nullptr, "K52XET31", {mb}, false},
        {"both", "K52XMB21", "K52XET31", {et, mb}, true},
        {"count mismatch", "K52XMB21", "K52XET31", {mb}, false},
        {"place 2 missing from the list", "K52XMB21", nullptr, {et}, false},
    };
    for (const Case& c : cases) {
        auto controller = MakeController("5174ABCD", 12);
        // Pairs each reference with its place; a null reference leaves that place empty.
        for (const auto& [reference, place] : {std::pair{c.at2, 2}, std::pair{c.at3, 3}}) {
            if (!reference)
                continue;
            auto extension = MakeExtension(reference, 1, 1);
            extension->position = place;
            controller->AddExtension(extension.release());
        }
        EXPECT_EQ(controller->MatchesExtensions(c.reported), c.matches) << c.name;
    }
}

class DevVexaResolve : public DevVexaTest {
protected:
    void SetUp() override
    {
        DevVexaTest::SetUp();
        auto entry = WithModes("5174ABCD", 12);
        entry->registrationFlag = 0;
        entry->name = QStringLiteral("Catalogue name");
        entry->compatibleExtensions = {QStringLiteral("K52XMB21")};
        entry->hardClock = 1;
        entry->AddGprsUrl(2, QStringLiteral("apn.example"));
        entry->SetCommVariant(kDevCommGprs);
        entry->SelectOperatingMode(0);
        // The catalogue takes ownership on the next line, so this raw pointer is valid only as
        // long as the catalogue keeps the entry.
        catalogueEntry = entry.get();
        catalogue.Add(entry.release());
    }

    // A controller as the project reader leaves it: record and mode, nothing else.
    std::unique_ptr<CDevVexa> AsRead(const char* reference, std::uint16_t mode)
    {
        // The number is 12 whatever the reference, the same as the catalogue entry's. "5174GONE"
        // is still reported as missing, so the number alone does not make a match.
        auto controller = MakeController(reference, 12);
        controller->registrationFlag = 0;
        controller->AddOperatingMode().number = mode;
        controller->SelectOperatingMode(mode);
        // A marker written after the mode selection, which would have wiped it. 4242 means the
        // record is still as read, 8000 that it was rebuilt from the catalogue.
        controller->Record().Memoire.TailleZoneProg = 4242;
        return controller;
    }

    CDevVexa* catalogueEntry = nullptr;
};

TEST_F(DevVexaResolve, AControllerFoundInTheCatalogue)
{
    auto controller = AsRead("5174ABCD", 9);
    controller->ResolveFromCatalogue();
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_EQ(controller->name, QStringLiteral("Catalogue name"));
    EXPECT_EQ(controller->hardClock, 1);
    EXPECT_EQ(controller->compatibleExtensions, catalogueEntry->compatibleExtensions);
    EXPECT_EQ(controller->OperatingModes().size(), 2u);
    EXPECT_STREQ(controller->Record().ModeName, "RESEAU");  // rebuilt from the catalogue
    EXPECT_EQ(controller->Record().Memoire.TailleZoneProg, 8000u);

    // The communication variant and the GPRS addresses are checked after this second step, which
    // runs on an already resolved controller.
    controller->RefreshFromCatalogue();
    EXPECT_EQ(controller->GetCommVariant(), kDevCommGprs);
    std::map<std::int32_t, QString> urls;
    controller->GetGprsUrls(urls);
    EXPECT_EQ(urls.at(2), QStringLiteral("apn.example"));

    // The reference exists but mode 31 does not, so the record is not rebuilt: the marker 4242 and
    // the mode number survive.
    auto unknownMode = AsRead("5174ABCD", 31);
    unknownMode->ResolveFromCatalogue();
    EXPECT_EQ(unknownMode->Record().Memoire.TailleZoneProg, 4242u);  // stays as read
    EXPECT_EQ(unknownMode->GetSelectedMode(), 31);
}

TEST_F(DevVexaResolve, AMissingControllerIsChosenByTheUser)
{
    auto controller = AsRead("5174GONE", 9);
    user.choice = catalogueEntry;
    controller->ResolveFromCatalogue();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_TRUE(messages.shown()[0].text.startsWith(QStringLiteral("Le fichier catalogue ne contient pas")));
    EXPECT_EQ(messages.shown()[0].type, 0x30u);
    EXPECT_EQ(user.asked, 1);
    EXPECT_EQ(controller->GetReference(), QStringLiteral("5174ABCD"));
    // Mode 9 is not carried over, although the chosen controller has one. The result is 4, its
    // first mode and the one selected in the catalogue.
    EXPECT_EQ(controller->GetSelectedMode(), 4);
    EXPECT_EQ(controller->name, QStringLiteral("Catalogue name"));
}

TEST_F(DevVexaResolve, AMissingControllerWithoutAChoiceStaysAsRead)
{
    auto controller = AsRead("5174GONE", 9);
    // The user fixture has no choice set. The question is still asked once, and the record must
    // come out unchanged byte for byte.
    const QByteArray before = RecordBytes(controller->Record());
    controller->ResolveFromCatalogue();
    EXPECT_EQ(user.asked, 1);
    EXPECT_EQ(RecordBytes(controller->Record()), before);
    EXPECT_EQ(controller->GetReference(), QStringLiteral("5174GONE"));
}

TEST_F(DevVexaTest, ReferenceFiltersAndCharacters)
{
    struct Case {
        const char* reference;
        std::int32_t variant;
        DevReferenceFilters expected;
    };
    // In these rows the first value goes with the fifth character (1 gives 2, 3 gives 1, 5 gives
    // 16, 9 gives 0), the second with the sixth, the third and fifth with the eighth, and the
    // fourth with the communication variant. An unknown character gives 0.
    const Case cases[] = {
        {"51741102", 0, {2, 2, 1, 1, 1}},
        {"51743203", 1, {1, 1, 1, 2, 2}},
        {"51745104", 6, {16, 2, 1, 4, 4}},
        {"51749900", 3, {0, 0, 2, 1, 0}},
        {"51741111", 2, {2, 2, 2, 0, 0}},
        {"51741119", 0, {2, 2, 0, 1, 0}},
        {"5174112", 0, {}},   // 7 characters
        {"4174112", 0, {}},   // other prefix
        {"5175112X", 0, {}},
    };
    for (const Case& c : cases) {
        auto controller = MakeController(c.reference, 1);
        controller->SetCommVariant(c.variant);
        DevReferenceFilters filters;
        // A stale value that must be gone afterwards, even for a reference that cannot be decoded:
        // the filters are reset before anything else can end the call.
        filters.supply = 99;
        controller->DecodeReferenceFilters(filters);
        EXPECT_EQ(filters, c.expected) << c.reference;
    }

    struct Chars {
        const char* reference;
        std::uint8_t seventh, eighth;
    };
    // Characters 7 and 8 count from one, and a reference too short to have them answers 0.
    // Controller and extension must agree.
    for (const Chars& c : {Chars{"ABCDE", 0, 0}, Chars{"ABCDEF", 0, 0}, Chars{"ABCDEFG", 'G', 0},
                           Chars{"ABCDEFGH", 'G', 'H'}}) {
        auto controller = MakeController(c.reference, 1);
        auto extension = MakeExtension(c.reference, 1, 1);
        EXPECT_EQ(controller->GetReferenceChar7(), c.seventh) << c.reference;
        EXPECT_EQ(controller->GetReferenceChar8(), c.eighth) << c.reference;
        EXPECT_EQ(extension->GetReferenceChar7(), c.seventh) << c.reference;
        EXPECT_EQ(extension->GetReferenceChar8(), c.eighth) << c.reference;
    }
}

TEST_F(DevVexaTest, InputsAndOutputs)
{
    auto controller = MakeController("5174ABCD", 12);
    int index = -1;
    EXPECT_TRUE(controller->FindS16Input(index));
    // The index is zero-based, so 1 is I2. The analogue count is the number of inputs from there
    // to the end: 2 - 1 = 1.
    EXPECT_EQ(index, 1);
    EXPECT_EQ(controller->AnalogInputCount(), 1);  // I2, the last of two
    EXPECT_FALSE(controller->HasPwmOutput());
    std::strcpy(controller->Record().TabSK7[1].NomType[0], "PWM");
    EXPECT_FALSE(controller->HasPwmOutput());  // the count says no type word
    controller->Record().TabSK7[1].NbTypes = 1;
    EXPECT_TRUE(controller->HasPwmOutput());
    // O2 still carries its "PWM" word but now lies beyond the output count, so it is ignored.
    controller->Record().Nb_s = 1;
    EXPECT_FALSE(controller->HasPwmOutput());

    bool input = false;
    EXPECT_EQ(controller->FindIoEntry(QStringLiteral("O2"), index, input), &controller->Record().TabSK7[1]);
    EXPECT_FALSE(input);
    EXPECT_EQ(controller->FindIoEntry(QStringLiteral("I1"), index, input), &controller->Record().TabEK7[0]);
    EXPECT_TRUE(input);
    // Names must match in full; "I" is not accepted as the start of "I1".
    EXPECT_EQ(controller->FindIoEntry(QStringLiteral("I"), index, input), nullptr);

    controller->Record().Nb_e = 250;  // a damaged count is bounded
    controller->Record().TabEK7[1].NbTypes = 0;
    EXPECT_FALSE(controller->FindS16Input(index));
    // When no input is found the index is left at the stored count, so the analogue count comes to
    // 250 - 250 = 0.
    EXPECT_EQ(index, 250);
    EXPECT_EQ(controller->AnalogInputCount(), 0);

    controller->SetUsedSlotsMetier(3);
    // The difference is not clamped: 2 slots less 3 used gives -1, which tells the caller that the
    // capacity is exceeded.
    EXPECT_EQ(controller->GetFreeSlotsMetier(), -1);
}

// The analogue channel a block's physical input number reads: the base's
// from its first "S16" input, an attached extension's from its first
// terminal (its module in the number's bits 5-7), within the 16 words of
// the base and the 8 of each extension.
TEST_F(DevVexaTest, AnInputNumberReadsTheAnalogueChannelOfItsModule)
{
    auto controller = MakeController("5174ABCD", 12);  // I1, then I2 "S16"
    // More inputs than analogue words, so the limit of 16 words is met first: 17 gives 17 - 2 =
    // 15, while 18 would give 16 and is refused.
    controller->Record().Nb_e = 20;
    auto first = MakeExtension("K52XAN31", kDevFamilyXcs1, 40);
    first->position = 2;
    // Ten inputs exceed the 8 words of an extension, so terminal 9 (number 73) is refused although
    // the input exists.
    first->Record().Nb_e = 10;
    controller->AddExtension(first.release());
    struct Case {
        int number;
        int channel;
    };
    // The number splits into module and terminal: 65 is 2 * 32 + 1, place 2 and terminal 1, hence
    // channel 0. 97 is 3 * 32 + 1, which has no extension yet.
    const Case cases[] = {
        {0, -1},    // no input
        {1, -1},    // I1, before the first analogue input
        {2, 0},     // I2
        {17, 15},   // the base's last analogue word
        {18, -1},   // past it
        {21, -1},   // past the base's inputs
        {33, -1},   // no module
        {65, 0},    // the first extension's first terminal
        {66, 1},
        {72, 7},    // its last analogue word
        {73, -1},   // past it
        {97, -1},   // no extension in place 3
        {129, -1},  // no module
        {-1, -1},
        {256, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(controller->AnalogChannelOf(c.number), c.channel) << c.number;

    // Keeps its own input count of two, so here the inputs run out before the 8 words do.
    auto second = MakeExtension("K52XAN31", kDevFamilyXcs2, 40);
    second->position = 3;
    controller->AddExtension(second.release());
    EXPECT_EQ(controller->AnalogChannelOf(97), 0);
    EXPECT_EQ(controller->AnalogChannelOf(98), 1);
    EXPECT_EQ(controller->AnalogChannelOf(99), -1) << "the extension has two inputs";

    // A base without analogue input: its inputs read none, the extension's still do.
    controller->Record().TabEK7[1].NbTypes = 0;
    EXPECT_EQ(controller->AnalogChannelOf(2), -1);
    EXPECT_EQ(controller->AnalogChannelOf(20), -1);
    EXPECT_EQ(controller->AnalogChannelOf(65), 0);
}

}  // namespace
