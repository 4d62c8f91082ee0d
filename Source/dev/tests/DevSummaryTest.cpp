// What the user interface shows of a device: the controller box text, its
// drawing, and the input and output labels.
#include "DevTestSupport.h"

#include "dev/DevExtension.h"
#include "dev/DevVexa.h"

#include <cstring>

namespace {

// Gives each test a controller with known settings, attached to the document the texts are built
// from. The fixture owns the controller and the document only points to it, so a test that gives
// the controller away must also clear the document's pointer.
class DevSummaryTest : public DevTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first, so that the settings made below are the ones the tests see.
        DevTest::SetUp();
        controller = MakeController("5174ABCD", 12);
        document.controller = controller.get();
        document.settings.cycleMultiple = 3;
        document.settings.watchdog = 1;
        document.settings.inputFilter = 2;
        document.settings.pwmFrequency = 2;
        document.settings.dateFormat = 1;
        document.settings.summerWeek = 5;
        document.settings.summerMonth = 3;
        document.settings.winterWeek = 5;
        document.settings.winterMonth = 10;
    }

    void AddPwmOutput()
    {
        DES_ES& output = controller->Record().TabSK7[0];
        output.NbTypes = 2;
        // PWM is put in the second type slot, so it is only found if the search goes on past the
        // first.
        std::strcpy(output.NomType[1], "PWM");
    }

    QString Summary(int part)
    {
        // The starting text separates two results: a part with nothing to show gives an empty
        // string, while a call that does nothing leaves this word in place.
        QString text = QStringLiteral("unchanged");
        controller->BuildSummaryText(text, part);
        return text;
    }

    std::unique_ptr<CDevVexa> controller;
};

// The closing newline matters for the layout: the text counts as four lines when drawn, the last
// one empty.
const QString kCycle = QStringLiteral("Durée du cycle de base du contrôleur : 3 x 10 ms\n"
                                      "Action du WATCHDOG : Alarme\n"
                                      "Type de Filtrage Matériel des Entrées : Lent (3ms)\n");
const QString kDate = QStringLiteral("Format de la date : mm/dd/yyyy");
const QString kSummer = QStringLiteral("Zone : Europe\n"
                                       "Passage en heure d'été : Mars, dernier dimanche\n"
                                       "Passage en heure d'hiver : Octobre, dernier dimanche");

TEST_F(DevSummaryTest, PartsWithoutPwmAndClock)
{
    // Part 0 is not the plain sum of the others: it puts two newlines before the date and one
    // after it, whereas part 2 on its own brings a single leading newline. Without a hardware
    // clock the summer-time part is empty.
    EXPECT_EQ(Summary(0), kCycle + QStringLiteral("\n\n") + kDate + u'\n');
    EXPECT_EQ(Summary(1), kCycle);
    EXPECT_EQ(Summary(2), u'\n' + kDate);
    EXPECT_EQ(Summary(3), QString());

    document.hasProgram = false;
    EXPECT_EQ(Summary(0), QStringLiteral("unchanged"));
}

TEST_F(DevSummaryTest, PwmLineAndSummerTime)
{
    AddPwmOutput();
    controller->hardClock = 1;
    const QString pwm = QStringLiteral("Fréquence de tous les PWM du contrôleur : 225.80 Hz");
    EXPECT_EQ(Summary(1), kCycle + pwm);
    EXPECT_EQ(Summary(0), kCycle + pwm + QStringLiteral("\n\n") + kDate + u'\n' + kSummer);
    EXPECT_EQ(Summary(3), kSummer);

    // Index 5 still has a frequency and 6 has none. An unknown index is shown as ERROR here,
    // unlike the settings below, whose unknown values leave the label with nothing after it.
    document.settings.pwmFrequency = 5;
    EXPECT_TRUE(Summary(1).endsWith(QStringLiteral(" : 14.11 Hz")));
    document.settings.pwmFrequency = 6;
    EXPECT_TRUE(Summary(1).endsWith(QStringLiteral(" : ERROR")));

    document.settings.watchdog = 3;
    document.settings.inputFilter = 0;
    document.settings.dateFormat = 3;
    EXPECT_TRUE(Summary(1).contains(QStringLiteral("Action du WATCHDOG : \n")));
    EXPECT_TRUE(Summary(1).contains(QStringLiteral("Entrées : \n")));
    EXPECT_EQ(Summary(2), QStringLiteral("\nFormat de la date : "));
}

TEST_F(DevSummaryTest, SummerTimeZones)
{
    controller->hardClock = 1;
    struct Case {
        std::uint8_t summerWeek, summerMonth, winterWeek, winterMonth;
        const char* zone;
    };
    // A zone is recognised only when all four values match. The last row differs from Europe in
    // the winter month alone, 11 instead of 10, and already counts as another zone.
    const Case cases[] = {
        {5, 3, 5, 10, "Europe"},
        {1, 4, 5, 10, "USA"},
        {2, 3, 1, 11, "Autres"},
        {5, 3, 5, 11, "Autres"},
    };
    for (const Case& c : cases) {
        document.settings.summerWeek = c.summerWeek;
        document.settings.summerMonth = c.summerMonth;
        document.settings.winterWeek = c.winterWeek;
        document.settings.winterMonth = c.winterMonth;
        EXPECT_TRUE(Summary(3).startsWith(QStringLiteral("Zone : ") + QString::fromLatin1(c.zone) + u'\n'))
            << c.zone;
    }
    // Uses the settings left by the last row of the loop, hence November. Changing the order of
    // the rows changes this expectation.
    EXPECT_TRUE(Summary(3).endsWith(QStringLiteral("Passage en heure d'été : Mars, dernier dimanche\n"
                                                   "Passage en heure d'hiver : Novembre, dernier dimanche")));
    // Neither 13 nor 0 has a name, so both words are empty but the comma between them stays.
    document.settings.summerMonth = 13;
    document.settings.summerWeek = 0;
    EXPECT_TRUE(Summary(3).contains(QStringLiteral("Passage en heure d'été : , \n")));
}

TEST_F(DevSummaryTest, DrawingStacksTheBlocksInOrder)
{
    FakeDrawContext dc;
    controller->hardClock = 1;
    // With 0xF1 the first box is ticked, and with 0x10, whose low half is zero, it is not.
    document.settings.frontPanelRestriction = 0xF1;
    document.settings.summerTimeChange = true;
    controller->DrawText(dc, QRect(5, 100, 400, 300));
    ASSERT_EQ(dc.drawn.size(), 5u);
    EXPECT_EQ(dc.drawn[0].text, kCycle);  // part 1: four lines
    // Each block starts where the previous one ends, at 10 per text line and 16 per icon line: 100
    // + 4 * 10 = 140, then 156, then two lines for the date with its leading newline to 176, then
    // 192.
    EXPECT_EQ(dc.drawn[0].top, 100);
    EXPECT_EQ(dc.drawn[1].icon, 36107u);
    EXPECT_TRUE(dc.drawn[1].checked);
    EXPECT_EQ(dc.drawn[1].top, 140);
    EXPECT_EQ(dc.drawn[2].text, u'\n' + kDate);
    EXPECT_EQ(dc.drawn[2].top, 156);
    EXPECT_EQ(dc.drawn[3].icon, 38217u);
    EXPECT_TRUE(dc.drawn[3].checked);
    EXPECT_EQ(dc.drawn[3].top, 176);
    EXPECT_EQ(dc.drawn[4].text, kSummer);
    EXPECT_EQ(dc.drawn[4].top, 192);

    FakeDrawContext withoutClock;
    controller->hardClock = 0;
    document.settings.frontPanelRestriction = 0x10;
    controller->DrawText(withoutClock, QRect(0, 0, 400, 300));
    // Without the clock both the second icon and the summer-time text disappear, although
    // summerTimeChange is still set.
    ASSERT_EQ(withoutClock.drawn.size(), 3u);
    EXPECT_FALSE(withoutClock.drawn[1].checked);
}

TEST_F(DevSummaryTest, MeasuringAddsTheIconLines)
{
    FakeDrawContext dc;
    QRect rect(10, 20, 0, 0);
    controller->CalcTextRect(dc, rect);
    // Part 0: 7 lines (two empty, one after the date), the widest the filter line;
    // one icon line of 16.
    const QString widest = QStringLiteral("Type de Filtrage Matériel des Entrées : Lent (3ms)");
    // The rectangle grows by one on each side, so the origin moves from 10, 20 to 9, 19. The
    // widest line has 50 characters at 6 each, giving a width of 302, and the height is 70 + 16 +
    // 2 = 88.
    EXPECT_EQ(rect, QRect(9, 19, 6 * static_cast<int>(widest.size()) + 2, 7 * 10 + 16 + 2));

    controller->hardClock = 1;
    QRect withClock(10, 20, 0, 0);
    controller->CalcTextRect(dc, withClock);
    EXPECT_EQ(withClock.height(), 9 * 10 + 2 * 16 + 2);  // the summer-time lines take the last line

    // Devices without a box text of their own show "Pas de paramètres".
    auto extension = MakeExtension("K52XDI08", 1, 1);
    QRect plain(0, 0, 0, 0);
    extension->CalcTextRect(dc, plain);
    EXPECT_EQ(plain, QRect(-1, -1, 6 * 17 + 2, 12));
}

TEST_F(DevSummaryTest, DocumentIoLabels)
{
    controller->inputsText = QStringLiteral("I1-Entrée 1\nI2 sans tiret\n");
    controller->outputsText = QStringLiteral("O1-Relais\n");
    auto first = MakeExtension("K52XMB21", 1, 1);
    // Position and ordinal differ on purpose. The extensions sit at places 2 and 3 but are
    // numbered 1 and 2, and %d takes the ordinal, so place 3 gives Q2.1.
    first->position = 2;
    first->inputsText = QStringLiteral("I%d.1-Entrée\n");
    first->designation = QStringLiteral("Modbus");
    auto second = MakeExtension("K52XAN31", 2, 2);
    second->position = 3;
    second->outputsText = QStringLiteral("Q%d.1-Sortie\n");
    // The list receives raw pointers from release(), so the unique pointers must not be used
    // afterwards.
    controller->AddExtension(first.release());
    controller->AddExtension(second.release());

    struct Case {
        int n;
        bool input;
        int place;
        const char* label;
    };
    // Terminals count from 1 and place 0 is the controller itself. The label is the part before
    // the dash, and an extension's designation follows on a second line when it has one. A
    // terminal out of range, a line without a dash or an empty place gives an empty label.
    const Case cases[] = {
        {1, true, 0, "I1"},
        {2, true, 0, ""},  // no '-'
        {1, false, 0, "O1"},
        {0, true, 0, ""},
        {3, true, 0, ""},
        {1, true, 2, "I1.1\nModbus"},
        {1, false, 3, "Q2.1"},
        {1, true, 3, ""},
        {1, true, 4, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetDocumentIoLabel(c.n, c.input, c.place), QString::fromUtf8(c.label))
            << c.n << " " << c.input << " " << c.place;
    }
    // The configuration pages name an extension's terminals with its ordinal too.
    EXPECT_EQ(controller->FindExtensionAt(3)->GetPlacedIoLabel(0, false, 3), QStringLiteral("Q2.1-Sortie"));
    EXPECT_EQ(controller->FindExtensionAt(2)->GetPlacedIoLabel(0, true, 2), QStringLiteral("I1.1-Entrée"));
    document.controller = nullptr;
    EXPECT_EQ(GetDocumentIoLabel(1, true, 0), QString());
}

TEST_F(DevSummaryTest, DeviceTexts)
{
    controller->firstCharacteristic = QString();
    controller->secondCharacteristic = QStringLiteral("24V DC");
    controller->description = QStringLiteral("Contrôleur");
    // With one characteristic empty the other stands alone, without the " + " that joins two.
    EXPECT_EQ(controller->GetDescription(true), QStringLiteral("24V DC"));
    EXPECT_EQ(controller->GetDescription(false), QStringLiteral("Contrôleur"));
    EXPECT_TRUE(controller->HasMissingTexts());
    controller->firstCharacteristic = QStringLiteral("12 E/S");
    EXPECT_EQ(controller->GetDescription(true), QStringLiteral("12 E/S + 24V DC"));
    EXPECT_FALSE(controller->HasMissingTexts());

    // Spaces around a label are trimmed. An index past the last label, or a negative one, gives an
    // empty string.
    controller->inputsText = QStringLiteral("A\n  B  \nC\n");
    EXPECT_EQ(controller->GetIoLabel(0, true), QStringLiteral("A"));
    EXPECT_EQ(controller->GetIoLabel(1, true), QStringLiteral("B"));
    EXPECT_EQ(controller->GetIoLabel(2, true), QStringLiteral("C"));
    EXPECT_EQ(controller->GetIoLabel(3, true), QString());
    EXPECT_EQ(controller->GetIoLabel(-1, true), QString());

    char reference[8];
    EXPECT_FALSE(TextToReference(QStringLiteral("123456789"), reference));
    EXPECT_TRUE(TextToReference(QStringLiteral("12345"), reference));
    // The explicit length of 8 makes the zero padding part of the comparison. Nine characters do
    // not fit and are refused, not cut.
    EXPECT_EQ(QByteArray(reference, 8), QByteArray("12345\0\0\0", 8));
    EXPECT_EQ(ReferenceToText(reference), QStringLiteral("12345"));
}

TEST_F(DevSummaryTest, CatalogueLookups)
{
    // The catalogue takes the controller over, so the fixture releases it and the document's
    // pointer is cleared before Clear empties the catalogue.
    auto* entry = controller.release();
    document.controller = nullptr;
    catalogue.Add(entry);
    catalogue.Add(MakeExtension("5174ABCD", 1, 1).release());  // same text, other kind
    auto* group = new CDevGroupe;
    group->number = 7;
    catalogue.Categories().Add(group);

    // Kind 0 accepts either kind and returns the controller, which was added first. With a kind
    // given, the same text leads to the other device. Case matters in the comparison.
    EXPECT_EQ(catalogue.FindDevice(QStringLiteral("5174ABCD"), 0), entry);
    EXPECT_EQ(catalogue.FindDevice(QStringLiteral("5174ABCD"), kDevKindVexa), entry);
    EXPECT_EQ(catalogue.FindDevice(QStringLiteral("5174ABCD"), kDevKindExtension)->GetKind(), kDevKindExtension);
    EXPECT_EQ(catalogue.FindDevice(QStringLiteral("5174abcd"), 0), nullptr);
    EXPECT_EQ(catalogue.FindGroupe(7), group);
    EXPECT_EQ(catalogue.FindGroupe(8), nullptr);

    entry->compatibleExtensions = {QStringLiteral("5174ABCD"), QStringLiteral("K52XNONE")};
    // The first reference exists in the catalogue as two kinds but counts once, and the second is
    // not there at all.
    EXPECT_EQ(entry->CountCatalogueExtensions(), 1);

    // Clear also empties the categories, so the entry and group pointers must not be used after
    // it.
    catalogue.Clear();
    EXPECT_EQ(catalogue.GetCount(), 0);
    EXPECT_EQ(catalogue.FindGroupe(7), nullptr);
}

}  // namespace
