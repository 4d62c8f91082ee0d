// The recipient directory and recipient dialogs, driven headless: nested
// dialogs answered through the modal hook, messages through the scripted
// message host.
#include <functional>

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "ConfigTestApp.h"
#include "app/BaseRessources.h"
#include "config/IhmDlgAnnuaireDestinataire.h"
#include "config/IhmDlgChoixDestControle.h"
#include "config/IhmDlgDestinataire.h"
#include "config/RecipientFilters.h"
#include "controls/IhmCtrlAnnuaire.h"
#include "platform/ScriptedMessageHost.h"
#include "platform/ui/ModalRun.h"

using namespace k52::ui;

namespace recipient_dialogs_test {

using config_test::App;

// The index is stored as given, so callers pass it in step with the order of adding; the tests
// later look recipients up both by position and by index.
void AddRecipient(CBaseAnnuaireDestinataire& directory, std::uint8_t index, const QString& name,
                  std::uint8_t status = CBaseDestinataire::kUser)
{
    auto* recipient = new CBaseDestinataire;
    recipient->SetIndex(index);
    recipient->SetName(name);
    recipient->SetPhone(QStringLiteral("0612345678"));
    recipient->SetStatus(status);
    directory.Add(recipient);
}

// What the nested recipient dialog is answered with; every field left
// unset keeps what the dialog shows.
struct Answer {
    // An unset text is a null QString, which the hook tells apart from an empty one: a non-null
    // empty string would be typed into the field.
    QString name{};
    QString phone{};
    // -1 leaves the type as shown; 0 or more is a position in the combo box, whose entries change
    // with what the dialog offers.
    int type = -1;
    bool cancel = false;
};

// The application exists before the fixture's dialog.
struct WithApp {
    WithApp() { App(); }
};

// WithApp must stay a base class. Bases are constructed before members, so App() runs before the
// dialog member, and Qt widgets cannot be created without an application object.
struct RecipientDialogs : ::testing::Test, WithApp {

    // Opens the directory dialog and answers every nested dialog with the
    // given answers in turn, recording the type entries each one offered.
    void AnswerNested(std::vector<Answer> answers)
    {
        m_answers = std::move(answers);
        // The scope is kept in the fixture, so the hook goes on answering after this call returns,
        // for the rest of the test.
        m_hook = std::make_unique<ModalHookScope>([this](QDialog& shown) {
            // The cast is to a reference, so a nested dialog of another type throws std::bad_cast
            // and fails the test instead of being answered wrongly.
            auto& d = dynamic_cast<CIhmDlgDestinataire&>(shown);
            ++nestedRuns;
            QStringList types;
            for (int i = 0; i < d.Item<QComboBox>(CIhmDlgDestinataire::kType)->count(); ++i)
                types << d.Item<QComboBox>(CIhmDlgDestinataire::kType)->itemText(i);
            // Recorded before the dialog is answered, so a run that ends in cancel still leaves
            // its offered types for the test to check.
            offered.push_back(types);
            // A run beyond the prepared answers is cancelled but already counted in nestedRuns.
            // The casts to int give all returns of the lambda one type, matching d.result().
            if (m_answers.empty())
                return static_cast<int>(kIdCancel);
            // Taken as a copy because the erase below would leave a reference to the front
            // pointing at the next answer, or at nothing.
            const Answer answer = m_answers.front();
            m_answers.erase(m_answers.begin());
            if (answer.cancel)
                return static_cast<int>(kIdCancel);
            if (!answer.name.isNull())
                d.Item<QLineEdit>(CIhmDlgDestinataire::kName)->setText(answer.name);
            if (!answer.phone.isNull())
                d.Item<QLineEdit>(CIhmDlgDestinataire::kPhone)->setText(answer.phone);
            if (answer.type >= 0)
                d.Item<QComboBox>(CIhmDlgDestinataire::kType)->setCurrentIndex(answer.type);
            // OK goes through the dialog's own command handler, so the value returned is the
            // result that the dialog set, not an assumed kIdOk.
            d.OnCommand(kIdOk);
            return d.result();
        });
    }
    void Select(int row) { dialog.List().setCurrentItem(dialog.List().topLevelItem(row)); }
    // Translates the shown messages back to their string numbers, in order of appearance. Messages
    // outside the five listed numbers are left out, and the host's record is not cleared here, so
    // the result grows over a test.
    std::vector<std::uint32_t> ShownNumbers() const
    {
        std::vector<std::uint32_t> numbers;
        for (const auto& shown : host.shown())
            for (std::uint32_t number : {41966u, 41916u, 41918u, 41964u, 41965u})
                if (shown.text.startsWith(LoadShellString(number)))
                    numbers.push_back(number);
        return numbers;
    }

    // Declaration order matters: the scope refers to the host, so the host comes first and is
    // destroyed last, after the scope and the dialog.
    k52::platform::ScriptedMessageHost host;
    k52::platform::MessageHostScope scope{host};
    CIhmDlgAnnuaireDestinataire dialog;
    int nestedRuns = 0;
    std::vector<QStringList> offered;

private:
    std::vector<Answer> m_answers;
    // Declared last so that it is destroyed first, while the answers, counters and dialog that the
    // hook reaches through this still exist.
    std::unique_ptr<ModalHookScope> m_hook;
};

}  // namespace
using namespace recipient_dialogs_test;

TEST_F(RecipientDialogs, AFullDirectoryRefusesCreateWithoutADialog)
{
    for (int i = 0; i < 20; ++i)
        AddRecipient(dialog.Directory(), static_cast<std::uint8_t>(i), QStringLiteral("R%1").arg(i));
    // No answers are needed, but the hook must be installed for nestedRuns to count; without it
    // the zero below would prove nothing.
    AnswerNested({});
    dialog.Initialise();
    // A disabled button ignores a mouse click, so the message expected below also shows that
    // Create stays enabled when the directory is full.
    QTest::mouseClick(dialog.GetDlgItem(CIhmDlgAnnuaireDestinataire::kCreate), Qt::LeftButton);
    EXPECT_EQ(nestedRuns, 0);
    EXPECT_EQ(ShownNumbers(), std::vector<std::uint32_t>{41966});
    EXPECT_EQ(dialog.Directory().GetCount(), 20);
}

TEST_F(RecipientDialogs, AdministratorOfferedWhileFewerThanThree)
{
    for (int i = 0; i < 3; ++i)
        AddRecipient(dialog.Directory(), static_cast<std::uint8_t>(i), QStringLiteral("Admin%1").arg(i),
                     CBaseDestinataire::kAdministrator);
    // The first answer serves the creation and takes type 0, the first entry offered. The second
    // only cancels, which is enough to record the types offered for a modification.
    AnswerNested({{QStringLiteral("Nouveau"), QStringLiteral("0600000000"), 0}, {.cancel = true}});
    dialog.Initialise();
    EXPECT_FALSE(dialog.GetDlgItem(CIhmDlgAnnuaireDestinataire::kModify)->isEnabled());
    dialog.OnCommand(CIhmDlgAnnuaireDestinataire::kCreate);
    ASSERT_EQ(offered.size(), 1u);
    // With three administrators present, string 41923 is missing from the list, so entry 0 is the
    // operator.
    EXPECT_EQ(offered[0], QStringList({LoadShellString(41924), LoadShellString(41925)}));
    // The new recipient took the first offered type (operator) and the next index.
    ASSERT_EQ(dialog.Directory().GetCount(), 4);
    EXPECT_EQ(dialog.Directory().GetAt(3)->GetIndex(), 3);
    EXPECT_EQ(dialog.Directory().GetAt(3)->GetStatus(), CBaseDestinataire::kOperator);

    Select(0);
    EXPECT_TRUE(dialog.GetDlgItem(CIhmDlgAnnuaireDestinataire::kModify)->isEnabled());
    dialog.OnCommand(CIhmDlgAnnuaireDestinataire::kModify);
    ASSERT_EQ(offered.size(), 2u);
    // The edited recipient is itself one of the three administrators, and here 41923 is offered
    // again, as the first entry.
    EXPECT_EQ(offered[1].front(), LoadShellString(41923));
}

TEST_F(RecipientDialogs, NamesAreCheckedInOrder)
{
    AddRecipient(dialog.Directory(), 0, QStringLiteral("Marc"));
    AddRecipient(dialog.Directory(), 1, QStringLiteral("Julie"));
    dialog.Initialise();
    // Renaming Julie to another's name in other case is refused, the name
    // with a space before anything else, her own name in other case passes.
    AnswerNested({{QStringLiteral("MARC")}, {QStringLiteral("Ju lie")}, {QStringLiteral("JULIE")}});
    Select(1);
    dialog.OnModify();
    EXPECT_EQ(ShownNumbers(), std::vector<std::uint32_t>{41916});
    EXPECT_EQ(dialog.Directory().GetAt(1)->GetName(), QStringLiteral("Julie"));
    // Selecting again before each attempt keeps the step independent of what the previous OnModify
    // left selected.
    Select(1);
    dialog.OnModify();
    EXPECT_EQ(ShownNumbers(), (std::vector<std::uint32_t>{41916, 41918}));
    Select(1);
    dialog.OnModify();
    // Still the two earlier messages: the duplicate check ignores case but does not count the
    // recipient being renamed, so JULIE is accepted for Julie.
    EXPECT_EQ(ShownNumbers().size(), 2u);
    EXPECT_EQ(dialog.Directory().GetAt(1)->GetName(), QStringLiteral("JULIE"));
    EXPECT_EQ(dialog.Directory().GetAt(1)->GetIndex(), 1);
}

TEST_F(RecipientDialogs, DeletionRenumbersAndMovesTheProgramsReferences)
{
    AddRecipient(dialog.Directory(), 0, QStringLiteral("A"));
    AddRecipient(dialog.Directory(), 1, QStringLiteral("B"));
    AddRecipient(dialog.Directory(), 2, QStringLiteral("C"));
    dialog.Image().Messages().Messages[0].Kind = 1;
    // The message refers to a recipient by index, here 2 for C, and not by name. Each renumbering
    // therefore has to change this value too.
    dialog.Image().Messages().Messages[0].Destinations[0] = 2;
    dialog.Initialise();

    Select(2);  // C is used by the message
    dialog.OnDelete();
    EXPECT_EQ(ShownNumbers(), std::vector<std::uint32_t>{41964});
    EXPECT_EQ(dialog.Directory().GetCount(), 3);

    Select(1);
    dialog.OnDelete();
    ASSERT_EQ(dialog.Directory().GetCount(), 2);
    // Removing B at index 1 moves C from 2 to 1, and the message follows it.
    EXPECT_EQ(dialog.Image().Messages().Messages[0].Destinations[0], 1);
    EXPECT_EQ(dialog.Directory().FindByIndex(1)->GetName(), QStringLiteral("C"));

    // A new recipient takes the free index 2, not C's; deleting A then moves
    // the message with C to 0 and the new one to 1.
    AnswerNested({{QStringLiteral("D"), QStringLiteral("0600000000"), 0}});
    dialog.OnCreate();
    ASSERT_EQ(dialog.Directory().GetCount(), 3);
    EXPECT_EQ(dialog.Directory().GetAt(2)->GetIndex(), 2);
    // D now holds index 2, the value the message had at the start. If the reference had not moved
    // with C, the message would now point at D.
    EXPECT_FALSE(dialog.Image().IsRecipientUsed(2));
    Select(0);
    dialog.OnDelete();
    EXPECT_EQ(dialog.Image().Messages().Messages[0].Destinations[0], 0);
    EXPECT_EQ(dialog.Directory().FindByIndex(0)->GetName(), QStringLiteral("C"));
    EXPECT_EQ(dialog.Directory().FindByIndex(1)->GetName(), QStringLiteral("D"));
    EXPECT_EQ(dialog.Shifts().size(), 3u);
}

TEST_F(RecipientDialogs, FieldsAreFilteredAndLimited)
{
    struct Case {
        bool phone;
        const char* typed;
        // Cursor positions count characters of the QString, not bytes of the UTF-8 literal, which
        // matters for the case starting with an accented letter.
        int cursor;
        const char* kept;
        int keptCursor;
    };
    // The cursor moves back by the number of characters removed before it. In "a1b2" with the
    // cursor at 2, only the a lies before it, so it becomes 1; in "++1" the dropped plus lies
    // after position 1, so it stays. A plus survives only at the start of a phone number.
    const Case cases[] = {
        {true, "+33 6 12", 8, "+33612", 6},
        {true, "3+3", 3, "33", 2},
        {true, "++1", 1, "+1", 1},
        {true, "a1b2", 2, "12", 1},
        {false, "jean dupont@x.fr", 16, "jeandupont@x.fr", 15},
        {false, "élo@x.fr", 1, "lo@x.fr", 0},
    };
    for (const Case& c : cases) {
        const QString typed = QString::fromUtf8(c.typed);
        const RecipientFilterResult result = c.phone ? FilterPhoneText(typed, c.cursor) : FilterEmailText(typed, c.cursor);
        EXPECT_EQ(result.text, QString::fromUtf8(c.kept)) << c.typed;
        EXPECT_EQ(result.cursor, c.keptCursor) << c.typed;
    }

    CIhmDlgDestinataire recipientDialog;
    recipientDialog.Initialise();
    auto* phone = recipientDialog.Item<QLineEdit>(CIhmDlgDestinataire::kPhone);
    auto* email = recipientDialog.Item<QLineEdit>(CIhmDlgDestinataire::kEmail);
    auto* name = recipientDialog.Item<QLineEdit>(CIhmDlgDestinataire::kName);
    // The spaces, the dash and the second plus are dropped as they are typed and use up no room.
    // The accepted characters are +33612 and then 34567890, which makes 14, so the final 123 no
    // longer fits.
    QTest::keyClicks(phone, QStringLiteral("+33 6-12+34567890123"));
    EXPECT_EQ(phone->text(), QStringLiteral("+3361234567890"));
    QTest::keyClicks(email, QStringLiteral("a b@c.fr"));
    EXPECT_EQ(email->text(), QStringLiteral("ab@c.fr"));
    EXPECT_EQ(name->maxLength(), 19);
    EXPECT_EQ(phone->maxLength(), 14);
    EXPECT_EQ(email->maxLength(), 63);

    // Without a recipient OK closes and stores nothing; no phone without
    // the GPRS variant.
    recipientDialog.OnCommand(kIdOk);
    EXPECT_EQ(recipientDialog.result(), kIdOk);
    EXPECT_EQ(recipientDialog.IsStored(), 0);
    CIhmDlgDestinataire noPhone;
    // Set before Initialise, since the state of the phone field is checked straight after it.
    noPhone.phoneAllowed = 0;
    noPhone.Initialise();
    EXPECT_FALSE(noPhone.GetDlgItem(CIhmDlgDestinataire::kPhone)->isEnabled());
}

TEST_F(RecipientDialogs, ContractWithoutDocumentEditsOnlyTheDirectory)
{
    CBaseAnnuaireDestinataire application;
    AddRecipient(application, 0, QStringLiteral("A"));
    {
        // Here the hook answers the directory dialog itself, not a nested one. The deletion is
        // made and then cancelled, and the caller's directory keeps its entry, so the dialog's
        // changes do not reach it before OK.
        ModalHookScope cancel([](QDialog& shown) {
            auto& d = dynamic_cast<CIhmDlgAnnuaireDestinataire&>(shown);
            d.List().setCurrentItem(d.List().topLevelItem(0));
            d.OnDelete();
            return static_cast<int>(kIdCancel);
        });
        EXPECT_EQ(RunRecipientDirectory(application, nullptr), kIdCancel);
        EXPECT_EQ(application.GetCount(), 1);
    }
    // The block above has ended the cancelling hook, so this one alone answers the second run.
    // This time OK carries the deletion into the caller's directory.
    ModalHookScope ok([](QDialog& shown) {
        auto& d = dynamic_cast<CIhmDlgAnnuaireDestinataire&>(shown);
        d.List().setCurrentItem(d.List().topLevelItem(0));
        d.OnDelete();
        d.OnCommand(kIdOk);
        return d.result();
    });
    EXPECT_EQ(RunRecipientDirectory(application, nullptr), kIdOk);
    EXPECT_EQ(application.GetCount(), 0);
}

// Every button of the directory reads what it does, OK included.
TEST_F(RecipientDialogs, EveryButtonOfTheDirectoryReadsItsCommand)
{
    CBaseAnnuaireDestinataire application;
    QStringList captions;
    QString ok;
    ModalHookScope look([&](QDialog& shown) {
        for (const QPushButton* button : shown.findChildren<QPushButton*>())
            captions << button->text();
        // If the control is not a push button, ok stays null and the caption check at the end
        // fails instead of the hook crashing.
        if (const auto* button = qobject_cast<QPushButton*>(dynamic_cast<CIhmDlgAnnuaireDestinataire&>(shown).GetDlgItem(kIdOk)))
            ok = button->text();
        return static_cast<int>(kIdCancel);
    });
    RunRecipientDirectory(application, nullptr);
    // Guards the next check, which would also pass if no buttons had been found.
    EXPECT_FALSE(captions.isEmpty());
    EXPECT_FALSE(captions.contains(QString())) << captions.join(u'|').toStdString();
    EXPECT_EQ(ok, LoadShellString(36060));
}

TEST_F(RecipientDialogs, ChoiceAddsUpToTheMaximumAndMovesRows)
{
    CBaseAnnuaireDestinataire program;
    // Eleven recipients, one more than the maximum. The number is padded to two digits, giving R00
    // to R10.
    for (int i = 0; i < 11; ++i)
        AddRecipient(program, static_cast<std::uint8_t>(i), QStringLiteral("R%1").arg(i, 2, 10, QChar(u'0')));
    CIhmDlgChoixDestControle choice;
    // The dialog is given a pointer, so the program directory is declared before it and outlives
    // it.
    choice.source = &program;
    choice.addText = QStringLiteral("Envoyer à ->");
    choice.Initialise();
    EXPECT_FALSE(choice.GetDlgItem(CIhmDlgChoixDestControle::kAdd)->isEnabled());
    // 371 * 20 / 102 is 72.7, cut to 72.
    EXPECT_EQ(choice.LeftList().columnWidth(0), 72);  // 20 / 102 of 371
    for (int row = 0; row < 11; ++row) {
        choice.LeftList().setCurrentItem(choice.LeftList().topLevelItem(row));
        EXPECT_TRUE(choice.GetDlgItem(CIhmDlgChoixDestControle::kAdd)->isEnabled());
        QTest::mouseClick(choice.GetDlgItem(CIhmDlgChoixDestControle::kAdd), Qt::LeftButton);
    }
    // The eleventh click adds nothing and brings up the single message checked below.
    EXPECT_EQ(choice.Chosen().GetCount(), 10);
    ASSERT_EQ(host.shown().size(), 1u);
    EXPECT_EQ(host.shown()[0].text, QString::fromUtf8("10 destinataires maximum sont autorisés"));

    // The same name twice is added once.
    choice.Chosen().DeleteAll();
    choice.LeftList().setCurrentItem(choice.LeftList().topLevelItem(0));
    choice.OnAdd();
    choice.OnAdd();
    choice.LeftList().setCurrentItem(choice.LeftList().topLevelItem(1));
    choice.OnAdd();
    ASSERT_EQ(choice.Chosen().GetCount(), 2);

    // Down moves the first below the second and keeps it selected; up on
    // the first row moves nothing.
    choice.RightList().setCurrentItem(choice.RightList().topLevelItem(0));
    EXPECT_TRUE(choice.GetDlgItem(CIhmDlgChoixDestControle::kUp)->isEnabled());
    choice.OnDown();
    EXPECT_EQ(choice.Chosen().GetAt(0)->GetName(), QStringLiteral("R01"));
    EXPECT_EQ(choice.RightList().SelectedPosition(), 1);
    // R00 is already in the last row, so a second move down changes nothing.
    choice.OnDown();
    EXPECT_EQ(choice.Chosen().GetAt(1)->GetName(), QStringLiteral("R00"));
    choice.RightList().setCurrentItem(choice.RightList().topLevelItem(0));
    choice.OnUp();
    EXPECT_EQ(choice.Chosen().GetAt(0)->GetName(), QStringLiteral("R01"));
    // The first row is still selected after the refused move up, so R01 is removed and R00
    // remains. Detach is then disabled although a row is left.
    choice.OnDetach();
    ASSERT_EQ(choice.Chosen().GetCount(), 1);
    EXPECT_EQ(choice.Chosen().GetAt(0)->GetName(), QStringLiteral("R00"));
    EXPECT_FALSE(choice.GetDlgItem(CIhmDlgChoixDestControle::kDetach)->isEnabled());
}

TEST_F(RecipientDialogs, ModifyingAUsedRecipientAsksFirstAndEditsACopy)
{
    AddRecipient(dialog.Directory(), 0, QStringLiteral("A"));
    dialog.Image().Messages().Messages[0].Destinations[0] = 0;
    dialog.Initialise();
    EXPECT_FALSE(dialog.List().header()->sectionsClickable());
    // Two answers serve three calls to OnModify, because the first call is stopped by the question
    // and opens no dialog.
    AnswerNested({{QStringLiteral("B")}, {QStringLiteral("A B")}});
    Select(0);
    // The reply is given to the host before OnModify, which asks its question during the call.
    host.Answer(k52::platform::kAnswerNo);
    dialog.OnModify();
    EXPECT_EQ(nestedRuns, 0);
    ASSERT_EQ(host.shown().size(), 1u);
    EXPECT_EQ(host.shown()[0].text, LoadShellString(41964) + u' ' + LoadShellString(37526));
    // The mask keeps only the button part of the type, so other flags, such as an icon, do not
    // affect the comparison.
    EXPECT_EQ(host.shown()[0].type & k52::platform::kMbButtonMask, k52::platform::kMbYesNo);

    host.Answer(k52::platform::kAnswerYes);
    Select(0);
    dialog.OnModify();
    EXPECT_EQ(nestedRuns, 1);
    EXPECT_EQ(dialog.Directory().GetAt(0)->GetName(), QStringLiteral("B"));
    // A refused edit leaves the recipient as it was.
    host.Answer(k52::platform::kAnswerYes);
    Select(0);
    // The question is answered with yes, but the name "A B" contains a space and is refused, so
    // the recipient keeps the name B.
    dialog.OnModify();
    EXPECT_EQ(dialog.Directory().GetAt(0)->GetName(), QStringLiteral("B"));
}
