// The communication command through the window: a project on the local
// Ethernet controller, command 42023 run as the menu runs it, the dialog
// answered through the modal hook and edited through its widgets.
#include <gtest/gtest.h>

#include <cstring>

#include <QCheckBox>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>

#include <array>

#include "CatalogueWorkshop.h"
#include "MacroWorkshop.h"

#include "app/BaseRessources.h"
#include "base/BaseDestinataire.h"
#include "base/ProgCarteFille.h"
#include "config/IhmDlgConfigCommCible.h"
#include "config/IhmDlgConfigCommCibleSheet.h"
#include "config/IhmDlgConfigCommDataLog.h"
#include "config/IhmDlgConfigCommEthernet.h"
#include "config/IhmDlgConfigCommFTP.h"
#include "config/IhmDlgConfigCommGprs.h"
#include "config/IhmDlgConfigCommModbus.h"
#include "config/IhmDlgConfigCommModbusIp.h"
#include "config/IhmDlgConfigCommPageBase.h"
#include "config/IhmDlgConfigCommSMTP.h"
#include "dev/DevVexa.h"
#include "doc/DocCommands.h"
#include "gfx/GfxFonction.h"

namespace {

// The FTP case sends this number on the route to undo, while it reads the item's text and state
// through kDocCmdUndo.
constexpr unsigned kCommunicationCmdUndo = 57643;

using Sheet = CIhmDlgConfigCommCibleSheet;

// Runs the communication command as the menu does; `edit` gets the dialog
// shown, and answers it.
bool RunCommunicationOf(CatalogueWorkshop& workshop, const std::function<void(CIhmDlgConfigCommCible&)>& edit)
{
    // The dialog is shown but its own event loop is not entered: the hook runs in its place, calls
    // the edit at once and hands back the result as the dialog's answer. The hook holds while this
    // scope lives, so it has to be built before the command runs.
    k52::ui::ModalHookScope hook([&](QDialog& dialog) {
        auto* communication = dynamic_cast<CIhmDlgConfigCommCible*>(&dialog);
        // Another kind of dialog is cancelled without calling the edit, which keeps an unexpected
        // box from blocking the case.
        if (!communication)
            return static_cast<int>(k52::ui::kIdCancel);
        communication->show();
        edit(*communication);
        // The result is what the edit left behind: it has to end with OnCommand, for OK or Cancel.
        // A result of 0 means that the dialog is still open, as after a refused OK, which is why
        // the refusal cases send Cancel before they return.
        return communication->result();
    });
    // True says that the command was run on the route, not that the dialog was accepted: a
    // cancelled dialog gives true as well.
    return workshop.Run(kDocCmdCommunicationTarget);
}

// Adds to the catalogue's workshop a project whose controller has the communication pages, and
// shortcuts to run the dialog, turn its pages and read the FTP host back from the program's image.
// The cases check the stored image or header after the dialog has gone, so they see what OK really
// wrote.
struct CommunicationWorkshop : CatalogueWorkshop {
    // Gives a new project with the named controller applied, or null when the project, the
    // controller or its application fails, so callers assert on the result. Despite the name, the
    // reference may be of another variant: the SMTP port and refusal cases pass the GPRS
    // controller.
    CIhmFrameProjetDoc* EthernetProject(const char* reference = kEthernetController)
    {
        CIhmFrameProjetDoc* project = NewProject();
        auto* controller = dynamic_cast<CDevVexa*>(catalogue.FindDevice(QString::fromLatin1(reference), 0));
        if (!project || !controller || !project->ApplyController(*controller, false))
            return nullptr;
        // The project starts as unmodified, so a later IsModified() speaks of the dialog alone and
        // not of the setting up.
        project->SetModifiedFlag(false);
        return project;
    }
    // Runs the command; `edit` gets the dialog shown, and answers it.
    bool RunCommunication(const std::function<void(CIhmDlgConfigCommCible&)>& edit)
    {
        return RunCommunicationOf(*this, edit);
    }
    // Makes the page of a given position the active one. Positions are the sheet's constants, not
    // tab indexes, so the index is found by comparing page pointers. When none of the sheet's
    // pages matches, the active page stays as it is.
    static void Turn(CIhmDlgConfigCommCible& dialog, int position)
    {
        Sheet& sheet = dialog.Sheet();
        for (int index = 0; index < sheet.GetPageCount(); ++index)
            if (sheet.GetPage(index) == sheet.PageAt(position))
                sheet.SetActivePage(index);
    }
    // Reads the host from a copy of the image's FTP block, never from the page, so it shows what
    // is stored in the program. An unset host reads as empty text.
    static QString FtpHost(CIhmFrameProjetDoc& project)
    {
        FtpSettings ftp{};
        project.GetCarteFille()->GetFtpSettings(ftp);
        return ImageFieldText(ftp.Host, sizeof ftp.Host, 126);
    }
};

// The two ways of leaving the dialog that must not touch the program: OK with nothing edited, and
// Cancel after edits. Both have to leave no undo step and no modified mark.
TEST_F(CommunicationWorkshop, OkWithoutAChangeMakesNoStepAndCancelChangesNothing)
{
    ASSERT_TRUE(loaded);
    CIhmFrameProjetDoc* project = EthernetProject();
    ASSERT_TRUE(project);
    // A copy, not a reference: the comparison after Cancel needs the header as it was before the
    // dialog opened.
    const ProgramTableHeader before = project->GetProgramTable()->Header;
    QStringList tabs;
    ASSERT_TRUE(RunCommunication([&](CIhmDlgConfigCommCible& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Configuration de la communication du contrôleur"));
        const Sheet& sheet = dialog.Sheet();
        for (int index = 0; index < sheet.GetPageCount(); ++index)
            tabs << static_cast<CIhmDlgConfigCommPageBase*>(sheet.GetPage(index))->GetTitle();
        EXPECT_EQ(sheet.GetActiveIndex(), 0);
        dialog.OnCommand(k52::ui::kIdOk);
    }));
    // The tabs an Ethernet controller gets, in their order. There is no GPRS page among them; the
    // refusal case below reaches that one with the GPRS controller.
    EXPECT_EQ(tabs, (QStringList{"MODBUS", "SMTP", "FTP", "Archivage datalog", "ETHERNET", "MODBUS TCP/IP"}));
    EXPECT_FALSE(project->CanUndo());
    EXPECT_FALSE(project->IsModified());

    // Cancel after edits on two pages: nothing reaches the program.
    ASSERT_TRUE(RunCommunication([&](CIhmDlgConfigCommCible& dialog) {
        // The sheet opens on its first page, MODBUS, so this click needs no turn; the FTP edit
        // does. Edits on two pages show that Cancel drops the pages left behind as well as the one
        // in front.
        dialog.Sheet().Modbus().Item<QCheckBox>(CIhmDlgConfigCommModbus::kInterface)->click();
        Turn(dialog, Sheet::kFtp);
        dialog.Sheet().Ftp().Item<QLineEdit>(CIhmDlgConfigCommFTP::kHost)->setText(QStringLiteral("ftp.example.org"));
        dialog.OnCommand(k52::ui::kIdCancel);
    }));
    EXPECT_FALSE(project->CanUndo());
    EXPECT_FALSE(project->IsModified());
    // Comparing the whole header byte by byte catches a change in any field, not just in those of
    // the serial interface.
    EXPECT_EQ(std::memcmp(&before, &project->GetProgramTable()->Header, sizeof before), 0);
    EXPECT_TRUE(FtpHost(*project).isEmpty());
}

// The host lies in the image's FTP block and not in the table header, so this case shows that a
// change there alone is enough to make a step and mark the project modified.
TEST_F(CommunicationWorkshop, AnFtpHostAloneIsOneStepThatUndoTakesBack)
{
    ASSERT_TRUE(loaded);
    CIhmFrameProjetDoc* project = EthernetProject();
    ASSERT_TRUE(project);
    ASSERT_TRUE(RunCommunication([&](CIhmDlgConfigCommCible& dialog) {
        Turn(dialog, Sheet::kFtp);
        dialog.Sheet().Ftp().Item<QLineEdit>(CIhmDlgConfigCommFTP::kHost)->setText(QStringLiteral("ftp.example.org"));
        dialog.OnCommand(k52::ui::kIdOk);
    }));
    EXPECT_EQ(FtpHost(*project), QStringLiteral("ftp.example.org"));
    EXPECT_TRUE(project->IsModified());
    EXPECT_EQ(State(kDocCmdUndo).text.value_or(QString()), QStringLiteral("&Annuler COMMUNICATION\tCtrl+Z"));
    ASSERT_TRUE(Run(kCommunicationCmdUndo));
    // The project is asked for again after the undo, so the checks do not depend on the old
    // pointer still being the open document.
    CIhmFrameProjetDoc* restored = Only();
    ASSERT_TRUE(restored);
    EXPECT_TRUE(FtpHost(*restored).isEmpty());
    // One undo empties the history: OK made a single step, and setting up the project made none.
    EXPECT_FALSE(restored->CanUndo());
}

// Turns the serial interface on, then chooses master and ASCII on the same page. The values are
// read from the table header once the dialog has closed, since the pages work on their own fields
// until OK.
TEST_F(CommunicationWorkshop, TheSerialInterfaceReachesTheTableHeaderAfterOk)
{
    ASSERT_TRUE(loaded);
    CIhmFrameProjetDoc* project = EthernetProject();
    ASSERT_TRUE(project);
    ASSERT_TRUE(RunCommunication([&](CIhmDlgConfigCommCible& dialog) {
        CIhmDlgConfigCommModbus& modbus = dialog.Sheet().Modbus();
        modbus.Item<QCheckBox>(CIhmDlgConfigCommModbus::kInterface)->click();
        modbus.Item<QCheckBox>(CIhmDlgConfigCommModbus::kMaster)->click();
        modbus.Item<QAbstractButton>(CIhmDlgConfigCommModbus::kAscii)->click();
        dialog.OnCommand(k52::ui::kIdOk);
    }));
    const ProgramTableHeader& header = project->GetProgramTable()->Header;
    EXPECT_EQ(header.MdbsActif, 1);
    // The whole byte is compared, so master and ASCII must both have arrived: a missing one, or an
    // extra bit, fails the case.
    EXPECT_EQ(header.MdbsMode, 0x81);
    EXPECT_TRUE(project->CanUndo());
    EXPECT_TRUE(project->IsModified());
}

// Recipients of the image: each {name, status, e-mail}.
void SetRecipients(CProgCarteFille& image, std::initializer_list<std::tuple<const char*, int, const char*>> people)
{
    CBaseAnnuaireDestinataire directory;
    for (auto [name, status, email] : people) {
        auto* recipient = new CBaseDestinataire;
        // The index is the count before the recipient is added, so indexes run from 0 in the order
        // of the list: the fourth one gets 3. The sender case relies on this when it compares the
        // stored sender with an index.
        recipient->SetIndex(static_cast<std::uint8_t>(directory.GetCount()));
        recipient->SetName(QString::fromUtf8(name));
        recipient->SetEmail(QString::fromUtf8(email));
        recipient->SetStatus(static_cast<std::uint8_t>(status));
        directory.Add(recipient);
    }
    image.RecipientsFromDirectory(directory);
}

// Returns the settings by value: a caller keeps a snapshot that later writes to the image do not
// change, which the before and after comparisons need.
SettingsZone Settings(CIhmFrameProjetDoc& project)
{
    return project.GetCarteFille()->Settings();
}

// Equal means equal in each byte of the zone, so a write to another page's block or to an unused
// byte is noticed too.
bool SameBytes(const SettingsZone& a, const SettingsZone& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// On the Ethernet controller the field holds a port the user can type; on the GPRS one the port is
// hidden and the same four bytes get other contents. Each round stores a start value, edits the
// page through its widgets and reads the bytes back.
TEST_F(CommunicationWorkshop, TheSmtpPortShowsAndStoresAsTheVariantWants)
{
    ASSERT_TRUE(loaded);
    struct Case {
        const char* controller;
        std::uint16_t stored;
        QString typed;
        bool accepted;
        std::array<std::uint8_t, 4> bytes;
    };
    // The port is stored low byte first: 587 is 0x024B, so 0x4B then 0x02, and 65534 is 0xFFFE, so
    // 0xFE then 0xFF. Typing 0 or 65535 is refused, which makes 65534 the highest port accepted
    // here. An empty text marks the variant without a port field.
    const Case cases[] = {
        {kEthernetController, 0, QStringLiteral("587"), true, {0x4B, 0x02, 0x1E, 0x00}},
        {kEthernetController, 65535, QStringLiteral("65534"), true, {0xFE, 0xFF, 0x1E, 0x00}},
        {kEthernetController, 0, QStringLiteral("0"), false, {}},
        {kEthernetController, 0, QStringLiteral("65535"), false, {}},
        {kGprsController, 0, QString(), true, {0x33, 0x30, 0x00, 0x00}},
    };
    for (const Case& c : cases) {
        CIhmFrameProjetDoc* project = EthernetProject(c.controller);
        ASSERT_TRUE(project);
        // The block is read, changed in two bytes and written back, so the rest of it keeps the
        // values of the new project.
        SmtpSettings smtp{};
        project->GetCarteFille()->GetSmtpSettings(smtp);
        smtp.TimeoutOrPort[0] = static_cast<std::uint8_t>(c.stored);
        smtp.TimeoutOrPort[1] = static_cast<std::uint8_t>(c.stored >> 8);
        project->GetCarteFille()->SetSmtpSettings(smtp);
        const SettingsZone before = Settings(*project);
        ASSERT_TRUE(RunCommunication([&](CIhmDlgConfigCommCible& dialog) {
            Turn(dialog, Sheet::kSmtp);
            CIhmDlgConfigCommSMTP& page = dialog.Sheet().Smtp();
            auto* port = page.Item<QLineEdit>(CIhmDlgConfigCommSMTP::kPort);
            EXPECT_EQ(port->isHidden(), c.typed.isEmpty());
            if (!c.typed.isEmpty()) {
                // Stored 0 and stored 65535 both count as no port, and the page shows 587 for
                // them. These are the same two values that it refuses when typed.
                EXPECT_EQ(port->text(), QStringLiteral("587"));
                port->setText(c.typed);
            }
            // The server is changed in each round, so there is something to store even on the GPRS
            // page, where no port is typed. In a refused round this edit must be lost along with
            // the port.
            page.Item<QLineEdit>(CIhmDlgConfigCommSMTP::kServer)->setText(QStringLiteral("smtp.example.org"));
            dialog.OnCommand(k52::ui::kIdOk);
            if (!c.accepted) {
                ASSERT_FALSE(host.shown().empty());
                EXPECT_EQ(host.shown().back().text, QStringLiteral("Tapez un nombre compris entre 0 et 65535"));
                // The refused OK leaves the dialog open, so it is cancelled here to end the round.
                EXPECT_EQ(dialog.result(), 0);
                dialog.OnCommand(k52::ui::kIdCancel);
            }
        }));
        const SettingsZone after = Settings(*project);
        if (!c.accepted) {
            EXPECT_TRUE(SameBytes(before, after));
        } else {
            EXPECT_EQ((std::array<std::uint8_t, 4>{after.Smtp.TimeoutOrPort[0], after.Smtp.TimeoutOrPort[1],
                                                   after.Smtp.TimeoutOrPort[2], after.Smtp.TimeoutOrPort[3]}),
                      c.bytes)
                << c.typed.toStdString();
            // Reading up to the first zero byte gives exactly the typed name, so the stored text
            // must be closed by a zero.
            EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(after.Smtp.Server)), QByteArray("smtp.example.org"));
        }
        // The rounds share one workshop. Deleting the template and creating it again ends this
        // round's project, so the next starts from a new one; the project pointer must not be used
        // past this point.
        workshop->DocTemplate()->Delete();
        workshop->DocTemplate()->Create();
    }
}

// A value refused on OK is shown where it was typed, whichever page the
// person turned to since: the sheet turns to the page at fault, with the
// keyboard in the field, before the message says what is wrong, and stays
// there for the person to mend it.
TEST_F(CommunicationWorkshop, ARefusalOnOkShowsThePageAndTheFieldAtFault)
{
    // This case drives the dialog with real mouse and key events, because it is about focus and
    // the visible page: setting texts or pages directly would not move the keyboard as a person
    // does.
    ASSERT_TRUE(loaded);
    // What the sheet shows at the moment a message shows.
    struct Seeing : k52::platform::ScriptedMessageHost {
        std::function<void()> look;
        // Looks first, then lets the scripted host record the text and give its answer. The state
        // has to be taken at this moment: checked only after OK, a page turned after the message
        // would pass as well.
        int ShowMessageBox(const QString& text, unsigned type) override
        {
            if (look)
                look();
            return ScriptedMessageHost::ShowMessageBox(text, type);
        }
    };
    // Clicks to give the field the keyboard, selects all and types over it. With an empty text
    // nothing is typed and the old text stays selected, so a caller that wants the field empty has
    // to press Delete afterwards.
    const auto typeInto = [](QWidget* field, const QString& text) {
        QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, text);
    };
    struct Case {
        const char* controller;
        int position;
        // Makes the page's field wrong as a person does; gives the field.
        std::function<QWidget*(CIhmDlgConfigCommPageBase&)> spoil;
        QString message;
    };
    // Each case spoils one field in its own way: a port out of range, a PIN of two digits where
    // four are needed, a static address left unfilled, and a timeout that is no number. The
    // function returns the field that should have the keyboard when the message shows.
    const Case cases[] = {
        {kEthernetController, Sheet::kSmtp,
         [&](CIhmDlgConfigCommPageBase& page) {
             QWidget* port = page.GetDlgItem(CIhmDlgConfigCommSMTP::kPort);
             typeInto(port, QStringLiteral("65535"));
             return port;
         },
         QStringLiteral("Tapez un nombre compris entre 0 et 65535")},
        {kGprsController, Sheet::kGprs,
         [&](CIhmDlgConfigCommPageBase& page) {
             QWidget* pin = page.GetDlgItem(CIhmDlgConfigCommGprs::kPin);
             typeInto(pin, QStringLiteral("12"));
             return pin;
         },
         QStringLiteral("GPRS : Le code PIN doit comporter 4 chiffres.")},
        {kEthernetController, Sheet::kEthernet,
         [&](CIhmDlgConfigCommPageBase& page) {
             for (const int id : {CIhmDlgConfigCommEthernet::kLoad, CIhmDlgConfigCommEthernet::kStatic}) {
                 auto* button = page.Item<QAbstractButton>(id);
                 // A click on a box that is already checked could turn it off, so a checked one is
                 // left alone. The click lands near the left edge, on the indicator: the middle of
                 // a wide button may lie outside the part that reacts.
                 if (!button->isChecked())
                     QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(4, button->height() / 2));
             }
             return page.GetDlgItem(CIhmDlgConfigCommEthernet::kIp);
         },
         LoadShellString(37698)},
        // A field its page's data exchange refuses.
        {kEthernetController, Sheet::kModbusIp,
         [&](CIhmDlgConfigCommPageBase& page) {
             QWidget* timeout = page.GetDlgItem(CIhmDlgConfigCommModbusIp::kTimeout);
             typeInto(timeout, QString());
             QTest::keyClick(timeout, Qt::Key_Delete);
             return timeout;
         },
         QStringLiteral("Tapez un nombre entier.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        CIhmFrameProjetDoc* project = EthernetProject(c.controller);
        ASSERT_TRUE(project);
        Seeing seeing;
        // This host takes the place of the fixture's for the round. It is new each time, so the
        // count of messages starts at zero, and it is declared before the scope so that it
        // outlives it.
        k52::platform::MessageHostScope scope(seeing);
        ASSERT_TRUE(RunCommunication([&](CIhmDlgConfigCommCible& dialog) {
            // Keyboard focus exists only in an active window; without this wait focusWidget()
            // could be null and the focus check would fail for a reason that has nothing to do
            // with the sheet.
            ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
            auto* tabs = dialog.findChild<QTabBar*>();
            ASSERT_NE(tabs, nullptr);
            const auto turnTo = [&](const QString& title) {
                for (int index = 0; index < tabs->count(); ++index)
                    if (tabs->tabText(index) == title)
                        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
                EXPECT_EQ(tabs->tabText(tabs->currentIndex()), title);
            };
            Sheet& sheet = dialog.Sheet();
            CIhmDlgConfigCommPageBase& atFault = *sheet.PageAt(c.position);
            turnTo(atFault.GetTitle());
            QWidget* field = c.spoil(atFault);
            // No case spoils this page, so the sheet has to turn back by itself on OK. Had the
            // page at fault stayed in front, the check would pass without any turning.
            turnTo(QStringLiteral("Archivage datalog"));

            const CIhmDlgConfigCommPageBase* shownPage = nullptr;
            bool fieldHasKeyboard = false;
            // Set just before OK is clicked, so what it notes belongs to the refusal and not to
            // the typing or the turning of tabs.
            seeing.look = [&] {
                shownPage = static_cast<CIhmDlgConfigCommPageBase*>(sheet.GetActivePage());
                const QWidget* focus = QApplication::focusWidget();
                // The keyboard may be in a child of the field, as when the field is made of
                // several edits, so a focused descendant counts as well.
                fieldHasKeyboard = focus && (focus == field || field->isAncestorOf(focus));
            };
            QWidget* ok = dialog.GetDlgItem(k52::ui::kIdOk);
            QTest::mouseClick(ok, Qt::LeftButton, {}, ok->rect().center());
            // Exactly one message: turning away from the spoiled page said nothing, and OK stops
            // at the first fault.
            ASSERT_EQ(seeing.shown().size(), 1u);
            EXPECT_EQ(seeing.shown()[0].text, c.message);
            EXPECT_EQ(shownPage, &atFault) << "the message shows over another page";
            EXPECT_TRUE(fieldHasKeyboard) << "the keyboard is not in the field at fault";
            EXPECT_EQ(dialog.result(), 0) << "the dialog closed";
            EXPECT_EQ(sheet.GetActivePage(), &atFault);
            EXPECT_EQ(tabs->tabText(tabs->currentIndex()), atFault.GetTitle());
            dialog.OnCommand(k52::ui::kIdCancel);
        }));
        workshop->DocTemplate()->Delete();
        workshop->DocTemplate()->Create();
    }
}

// OK is given without turning to the SMTP page. The page still compares its block with the image,
// so a value it writes in another form than the stored one makes a step, though nobody edited
// anything.
TEST_F(CommunicationWorkshop, AnUntouchedSmtpPageWritesItsBlockWhereItDiffersFromTheImage)
{
    ASSERT_TRUE(loaded);
    struct Case {
        const char* name;
        std::uint8_t storedAuth;
        std::uint8_t expectedAuth;
        bool step;
    };
    // The authentication byte 1 reads as on and is written as 2; a block
    // the image never had (all 0xFF) stays as it is.
    const Case cases[] = {{"authentication 1", 1, 2, true}, {"authentication 2", 2, 2, false},
                          {"never set", 0xFF, 0xFF, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CIhmFrameProjetDoc* project = EthernetProject();
        ASSERT_TRUE(project);
        SmtpSettings smtp{};
        project->GetCarteFille()->GetSmtpSettings(smtp);
        // The never-set case keeps the new project's block as it was read. The others get complete
        // contents, each text followed by zeros as the page would write it, so the authentication
        // byte alone can differ.
        if (c.storedAuth != 0xFF) {
            std::memset(smtp.Server, 0, sizeof smtp.Server);
            std::memcpy(smtp.Server, "smtp.example.org", 16);
            std::memset(smtp.Login, 0, sizeof smtp.Login);
            std::memcpy(smtp.Login, "atelier", 7);
            std::memset(smtp.Password, 0, sizeof smtp.Password);
            std::memcpy(smtp.Password, "secret", 6);
            // Port 587 again, low byte first. A stored port of 0 would be shown as 587 and written
            // back as such, and that difference would make a step even in the case that expects
            // none.
            const std::array<std::uint8_t, 4> port{0x4B, 0x02, 0x1E, 0x00};
            std::memcpy(smtp.TimeoutOrPort, port.data(), port.size());
        }
        smtp.Auth = c.storedAuth;
        project->GetCarteFille()->SetSmtpSettings(smtp);
        ASSERT_TRUE(RunCommunication([&](CIhmDlgConfigCommCible& dialog) { dialog.OnCommand(k52::ui::kIdOk); }));
        SmtpSettings after{};
        project->GetCarteFille()->GetSmtpSettings(after);
        EXPECT_EQ(after.Auth, c.expectedAuth);
        // The login goes through unchanged in all three cases, including the one where its bytes
        // were never set.
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(after.Login), 7), QByteArray(reinterpret_cast<const char*>(smtp.Login), 7));
        EXPECT_EQ(project->CanUndo(), c.step);
        workshop->DocTemplate()->Delete();
        workshop->DocTemplate()->Create();
    }
}

// First a dialog without a sender, refused and then cancelled, then one with a sender confirmed.
// The same image is watched throughout, so the first half also proves that ticking and unticking
// rows writes nothing before OK.
TEST_F(CommunicationWorkshop, TheSenderIsOneCheckedAdministratorWrittenOnlyAfterOk)
{
    ASSERT_TRUE(loaded);
    CIhmFrameProjetDoc* project = EthernetProject();
    ASSERT_TRUE(project);
    CProgCarteFille& image = *project->GetCarteFille();
    // Of these four, two can be senders: the first and the last. The second has status 1 instead
    // of 2, and the third has no e-mail, so the page's list leaves both out.
    SetRecipients(image, {{"Alice", 2, "alice@example.org"},
                          {"Bruno", 1, "bruno@example.org"},
                          {"Chloe", 2, ""},
                          {"Denis", 2, "denis@example.org"}});
    MessageRecord message{};
    InitMessageRecord(message, true, true);
    message.Kind = 5;  // the data-log file by e-mail, on trigger, needs a sender too
    image.SetMessage(message, 24);
    const std::uint8_t sender = image.GetSmtpRecipient();
    const SettingsZone before = Settings(*project);

    // No sender and No: the dialog stays; a refused OK then Cancel leaves
    // the image as it was.
    host.Answer(k52::platform::kAnswerNo);
    ASSERT_TRUE(RunCommunication([&](CIhmDlgConfigCommCible& dialog) {
        Turn(dialog, Sheet::kSmtp);
        CIhmDlgConfigCommSMTP& page = dialog.Sheet().Smtp();
        auto* list = page.Item<QTreeWidget>(CIhmDlgConfigCommSMTP::kSenders);
        QStringList names;
        for (int row = 0; row < list->topLevelItemCount(); ++row)
            names << list->topLevelItem(row)->text(0);
        EXPECT_EQ(names, (QStringList{"Alice", "Denis"}));
        EXPECT_EQ(page.Item<QLineEdit>(CIhmDlgConfigCommSMTP::kPassword)->echoMode(), QLineEdit::Password);
        // Ticking the second row clears the first: the list holds one sender at most. Unticking it
        // again leaves none, which is the state the OK below has to question.
        list->topLevelItem(0)->setCheckState(0, Qt::Checked);
        list->topLevelItem(1)->setCheckState(0, Qt::Checked);
        EXPECT_EQ(list->topLevelItem(0)->checkState(0), Qt::Unchecked);
        EXPECT_EQ(page.SenderRow(), 1);
        list->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
        dialog.OnCommand(k52::ui::kIdOk);
        // The answer No keeps the dialog open; nothing may have been stored by then, even though
        // OK was pressed.
        EXPECT_EQ(dialog.result(), 0);
        page.Item<QLineEdit>(CIhmDlgConfigCommSMTP::kServer)->setText(QStringLiteral("smtp.example.org"));
        dialog.OnCommand(k52::ui::kIdCancel);
    }));
    ASSERT_EQ(host.shown().size(), 1u);
    // One box with two strings on separate lines, asked once: the later Cancel asks nothing more.
    EXPECT_EQ(host.shown()[0].text, LoadShellString(41986) + QLatin1Char('\n') + LoadShellString(38021));
    EXPECT_TRUE(SameBytes(before, Settings(*project)));
    EXPECT_EQ(image.GetSmtpRecipient(), sender);
    EXPECT_FALSE(project->CanUndo());

    // Denis ticked: his index is the sender after OK.
    ASSERT_TRUE(RunCommunication([&](CIhmDlgConfigCommCible& dialog) {
        Turn(dialog, Sheet::kSmtp);
        auto* list = dialog.Sheet().Smtp().Item<QTreeWidget>(CIhmDlgConfigCommSMTP::kSenders);
        list->topLevelItem(1)->setCheckState(0, Qt::Checked);
        dialog.OnCommand(k52::ui::kIdOk);
    }));
    // The stored value is the recipient's index in the directory, 3, and not its row in the list,
    // which is 1 because two recipients are not shown.
    EXPECT_EQ(image.GetSmtpRecipient(), 3);
    EXPECT_TRUE(project->CanUndo());
}

TEST_F(CommunicationWorkshop, TheFtpPageReadsUnsetFieldsAsEmptyAndLeavesAnUnchangedImage)
{
    ASSERT_TRUE(loaded);
    CIhmFrameProjetDoc* project = EthernetProject();
    ASSERT_TRUE(project);
    CProgCarteFille& image = *project->GetCarteFille();
    FtpSettings ftp{};
    image.GetFtpSettings(ftp);
    // The start values are ones the page cannot show as they are: a host of 0xFF bytes, which
    // reads as empty, a port that is not a number, which shows as 21, and an encryption byte whose
    // label is hidden on this controller.
    std::memset(ftp.Host, 0xFF, sizeof ftp.Host);
    std::memcpy(ftp.Port, "ab\0\0\0", 5);
    std::memcpy(ftp.Account, "compte", 6);
    ftp.Ssl = 1;
    image.SetFtpSettings(ftp);
    const SettingsZone before = Settings(*project);
    ASSERT_TRUE(RunCommunication([&](CIhmDlgConfigCommCible& dialog) {
        Turn(dialog, Sheet::kFtp);
        CIhmDlgConfigCommFTP& page = dialog.Sheet().Ftp();
        EXPECT_TRUE(page.Item<QLineEdit>(CIhmDlgConfigCommFTP::kHost)->text().isEmpty());
        auto* port = page.Item<QLineEdit>(CIhmDlgConfigCommFTP::kPort);
        EXPECT_EQ(port->text(), QStringLiteral("21"));
        EXPECT_TRUE(page.GetDlgItem(CIhmDlgConfigCommFTP::kSecurityLabel)->isHidden());
        dialog.OnCommand(k52::ui::kIdOk);
    }));
    // What the page shows differs from what is stored, yet OK without an edit leaves the bytes
    // alone. Showing a default is not a change; the SMTP page, by contrast, may rewrite its block
    // in the same situation.
    EXPECT_TRUE(SameBytes(before, Settings(*project)));
    EXPECT_FALSE(project->CanUndo());

    ASSERT_TRUE(RunCommunication([&](CIhmDlgConfigCommCible& dialog) {
        Turn(dialog, Sheet::kFtp);
        auto* port = dialog.Sheet().Ftp().Item<QLineEdit>(CIhmDlgConfigCommFTP::kPort);
        // A port above the range is cut to 65535 while it is being entered, without a message, and
        // the cursor goes behind its last digit, at position 5.
        port->setText(QStringLiteral("65536"));
        EXPECT_EQ(port->text(), QStringLiteral("65535"));
        EXPECT_EQ(port->cursorPosition(), 5);
        dialog.OnCommand(k52::ui::kIdOk);
    }));
    image.GetFtpSettings(ftp);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(ftp.Port), 5), QByteArray("65535"));
    EXPECT_EQ(ftp.Ssl, 0);  // no encryption on an Ethernet controller
    // A changed port rewrites the block, which brings the encryption byte to 0, but the account
    // set at the start has to come through.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(ftp.Account), 6), QByteArray("compte"));
}

TEST_F(CommunicationWorkshop, TheDataLogPeriodIsBoundedAndATriggerChangeIsStored)
{
    ASSERT_TRUE(loaded);
    CIhmFrameProjetDoc* project = EthernetProject();
    ASSERT_TRUE(project);
    CProgCarteFille& image = *project->GetCarteFille();
    DatalogSettings datalog{};
    image.GetDatalogSettings(datalog);
    // The period is in minutes. 50000 is more than the limit of 31 days, which is 31 × 24 × 60 =
    // 44640.
    datalog.Period = 50000;
    image.SetDatalogSettings(datalog);
    image.datalogToFile = 1;
    // Periodic is on at the start, so the click on the trigger button in the second dialog is a
    // real change, seen as 0 at the end.
    image.datalogPeriodic = 1;

    // Never shown: the period comes back within 31 days, silently.
    ASSERT_TRUE(RunCommunication([&](CIhmDlgConfigCommCible& dialog) { dialog.OnCommand(k52::ui::kIdOk); }));
    image.GetDatalogSettings(datalog);
    EXPECT_EQ(std::uint32_t{datalog.Period}, 44640u);
    EXPECT_TRUE(host.shown().empty());

    // Shown: nine weeks typed and left tell the correction; the trigger
    // alone changed is stored.
    ASSERT_TRUE(RunCommunication([&](CIhmDlgConfigCommCible& dialog) {
        Turn(dialog, Sheet::kDataLog);
        CIhmDlgConfigCommDataLog& page = dialog.Sheet().DataLog();
        // The 44640 minutes stored by the first dialog are 31 days, shown as 4 weeks and 3 days.
        EXPECT_EQ(page.Item<QLineEdit>(CIhmDlgConfigCommDataLog::kWeeks)->text(), QStringLiteral("4"));
        EXPECT_EQ(page.Item<QLineEdit>(CIhmDlgConfigCommDataLog::kDays)->text(), QStringLiteral("3"));
        EXPECT_TRUE(page.GetDlgItem(CIhmDlgConfigCommDataLog::kMinutes)->isHidden());
        page.Item<QLineEdit>(CIhmDlgConfigCommDataLog::kDays)->setText(QStringLiteral("0"));
        page.Item<QLineEdit>(CIhmDlgConfigCommDataLog::kWeeks)->setText(QStringLiteral("9"));
        // Setting the text does not move the focus, so the handler for leaving a period field is
        // called directly; it is what corrects the value and shows the message.
        page.OnPeriodFieldLeft();
        EXPECT_EQ(page.Item<QLineEdit>(CIhmDlgConfigCommDataLog::kWeeks)->text(), QStringLiteral("4"));
        page.Item<QAbstractButton>(CIhmDlgConfigCommDataLog::kTriggered)->click();
        dialog.OnCommand(k52::ui::kIdOk);
    }));
    ASSERT_EQ(host.shown().size(), 1u);
    EXPECT_EQ(host.shown()[0].text, LoadShellString(34252));
    image.GetDatalogSettings(datalog);
    // Nine weeks were cut to four and the days were set to 0, so 4 × 7 × 24 × 60 = 40320 is
    // stored, not the 44640 of the limit.
    EXPECT_EQ(std::uint32_t{datalog.Period}, 40320u);
    EXPECT_EQ(image.datalogPeriodic, 0);
    EXPECT_EQ(datalog.FileName[0], 0);
}

// The page reads its defaults when it is constructed, so the resources must be in place and the
// settings written before that. No project or dialog is needed.
TEST_F(CommunicationWorkshop, TheGprsDefaultsComeFromTheWorkshopsSettings)
{
    QTemporaryDir folder;
    CBaseRessources ressources(folder.path() + u'/', {});
    SetBaseRessources(&ressources);
    {
        // Opened under the names the resources give, so the page finds the value. The block ends
        // the registry object after the flush and before the page reads.
        k52::platform::Registry registry(ressources.GetCompanyName(), ressources.GetProductName(),
                                         QStringLiteral("1.4"));
        ASSERT_TRUE(registry.WriteString(QStringLiteral("GPRS"), QStringLiteral("PinCode"), QStringLiteral("2580")));
        ASSERT_TRUE(registry.Flush());
    }
    const CIhmDlgConfigCommGprs page;
    // The PIN comes from the settings just written. The password and the SMS server were not
    // written, so those two show the values used when the settings have none.
    EXPECT_EQ(page.m_pin, QStringLiteral("2580"));
    EXPECT_EQ(page.m_password, QStringLiteral("Tyrnwkqzvbhxmlse"));
    EXPECT_EQ(page.m_smsServer, QStringLiteral("+0000000000000"));
    // The global pointer refers to a local object of this case, so it is taken back before that
    // object goes.
    SetBaseRessources(nullptr);
}

// The serial interface's mode decides which of the program's exchange
// blocks (types 100 to 103) and serial Modbus client blocks (139 to 142)
// the sheet shows crossed out once the dialog is confirmed: the exchange
// blocks work with the interface on as a slave, the client blocks with it
// on as a master, and neither with it off.
struct CrossedOutWorkshop : MacroWorkshop {
    // False means either not crossed out or not a function block at all, so the test first checks
    // that each placed graphic is a block; otherwise a failed placement would pass as a block in
    // use.
    static bool Crossed(CGfxObjet* graphic)
    {
        auto* block = dynamic_cast<CGfxFonction*>(graphic);
        return block && block->IsCrossedOut();
    }
};

TEST_F(CrossedOutWorkshop, TheSerialModeCrossesOutTheBlocksItLeavesWithoutUse)
{
    ASSERT_TRUE(libraries);
    ASSERT_NE(view, nullptr);
    std::vector<CGfxObjet*> exchange, clients;
    // The blocks stand in two columns, 80 apart from 100 on: the exchange blocks at 100, 180, 260
    // and 340 in one, the client blocks at the same heights in the other, so none covers another.
    for (std::uint16_t type = 100; type <= 103; ++type)
        exchange.push_back(Place(type, 200, 100 + (type - 100) * 80));
    for (std::uint16_t type = 139; type <= 142; ++type)
        clients.push_back(Place(type, 500, 100 + (type - 139) * 80));
    for (CGfxObjet* graphic : exchange)
        ASSERT_NE(dynamic_cast<CGfxFonction*>(graphic), nullptr);
    for (CGfxObjet* graphic : clients)
        ASSERT_NE(dynamic_cast<CGfxFonction*>(graphic), nullptr);
    struct Case {
        const char* what;
        bool on;
        bool master;
        bool exchangeCrossed;
        bool clientsCrossed;
    };
    // The rounds run on one project, each starting from what the last one stored, so the order
    // matters. The last round turns the interface off without touching the master box: both groups
    // must be crossed out whatever the mode was.
    const Case cases[] = {
        {"on as a slave", true, false, false, true},
        {"on as a master", true, true, true, false},
        {"off", false, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Whatever the page warns of, the user goes on.
        host.Answer(k52::platform::kAnswerOk);
        // The free function is called because this fixture derives from MacroWorkshop and so lacks
        // the shortcut of CommunicationWorkshop.
        ASSERT_TRUE(RunCommunicationOf(*this, [&](CIhmDlgConfigCommCible& dialog) {
            CIhmDlgConfigCommModbus& modbus = dialog.Sheet().Modbus();
            auto* interface = modbus.Item<QCheckBox>(CIhmDlgConfigCommModbus::kInterface);
            // A click toggles the box, so it is clicked only when it differs from what the round
            // wants. The master box is compared the same way, and only while the interface is on.
            if (interface->isChecked() != c.on)
                interface->click();
            auto* master = modbus.Item<QCheckBox>(CIhmDlgConfigCommModbus::kMaster);
            if (c.on && master->isChecked() != c.master)
                master->click();
            dialog.OnCommand(k52::ui::kIdOk);
        }));
        QStringList shown;
        for (const auto& box : host.shown())
            shown << box.text;
        const ProgramTableHeader& header = project->GetProgramTable()->Header;
        // The crossing out is worth checking only if the choice reached the header, so the round
        // stops here otherwise, with the messages shown so far to tell what held it back.
        ASSERT_EQ(header.MdbsActif, c.on ? 1 : 0) << shown.join(u'|').toStdString();
        for (CGfxObjet* graphic : exchange)
            EXPECT_EQ(Crossed(graphic), c.exchangeCrossed);
        for (CGfxObjet* graphic : clients)
            EXPECT_EQ(Crossed(graphic), c.clientsCrossed);
    }
}

}  // namespace
