// A project of the workshop's window against the catalogue and the
// libraries of the program folder: a new program's controller is one the
// catalogue knows, so its undo snapshots read back without a word; a save
// writes the project and the application file beside it, and the project
// opens again.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>

#include "TestSupport.h"
#include "CatalogueWorkshop.h"
#include "OstraneRun.h"

#include "app/OstraneApp.h"
#include "config/IhmConfigProgPage1.h"
#include "config/IhmConfigProgPage2.h"
#include "config/IhmConfigProgSheet.h"
#include "project/BatchRoad.h"

#include "app/AppRecipientDirectory.h"
#include "config/IhmDlgAnnuaireDestinataire.h"
#include "controls/IhmCtrlAnnuaire.h"
#include "platform/ui/ModalRun.h"
#include <cstring>
#include "base/BaseDestinataire.h"
#include "base/ProgCarteFille.h"
#include "dev/DevCatalogueK52.h"
#include "dev/DevServices.h"
#include "dev/DevVexa.h"
#include "dll/DllGestDll.h"
#include "doc/GfxGestBitmap.h"
#include "gfx/GfxAppHost.h"
#include "gfx/GfxPictureSection.h"
#include "gfx/GfxPictures.h"
#include "fct/FctGfx.h"
#include "gfx/GfxFonction.h"
#include "gfx/GfxKinds.h"
#include "gfx/GfxSelection.h"
#include "gfx/GfxShapes.h"
#include "views/IhmBaseView.h"
#include "platform/gfx/QtPicture.h"
#include "platform/ProgramFolder.h"
#include "app/BlockLibraryRegistration.h"
#include "app/QtFctHost.h"
#include "fct/FctBase.h"
#include "fct/FctGestFonction.h"
#include "fct/FctPages.h"
#include "param/IhmDlgParam.h"
#include "param/IhmPageFactory.h"
#include "param/IhmParamFbdModbusClient.h"
#include "platform/ui/IpAddressEdit.h"
#include <QComboBox>
#include <QRadioButton>

namespace {

// Undo and redo as command ids that Run sends through the frame, not direct calls on the document.
// Undo has to run first in the tests below, because redo needs a step that has been taken back.
constexpr unsigned kCmdUndo = 57643;
constexpr unsigned kCmdRedo = 57644;

// The expected controller comes from FirstChoiceController, not from a fixed reference, so the
// test holds for whatever the catalogue puts first. The check for a non-empty reference keeps two
// blank references from passing as a match.
TEST_F(CatalogueWorkshop, NewProgramTakesTheFirstControllerOfTheChoice)
{
    // The text after << is built just when the assertion fails. Loading can fail without a message
    // box having appeared, so this line tests for an empty list before taking front(). The later
    // checks on host.shown().empty() need no such test, since their failure means that there is a
    // first message.
    ASSERT_TRUE(loaded) << (host.shown().empty() ? std::string() : host.shown().front().text.toStdString());
    CDevVexa* first = FirstChoiceController();
    ASSERT_NE(first, nullptr);
    CIhmFrameProjetDoc* project = NewProject();
    ASSERT_TRUE(project);
    ASSERT_NE(project->GetController(), nullptr);
    EXPECT_EQ(project->GetController()->GetReference().toStdString(), first->GetReference().toStdString());
    EXPECT_FALSE(project->GetController()->GetReference().isEmpty());

    // A snapshot of the new program reads back with its controller found.
    const int step = project->BeginUndoStep(39019);
    // The step closes with nothing changed in between, so the snapshots on both sides describe the
    // same program. Undo and then redo must therefore each end with the same controller reference.
    project->EndUndoStep(step, false);
    for (const unsigned command : {kCmdUndo, kCmdRedo}) {
        SCOPED_TRACE(command);
        Run(command);
        // The controller is asked of the project again on each turn, because a snapshot read back
        // may put another object in its place. References are compared as text, not as pointers.
        EXPECT_EQ(project->GetController()->GetReference().toStdString(), first->GetReference().toStdString());
    }
    EXPECT_TRUE(host.shown().empty()) << host.shown().front().text.toStdString();
}

// Follows one program through Save As and Open. The project needs both the catalogue, for its
// controller, and the libraries, so both are asserted first. What must survive is copied out of
// the project before Open closes it.
TEST_F(CatalogueWorkshop, SaveAsWritesTheProjectAndItsApplicationFileThenOpens)
{
    ASSERT_TRUE(loaded);
    ASSERT_TRUE(LibrariesLoaded());
    CIhmFrameProjetDoc* project = NewProject();
    ASSERT_TRUE(project);
    // A QString of its own, taken now because the project it comes from is closed by Open further
    // down, while the comparison comes after that.
    const QString reference = project->GetController()->GetReference();

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Essai.pk7"));
    ASSERT_TRUE(SaveAs(path));
    EXPECT_TRUE(host.shown().empty()) << host.shown().front().text.toStdString();
    EXPECT_TRUE(QFileInfo(path).size() > 95) << "the header and the body";
    QFile application(folder.filePath(QStringLiteral("Essai.rpk7")));
    ASSERT_TRUE(application.open(QIODevice::ReadOnly));
    EXPECT_TRUE(application.readAll().startsWith("<?xml"));
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("Essai.gprs")))) << "not in automation mode";
    // The modified flag is read through the Document base. A finished save has to leave it false,
    // and the reopened project is held to the same rule, so that reading a file does not count as
    // a change.
    EXPECT_FALSE(static_cast<k52::ui::Document*>(project)->IsModified());
    EXPECT_EQ(project->GetTitle(), QStringLiteral("Essai.pk7"));

    // Open closes the saved project and reads it back.
    ASSERT_TRUE(Run(CAppFileCommands::kCmdFileOpen));
    // From here the test works with this pointer; the one from NewProject belongs to the document
    // that Open has closed.
    CIhmFrameProjetDoc* reopened = Only();
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->GetPathName(), path);
    EXPECT_EQ(reopened->GetController()->GetReference().toStdString(), reference.toStdString());
    EXPECT_FALSE(static_cast<k52::ui::Document*>(reopened)->IsModified());
    EXPECT_TRUE(host.shown().empty()) << host.shown().front().text.toStdString();
}

// A picture placed in a project travels in the project file: saving needs
// no longer the image file, and the project opens with the same picture.
TEST_F(CatalogueWorkshop, PicturesTravelInTheProjectEvenWhenTheirFileIsGone)
{
    ASSERT_TRUE(loaded);
    ASSERT_TRUE(LibrariesLoaded());
    CIhmFrameProjetDoc* project = NewProject();
    ASSERT_TRUE(project);
    auto* store = dynamic_cast<CGfxPictureSection*>(project->GetPictureStore());
    ASSERT_NE(store, nullptr);
    EXPECT_NE(GetGfxAppHost(), nullptr);  // frames ask the views to refresh

    QTemporaryDir folder;
    const QString image = folder.filePath(QStringLiteral("pump.png"));
    // The source is 30 by 20, deliberately unlike the size of the block bitmap expected at the
    // end. A picture handed back unscaled would fail that check.
    QImage pump(30, 20, QImage::Format_RGB32);
    pump.fill(qRgb(0, 120, 200));
    ASSERT_TRUE(pump.save(image, "PNG"));
    CGfxBitmapInfo& entry = gfxpicture::FindOrLoad(*project->GetPictures(), image);
    // Bytes and id are copied out of the entry, which lives in the project's picture list. They
    // serve as the reference after that project is closed and the image file is gone.
    const QByteArray bytes = entry.bytes;
    const std::uint32_t id = entry.id;
    ASSERT_FALSE(bytes.isEmpty());
    IFctPictureEntry* shared = store->FindByNameAndId(image, id);
    ASSERT_NE(shared, nullptr);
    // A bare object plays the part of an element that uses the picture. It is registered before
    // both saves and removed before Open closes the project, so the entry is not left with this
    // local as a user.
    CBaseObjet user;
    shared->AddUser(&user);

    const QString path = folder.filePath(QStringLiteral("Pictures.pk7"));
    ASSERT_TRUE(SaveAs(path));
    ASSERT_TRUE(QFile::remove(image));
    // Save As has just left the document unmodified. Setting the flag gives the plain Save a
    // changed document to write, this time with the image file already removed.
    static_cast<k52::ui::Document*>(project)->SetModifiedFlag(true);
    ASSERT_TRUE(Run(CIhmFrameProjetDoc::kCmdFileSave));
    EXPECT_TRUE(host.shown().empty()) << host.shown().front().text.toStdString();
    shared->RemoveUser(&user);

    ASSERT_TRUE(Run(CAppFileCommands::kCmdFileOpen));
    CIhmFrameProjetDoc* reopened = Only();
    ASSERT_TRUE(reopened);
    ASSERT_NE(reopened->GetPictures(), nullptr);
    IFctPictureStore* reopenedStore = reopened->GetPictureStore();
    ASSERT_NE(reopenedStore, nullptr);
    IFctPictureEntry* back = reopenedStore->FindByNameAndId(image, id);
    ASSERT_NE(back, nullptr);
    // The image file no longer exists, so these bytes can have come from nowhere but the project
    // file. They are compared as stored, not as decoded pixels, which shows that the picture was
    // kept byte for byte.
    EXPECT_EQ(reopened->GetPictures()->FindById(id)->bytes, bytes);
    const k52::platform::PictureHandle block = back->MakeBlockBitmap();
    ASSERT_FALSE(block.IsNull());
    // MakeBlockBitmap gives a square of 43 by 43 for a source of 30 by 20, so its size is that of
    // the block's picture and not that of the image.
    EXPECT_EQ(k52::platform::GetQtImage(block)->size(), QSize(43, 43));
}

// The program configuration sheet on a catalogue controller: a new cycle
// factor warns once and is one step; a title with characters outside Latin-1
// but within Windows-1252 comes back after Save As and Open.
TEST_F(CatalogueWorkshop, ProgramConfigurationChangesOneStepAndSurvivesSaving)
{
    ASSERT_TRUE(loaded);
    CIhmFrameProjetDoc* project = NewProject();
    ASSERT_TRUE(project);
    const std::uint16_t cycle = project->GetCycleFactor();
    {
        // The hook takes the place of the dialog's modal run: it receives the dialog, works its
        // fields and returns the value the caller sees as the result. It stays in force until the
        // scope object is destroyed, hence the inner braces.
        k52::ui::ModalHookScope hook([&](QDialog& dialog) {
            auto& sheet = dynamic_cast<CIhmConfigProgSheet&>(dialog);
            sheet.show();
            CIhmConfigProgPage2& page = sheet.Configuration();
            EXPECT_GT(page.m_maxFactor, page.m_minFactor);
            // Picks a factor inside the limits that differs from the present one. With limits 1
            // and 5, a cycle of 5 gives 1, and a cycle of 2 gives 5. This relies on the maximum
            // being above the minimum, which the line before checks.
            const int other = cycle == page.m_maxFactor ? page.m_minFactor : page.m_maxFactor;
            page.Item<QLineEdit>(8271)->setText(QString::number(other));
            sheet.SetActivePage(0);
            // The letter é has the same code in Latin-1 and Windows-1252, 0xE9, but the euro sign
            // exists just in the latter, as 0x80. A title saved as Latin-1 would lose it, so the
            // last comparison would fail.
            sheet.Properties().Item<QLineEdit>(8282)->setText(QStringLiteral("Pompe é€"));
            sheet.OnCommand(k52::ui::kIdOk);
            return sheet.result();
        });
        ASSERT_TRUE(Run(kDocCmdPropertiesConfig));
    }
    EXPECT_NE(project->GetCycleFactor(), cycle);
    // Exactly one message, and it is the warning about the cycle. The list keeps growing through a
    // test, so a second warning on OK would show here as a count of 2.
    ASSERT_EQ(host.shown().size(), 1u);
    EXPECT_EQ(host.shown()[0].text, LoadResString(36170));
    ASSERT_TRUE(Run(kCmdUndo));
    EXPECT_EQ(project->GetCycleFactor(), cycle);
    // The redo is needed for what follows as well: it brings back the new title along with the new
    // factor, and that title is what the saved file must give back.
    ASSERT_TRUE(Run(kCmdRedo));

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Titre.pk7"));
    ASSERT_TRUE(SaveAs(path));
    ASSERT_TRUE(Run(CAppFileCommands::kCmdFileOpen));
    CIhmFrameProjetDoc* reopened = Only();
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->GetProjectName(), QStringLiteral("Pompe é€"));
}

// A custom label chosen with a new title: undo takes the title back and
// redo brings it again, the label staying as chosen throughout, for it
// belongs to no step.
TEST_F(CatalogueWorkshop, UndoAndRedoOfThePropertiesLeaveTheLabelAsChosen)
{
    ASSERT_TRUE(loaded);
    CIhmFrameProjetDoc* project = NewProject();
    ASSERT_TRUE(project);
    constexpr int kTitle = 8282;
    constexpr int kDefaultLabel = 2361;
    constexpr int kCustomLabel = 2362;
    constexpr int kLabel = 2310;
    // Opens the properties sheet by its command, hands it to `act`, and returns whether the
    // command ran. That is not whether the user accepted: closing the sheet with Cancel still
    // gives true, as `shown` below relies on.
    const auto properties = [&](const std::function<void(CIhmConfigProgSheet&)>& act) {
        k52::ui::ModalHookScope hook([&](QDialog& dialog) {
            auto* sheet = dynamic_cast<CIhmConfigProgSheet*>(&dialog);
            // A pointer cast, so another dialog is answered with Cancel instead of throwing inside
            // the hook. The cast to int on that return is needed because both returns of the
            // lambda must have the same type.
            if (!sheet)
                return static_cast<int>(k52::ui::kIdCancel);
            sheet->show();
            // A field has the keyboard focus just while its window is active, and the helpers
            // below work with real clicks and key presses, so the sheet must be active before
            // `act` starts.
            EXPECT_TRUE(QTest::qWaitForWindowActive(sheet));
            act(*sheet);
            return sheet->result();
        });
        return Run(kDocCmdProperties);
    };
    // Clicks near the left edge at mid-height, for instance at (4, 10) in a widget 20 high. A
    // radio button reacts on its mark and text, not over its whole width, so a click in the centre
    // of a wide one could miss.
    const auto click = [](QWidget* widget) {
        QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(4, widget->height() / 2));
    };
    // The click gives the field the focus and Ctrl+A selects the old text, so that the typed keys
    // replace it. Without the selection they would be inserted into what was there.
    const auto typeInto = [&](QWidget* field, const QString& text) {
        click(field);
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, text);
    };
    // What the properties page shows: the title, the label chosen, the label.
    struct Shown {
        QString title;
        bool custom = false;
        QString label;
    };
    // Reads the page as the user would see it and leaves by Cancel. That matters for the order of
    // the test: it is called between undo and redo, where accepting a change would start a new
    // step and the redo would be lost. The checks inside are EXPECT because ASSERT cannot be used
    // in a lambda that returns a value.
    const auto shown = [&] {
        Shown seen;
        EXPECT_TRUE(properties([&](CIhmConfigProgSheet& sheet) {
            CIhmConfigProgPage1& page = sheet.Properties();
            seen.title = page.Item<QLineEdit>(kTitle)->text();
            seen.custom = page.Item<QRadioButton>(kCustomLabel)->isChecked();
            // The two buttons must disagree, which proves that exactly one of them is chosen;
            // `custom` alone then tells which.
            EXPECT_NE(seen.custom, page.Item<QRadioButton>(kDefaultLabel)->isChecked());
            seen.label = page.Item<QLineEdit>(kLabel)->text();
            QWidget* cancel = sheet.GetDlgItem(k52::ui::kIdCancel);
            QTest::mouseClick(cancel, Qt::LeftButton, {}, cancel->rect().center());
        }));
        return seen;
    };
    const QString title = shown().title;
    // The new title must differ from the one at the start, or the later check that undo brought
    // the old title back would prove nothing.
    ASSERT_NE(title, QStringLiteral("Station Nord"));

    ASSERT_TRUE(properties([&](CIhmConfigProgSheet& sheet) {
        CIhmConfigProgPage1& page = sheet.Properties();
        typeInto(page.GetDlgItem(kTitle), QStringLiteral("Station Nord"));
        click(page.GetDlgItem(kCustomLabel));
        typeInto(page.GetDlgItem(kLabel), QStringLiteral("PompeNord 12"));
        QWidget* ok = sheet.GetDlgItem(k52::ui::kIdOk);
        QTest::mouseClick(ok, Qt::LeftButton, {}, ok->rect().center());
    }));
    // The menu text names the step that undo would take back, with its access key and, after the
    // tab, its shortcut. The text is optional; value_or turns a missing one into an empty string,
    // which fails the comparison instead of being read without a value.
    EXPECT_EQ(State(kDocCmdUndo).text.value_or(QString()), QStringLiteral("&Annuler Propriétés\tCtrl+Z"));

    ASSERT_TRUE(Run(kDocCmdUndo));
    const Shown undone = shown();
    EXPECT_EQ(undone.title, title);
    EXPECT_TRUE(undone.custom) << "undo took the label choice back";
    EXPECT_EQ(undone.label, QStringLiteral("PompeNord 12"));

    ASSERT_TRUE(Run(kDocCmdRedo));
    const Shown redone = shown();
    EXPECT_EQ(redone.title, QStringLiteral("Station Nord"));
    EXPECT_TRUE(redone.custom);
    EXPECT_EQ(redone.label, QStringLiteral("PompeNord 12"));
    EXPECT_TRUE(host.shown().empty());
}

// The index is the count before Add, so a directory that starts empty numbers its recipients 0, 1,
// 2 in the order they are added. The index is held in 8 bits, which limits this numbering to 256
// recipients. The new object is handed to the directory, and nothing here deletes it.
void AddRecipient(CBaseAnnuaireDestinataire& directory, const QString& name)
{
    auto* recipient = new CBaseDestinataire;
    recipient->SetIndex(static_cast<std::uint8_t>(directory.GetCount()));
    recipient->SetName(name);
    recipient->SetStatus(2);
    directory.Add(recipient);
}

// A workshop whose application phone book starts and ends empty.
struct PhoneBookWorkshop : CatalogueWorkshop {
    // The directory belongs to the application and outlives the fixture, so names left in it would
    // reach the next test. The destructor clears it even when an assertion ends a test early.
    PhoneBookWorkshop() { phoneBook.DeleteAll(); }
    ~PhoneBookWorkshop() override { phoneBook.DeleteAll(); }
    // Declared below the constructor but bound before its body runs, since member initialisers
    // come first; DeleteAll therefore already has its directory.
    CBaseAnnuaireDestinataire& phoneBook = GetAppRecipientDirectory();
};

// The directory command's dialog side on the active project: after OK the
// application's directory, the project's recipients and its image agree.
TEST_F(PhoneBookWorkshop, DirectoryDialogResultReachesTheProjectAndThePhoneBook)
{
    ASSERT_TRUE(loaded);
    CIhmFrameProjetDoc* project = NewProject();
    ASSERT_TRUE(project);
    // The project's daughter-board image, which holds the recipients together with the references
    // to them by index. The dialog's result has to renumber those references when a recipient is
    // removed.
    CProgCarteFille& image = *project->GetCarteFille();
    CBaseAnnuaireDestinataire projectRecipients;
    for (const char* name : {"Anne", "Bruno", "Chloé"})
        AddRecipient(projectRecipients, QString::fromUtf8(name));
    projectRecipients.GetAt(0)->SetEmail(QStringLiteral("anne@@x"));  // fails its check
    image.RecipientsFromDirectory(projectRecipients);
    image.SetSmtpRecipient(0);
    image.Messages().Messages[0].Kind = 1;
    // Points at index 2, Chloé, the recipient after the one to be deleted. This makes the message
    // depend on the renumbering.
    image.Messages().Messages[0].Destinations[0] = 2;
    // Eight bytes are the seven letters and the closing zero, which the later string comparison
    // needs. The field has nothing to do with recipients and is there to show that accepting the
    // dialog leaves other settings alone.
    std::memcpy(image.Settings().Datalog.FileName, "journal", 8);

    // Deletes the second row, Bruno. The cast is to a reference, so a dialog of another type
    // throws here, and the static_cast used after this helper can rely on the type.
    const auto deleteSecond = [](QDialog& shown) {
        auto& d = dynamic_cast<CIhmDlgAnnuaireDestinataire&>(shown);
        d.List().setCurrentItem(d.List().topLevelItem(1));
        d.OnDelete();
    };
    {
        // Cancel changes nothing, not even the phone book's order.
        k52::ui::ModalHookScope cancel([&](QDialog& shown) {
            deleteSecond(shown);
            return int{k52::ui::kIdCancel};
        });
        EXPECT_EQ(RunRecipientDirectory(phoneBook, project), k52::ui::kIdCancel);
        // Three and not zero: the phone book was empty, but it takes the project's recipients
        // before the dialog opens. The deletion made inside the dialog is dropped on Cancel.
        EXPECT_EQ(phoneBook.GetCount(), 3);
        EXPECT_EQ(image.Messages().Messages[0].Destinations[0], 2);
        EXPECT_EQ(image.GetSmtpRecipient(), 0);
    }
    k52::ui::ModalHookScope ok([&](QDialog& shown) {
        deleteSecond(shown);
        static_cast<CIhmDlgAnnuaireDestinataire&>(shown).OnCommand(k52::ui::kIdOk);
        return shown.result();
    });
    EXPECT_EQ(RunRecipientDirectory(phoneBook, project), k52::ui::kIdOk);
    ASSERT_EQ(phoneBook.GetCount(), 2);
    // With Bruno at 1 gone, Chloé moves from 2 to 1. The message's destination must follow her,
    // from 2 to 1, or it would point past the end of a directory of two.
    EXPECT_EQ(phoneBook.FindByIndex(1)->GetName(), QString::fromUtf8("Chloé"));
    EXPECT_EQ(image.CompareWithDirectory(phoneBook), 0);
    EXPECT_EQ(image.Messages().Messages[0].Destinations[0], 1);
    // Anne is still at index 0, so this is not a matter of renumbering: her e-mail address fails
    // its check, and the image no longer keeps her as its SMTP recipient.
    EXPECT_EQ(image.GetSmtpRecipient(), kCarteFilleNone);
    EXPECT_STREQ(reinterpret_cast<const char*>(image.Settings().Datalog.FileName), "journal");

    // One undo step brings the references, the recipients and the sender back.
    ASSERT_TRUE(project->CanUndo());
    ASSERT_TRUE(project->Undo());
    // The image is fetched again after Undo instead of using the earlier reference, since
    // restoring a snapshot may replace the object.
    CProgCarteFille& restored = *project->GetCarteFille();
    EXPECT_EQ(restored.Messages().Messages[0].Destinations[0], 2);
    EXPECT_EQ(restored.GetSmtpRecipient(), 0);
    // The local directory still holds the three original recipients, the dialog having worked on
    // the phone book, so it serves as the reference for what undo must restore.
    EXPECT_EQ(restored.CompareWithDirectory(projectRecipients), 0);
}

// The menu's directory command opens the dialog on the phone book, which
// takes the active project's recipients first.
TEST_F(PhoneBookWorkshop, TheDirectoryCommandShowsTheActiveProjectsRecipients)
{
    ASSERT_TRUE(loaded);
    CIhmFrameProjetDoc* project = NewProject();
    ASSERT_TRUE(project);
    CBaseAnnuaireDestinataire projectRecipients;
    for (const char* name : {"Anne", "Bruno"})
        AddRecipient(projectRecipients, QString::fromUtf8(name));
    project->GetCarteFille()->RecipientsFromDirectory(projectRecipients);

    // Starts at -1 so that a dialog that never opened can be told from one that opened with an
    // empty list.
    int shownRows = -1;
    k52::ui::ModalHookScope cancel([&](QDialog& shown) {
        shownRows = dynamic_cast<CIhmDlgAnnuaireDestinataire&>(shown).List().topLevelItemCount();
        return int{k52::ui::kIdCancel};
    });
    ASSERT_TRUE(Run(CAppFileCommands::kCmdRecipientDirectory));
    EXPECT_EQ(shownRows, 2);
    EXPECT_EQ(phoneBook.GetCount(), 2);
}

// What an opened project whose recipients differ from the phone book asks.
TEST_F(PhoneBookWorkshop, AProjectWithOtherRecipientsAsksWhichToKeep)
{
    ASSERT_TRUE(loaded);

    CIhmFrameProjetDoc* project = NewProject();
    ASSERT_TRUE(project);
    CBaseAnnuaireDestinataire projectRecipients;
    AddRecipient(projectRecipients, QStringLiteral("Élodie"));
    project->GetCarteFille()->RecipientsFromDirectory(projectRecipients);

    // "Yes": the project's recipients become the application's.
    host.Answer(k52::platform::kAnswerYes);
    project->SyncRecipientDirectory(true, false);
    ASSERT_EQ(host.shown().size(), 1u);
    EXPECT_EQ(host.shown()[0].text, LoadResString(41961));
    ASSERT_EQ(phoneBook.GetCount(), 1);
    EXPECT_EQ(phoneBook.GetAt(0)->GetName(), QStringLiteral("Élodie"));

    // Agreeing recipients ask nothing.
    project->SyncRecipientDirectory(true, false);
    // The count of shown messages runs over the whole test: 1 after the first question, still 1
    // here as the two directories now agree, and 2 after the next question.
    EXPECT_EQ(host.shown().size(), 1u);

    // "No": the project takes the application's directory.
    phoneBook.DeleteAll();
    // The phone book is refilled with names the project does not have, because after "Yes" both
    // sides held the same recipient and no question would come.
    AddRecipient(phoneBook, QStringLiteral("Paul"));
    AddRecipient(phoneBook, QStringLiteral("Zoé"));
    host.Answer(k52::platform::kAnswerNo);
    project->SyncRecipientDirectory(true, false);
    ASSERT_EQ(host.shown().size(), 2u);
    EXPECT_EQ(project->GetCarteFille()->CompareWithDirectory(phoneBook), 0);
    EXPECT_EQ(phoneBook.GetCount(), 2);
    EXPECT_EQ(host.unused(), 0u);
}

// Uses the plain fixture, which loads no catalogue. The assertion comes first because a catalogue
// left over from another test would make the second check meaningless.
TEST_F(WorkshopFixture, WithoutACatalogueThereIsNoFirstChoice)
{
    ASSERT_EQ(GetDevCatalogue(), nullptr);
    EXPECT_EQ(FirstChoiceController(), nullptr);
}

}  // namespace

// The help answers on the terminal, without a display, in the session's
// language, and ends with status 0; every switch has its line.
TEST(OstraneHelp, ListsTheSwitchesAndExits)
{
    QTemporaryDir home;
    struct Case {
        QString argument;
        QString locale;
        QString firstLine;
    };
    // Each spelling of the switch is paired with another locale, so three runs cover both. The "C"
    // locale gets the English text, as en_US does.
    const Case cases[] = {
        {QStringLiteral("--help"), QStringLiteral("fr_FR.UTF-8"), QStringLiteral("Utilisation : Ostrane [options] [projet.pk7]")},
        {QStringLiteral("-h"), QStringLiteral("en_US.UTF-8"), QStringLiteral("Usage: Ostrane [options] [project.pk7]")},
        {QStringLiteral("-?"), QStringLiteral("C"), QStringLiteral("Usage: Ostrane [options] [project.pk7]")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument.toStdString() + " " + c.locale.toStdString());
        const batch::Outcome help = batch::RunOstrane(home.path(), {c.argument}, [&c](QProcessEnvironment& env) {
            // LC_ALL, LC_MESSAGES and LANGUAGE take precedence over LANG, so they are removed to
            // let the case's locale decide. The display variables go too, along with
            // QT_QPA_PLATFORM, so a platform chosen for the test run itself cannot help the
            // program start.
            for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE", "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
                env.remove(QString::fromLatin1(name));
            env.insert(QStringLiteral("LANG"), c.locale);
        });
        EXPECT_EQ(help.exitCode, 0);
        const QStringList lines = help.output.split(u'\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 11) << help.output.toStdString();
        EXPECT_EQ(lines[0], c.firstLine);
        // Each option must open exactly one line after an indent of two spaces. The text is
        // escaped because the question mark of "-?" would otherwise make the hyphen optional in
        // the pattern. The blank after a short switch such as "-c" keeps a longer word from
        // matching.
        for (const char* option : {"-c ", "-a ", "-f ", "-g ", "-s ", "-o ", "-INSTRU", "-E, -r, -w", "-h, --help, -?"})
            EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral("^  ") + QRegularExpression::escape(QString::fromLatin1(option)))).size(), 1)
                << option;
    }
}

// Runs the real program as a separate process three times: a compilation, a compilation of a file
// that does not exist, and a task with its log sent to a file. The exit codes separate the
// results: 0 for the first and third, 1 for the missing project.
TEST_F(CatalogueWorkshop, TheProgramCompilesASavedProjectAndRunsATaskWithoutAWindow)
{
    ASSERT_TRUE(loaded);
    ASSERT_TRUE(LibrariesLoaded());
    CIhmFrameProjetDoc* project = NewProject();
    ASSERT_TRUE(project);
    QTemporaryDir home;
    const QString path = home.filePath(QStringLiteral("Essai.pk7"));
    ASSERT_TRUE(SaveAs(path));
    workshop->DocTemplate()->Delete();
    const QDateTime old = QDateTime::currentDateTime().addDays(-1);
    {
        // Setting the file time needs an open file. ReadWrite keeps the contents, whereas
        // WriteOnly alone would empty the project. The braces close the file before the program
        // opens it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(old, QFileDevice::FileModificationTime));
    }

    const batch::Outcome compiled = batch::RunOstrane(home.path(), {QStringLiteral("-c"), path});
    EXPECT_EQ(compiled.exitCode, 0);
    QFile errors(home.filePath(QStringLiteral("Erreur.txt")));
    ASSERT_TRUE(errors.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(errors.readAll()).startsWith(path));
    // The file was dated one day back so that a new save shows clearly; without that, a save
    // within the same clock tick could look like no save at all.
    EXPECT_GT(QFileInfo(path).lastModified(), old) << "the compiled project is saved";

    const batch::Outcome missing =
        batch::RunOstrane(home.path(), {QStringLiteral("-c"), home.filePath(QStringLiteral("missing.pk7"))});
    EXPECT_EQ(missing.exitCode, 1);

    const QString out = home.filePath(QStringLiteral("out.txt"));
    const batch::Outcome task = batch::RunOstrane(home.path(), {QStringLiteral("-f"), QStringLiteral("x"),
                                                                QStringLiteral("-o"), out});
    EXPECT_EQ(task.exitCode, 0);
    // With -o the log goes to the named file, so nothing may appear on the program's own output.
    EXPECT_TRUE(task.output.isEmpty()) << task.output.toStdString();
    QFile log(out);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(text.startsWith(QStringLiteral("------\n"))) << text.toStdString();
    // Searched for inside the log, not compared from its start, because a time stamp that changes
    // with each run stands between the dashes and this text.
    EXPECT_TRUE(text.contains(QStringLiteral("\nMise a jour du contrôleur.\nMise à jour du firmware pour contrôleur K7 : x\n")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("\n==> Exécution terminée avec succès.\n")));
}

// A Modbus TCP client block of a new project: its dialog puts the server and
// the request into the project's daughter-board image, which Save and Open
// give back; a second block on the same server shares it.
TEST_F(CatalogueWorkshop, AModbusClientsServerAndRequestTravelInTheProject)
{
    ASSERT_TRUE(loaded);
    ASSERT_TRUE(LibrariesLoaded());
    CBlockLibraryRegistration blocks;  // the standard blocks and their models, as at start-up
    CIhmFrameProjetDoc* project = NewProject();
    ASSERT_TRUE(project);
    IFctHost* previousHost = GetFctHost();
    CQtFctHost blockHost(MakeBlockParamDialog);
    // The function host is shared by the whole process and this one is a local, so the previous
    // host is put back once the dialogs are done. The page factory is held by a scope object
    // instead.
    SetFctHost(&blockHost);
    CFctPageFactoryScope pages(&GetBlockPageFactory());
    auto* program = dynamic_cast<CFctGestFonction*>(project->GetBlockList());
    ASSERT_NE(program, nullptr);
    const auto addBlock = [&] {
        CFctBase* block = CFctGestFonction::CreateFonction(138);  // word output, Modbus TCP
        EXPECT_TRUE(block->TryCreateInstance());
        program->InsertFonction(block, true, 0);
        return block;
    };
    // Fills in the Modbus page of one block and accepts the dialog. `ran` becomes true just when
    // the hook was reached and found the page, so a dialog that did not open, or opened without
    // that page, fails the check at the end.
    const auto edit = [&](CFctBase& block, const QString& range) {
        bool ran = false;
        k52::ui::ModalHookScope hook([&](QDialog& dialog) {
            auto& host = dynamic_cast<CIhmDlgParam&>(dialog);
            host.Sheet().SetActivePage(1);
            auto* page = dynamic_cast<CIhmParamFbdModbusClient*>(host.Sheet().GetPage(1));
            ran = page != nullptr;
            if (!page)
                return dialog.result();
            auto* list = page->Item<QComboBox>(CIhmParamFbdModbusClient::kRangeList);
            list->setCurrentIndex(list->findText(range));
            // Changing the index from code does not send `activated`, which Qt keeps for a choice
            // made by the user, so the signal is sent by hand for the page to react. The same
            // holds for setText and editingFinished below.
            emit list->activated(list->currentIndex());
            page->Item<QRadioButton>(2154)->click();  // "Adresse IP"
            qobject_cast<k52::ui::IpAddressEdit*>(page->GetDlgItem(CIhmParamFbdModbusClient::kIpAddress))
                ->SetAddress(0x0A000102);
            for (const auto& [id, text] : {std::pair{CIhmParamFbdModbusClient::kStartEdit, "10"},
                                           std::pair{CIhmParamFbdModbusClient::kQuantityEdit, "3"}}) {
                auto* field = page->Item<QLineEdit>(id);
                field->setText(QString::fromLatin1(text));
                emit field->editingFinished();
            }
            host.OnCommand(k52::ui::kIdOk);
            return dialog.result();
        });
        block.ShowParamDialog(0);
        EXPECT_TRUE(ran);
    };
    // Two blocks with separate ranges of eight but the same server address. The image must end
    // with two requests and one server, not two.
    edit(*addBlock(), QStringLiteral("237-244"));
    edit(*addBlock(), QStringLiteral("245-252"));
    SetFctHost(previousHost);
    // Used on the project before saving and again on the reopened one, so both are held to the
    // same expectations. The server's key is taken from the map, as its value does not matter,
    // just that both requests carry it.
    const auto check = [](CProgCarteFille& carte) {
        ASSERT_EQ(carte.ModbusServers().size(), 1u);
        const ModbusServerRecord& server = *carte.ModbusServers().begin()->second;
        EXPECT_EQ(std::uint32_t{server.Address}, 0x0A000102u);
        for (const std::uint32_t id : {32u, 33u}) {
            const ModbusClientRecord* request = carte.FindModbusBlock(id);
            ASSERT_NE(request, nullptr) << id;
            // The start typed as "10" is read as hexadecimal: the expected record contains 16 and
            // nowhere ten. The quantity "3" stays 3.
            const ModbusClientRecord expected{id, carte.ModbusServers().begin()->first, 0x10, 3, 16};
            EXPECT_TRUE(CompareModbusBlock(request, &expected)) << id;
        }
    };
    check(*project->GetCarteFille());

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Modbus.pk7"));
    ASSERT_TRUE(SaveAs(path));
    ASSERT_TRUE(Run(CAppFileCommands::kCmdFileOpen));
    CIhmFrameProjetDoc* reopened = Only();
    ASSERT_TRUE(reopened);
    check(*reopened->GetCarteFille());
}

// Runs the batch road inside this process, with its texts, clock and output replaced, so the
// complete log can be compared. The project is saved first because the road is given a path and
// opens the file itself.
TEST_F(CatalogueWorkshop, TheWorkshopsRoadOpensTheProgramOfTaskAAndEndsTheFrame)
{
    ASSERT_TRUE(loaded);
    ASSERT_TRUE(LibrariesLoaded());
    ASSERT_TRUE(NewProject());
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Essai.pk7"));
    ASSERT_TRUE(SaveAs(path));
    // The new project's link is the first serial port: here it names no
    // device, so the write fails at once and no port of the machine is used.
    linktest::TempConfig config;
    config.WriteIni("[SerialPorts]\nCOM1=/dev/k52-no-such-device\n");

    auto* road = dynamic_cast<CBatchRoad*>(workshop->BatchRoad());
    ASSERT_TRUE(road);
    // A second call must give the same object, or the context filled in below would belong to a
    // road other than the workshop's.
    EXPECT_EQ(workshop->BatchRoad(), road);
    std::array<QString, 5> texts;
    texts[CDevCommandLine::kUserProgram] = path;
    QString log;
    // The context keeps a pointer to this local array, and the output function a reference to
    // `log`, so both must live until Run has returned.
    road->Context().texts = &texts;
    road->Context().timeStamp = [] { return QStringLiteral("STAMP"); };
    road->Context().standardOutput = [&log](const QByteArray& bytes) { log += QString::fromUtf8(bytes); };
    // No connection to a controller here: the write fails after the open.
    EXPECT_EQ(road->Run(), 0);
    // The link's error, a question nobody is there to answer, is in the log:
    // the port not opened, then why.
    EXPECT_TRUE(log.startsWith(QStringLiteral("------\nSTAMP\nChargement d'un programme utilisateur.\n") + path +
                               QStringLiteral("\nImpossible d'ouvrir le port de communication COM1. Veuillez "
                                              "vérifier qu'il n'est pas utilisé par une autre application.\n\n"
                                              "Le port série COM1 n'a pas de périphérique")))
        << log.toStdString();
    // Run returned 0 although the task failed: the failure is told by this last line of the log
    // and not by the return value.
    EXPECT_TRUE(log.endsWith(QStringLiteral("(erreur n° DC46_86)\nErreur\n\n==> Erreur lors de l'exécution de la tâche.\n")))
        << log.toStdString();
    EXPECT_FALSE(workshop->Exists()) << "the road removed the main frame";
    EXPECT_EQ(AppIsSilentMode(), 0);
}

// The diagram view of a project in the real window: the edit commands run
// through the frame, each is one undo step that undo takes back from the
// document's snapshot, and the view's lists travel in the project file.
TEST_F(CatalogueWorkshop, TheProgramSheetCopiesPastesErasesUndoesAndKeepsItsObjectsInTheFile)
{
    ASSERT_TRUE(loaded);
    ASSERT_TRUE(LibrariesLoaded());
    CIhmFrameProjetDoc* project = NewProject();
    ASSERT_TRUE(project);
    // Asks the document for its view at each call. The test needs this after undo and after Open,
    // when an earlier pointer may no longer be the project's view.
    const auto sheetOf = [](CIhmFrameProjetDoc* document) {
        return dynamic_cast<CIhmBaseView*>(document->GetWindowObjectPart(kViewEdit));
    };
    CIhmBaseView* view = sheetOf(project);
    ASSERT_NE(view, nullptr);
    // Edit commands sent to the frame reach the view through its active child, so this link has to
    // be in place before Copy is run.
    EXPECT_EQ(Frame().GetActiveChild().viewCommands, static_cast<const k52::ui::CommandTarget*>(view));
    view->SetSheetRect({121, 22, 1121, 722}, false);
    // Keeps just the rectangles of this one kind, as the sheet holds other elements too, such as
    // its terminals. The kind is tested before the static_cast, which checks nothing itself.
    const auto shapes = [](CIhmBaseView* sheet) {
        std::vector<BaseRect> rects;
        for (CBaseObjet* element : sheet->Objects().Elements())
            if (element->GetKind() == gfxkind::kCarre)
                rects.push_back(static_cast<CGfxObjet*>(static_cast<CGfxCarre*>(element))->Rect());
        return rects;
    };
    CGfxCarre* first = CreateGfxCarre({200, 100}, {60, 40}, false, true, 1, 0, 0xFF, 0);
    CGfxCarre* second = CreateGfxCarre({400, 100}, {60, 40}, false, true, 1, 0, 0xFF00, 0);
    view->Objects().Add(first);
    view->Objects().Add(second);
    // Just the first square is marked, so Copy and Paste add one: 2 become 3. Paste leaves the new
    // square selected, so erasing brings the count back to 2, and undo to 3.
    view->AddSelectionMark(first);

    ASSERT_TRUE(Run(57634));  // copy
    ASSERT_TRUE(Run(57637));  // paste
    ASSERT_EQ(shapes(view).size(), 3u);
    EXPECT_EQ(project->GetUndoName(), QStringLiteral("Coller"));
    ASSERT_TRUE(Run(57632));  // erase the pasted one, still selected
    EXPECT_EQ(shapes(view).size(), 2u);
    EXPECT_EQ(project->GetUndoName(), QStringLiteral("Effacer"));
    ASSERT_TRUE(Run(kCmdUndo));
    view = sheetOf(project);
    // Taken after the undo, as the reference for the file. The later comparison covers the order
    // of the squares as well as their rectangles.
    const std::vector<BaseRect> kept = shapes(view);
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(project->GetUndoName(), QStringLiteral("Coller"));

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Sheet.pk7"));
    ASSERT_TRUE(SaveAs(path));
    ASSERT_TRUE(Run(CAppFileCommands::kCmdFileOpen));
    CIhmFrameProjetDoc* reopened = Only();
    ASSERT_TRUE(reopened);
    CIhmBaseView* back = sheetOf(reopened);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(shapes(back), kept);
    // The width comes back; the terminals' layout fits the bottom to its columns.
    const BaseRect sheet = back->GetGrille()->GetRect();
    // The bottom is set to 0 on both sides to leave it out of the comparison; the line below
    // checks separately that it is at least 372, that is 350 under the top at 22.
    EXPECT_EQ((BaseRect{sheet.left, sheet.top, sheet.right, 0}), (BaseRect{121, 22, 1121, 0}));
    EXPECT_GE(sheet.bottom, 372);
    EXPECT_NE(back->GetSavedPlacement(), nullptr);
    EXPECT_TRUE(host.shown().empty()) << host.shown().front().text.toStdString();
}

// Two blocks of the catalogue on the program sheet (the test catalogue's
// models carry no pins, so nothing links them): a copied block pastes as a
// new block of the program under a new number, at the paste point moved by
// (12, 12) and snapped; erase and undo go through the document; the file
// keeps the blocks.
TEST_F(CatalogueWorkshop, TheProgramSheetPastesABlockUnderANewNumberAtTheNextPastePoint)
{
    CBlockLibraryRegistration library;  // the standard blocks and their models, as at start-up
    ASSERT_TRUE(loaded);
    ASSERT_TRUE(LibrariesLoaded());
    CIhmFrameProjetDoc* project = NewProject();
    ASSERT_TRUE(project);
    auto* view = dynamic_cast<CIhmBaseView*>(project->GetWindowObjectPart(kViewEdit));
    ASSERT_NE(view, nullptr);
    view->SetSheetRect({121, 22, 1121, 722}, false);
    constexpr std::uint16_t kOrType = 25;
    auto* program = static_cast<CFctGestFonction*>(project->GetBlockList());
    // Puts the block into the program and its drawing into the view. Both are needed, since the
    // commands below must keep the two in step: the test counts blocks in the program and looks
    // for drawings in the view.
    const auto place = [&](BasePoint at) {
        CFctBase* block = CFctGestFonction::CreateFonction(kOrType);
        block->LoadModel();
        block->TryCreateInstance();
        program->InsertFonction(block, true, 0);
        auto* graphic = dynamic_cast<CGfxFonction*>(block->CreateGfxFonction());
        view->Objects().Add(graphic);
        graphic->MoveTo(at);
        GetFctGfxFactory()->AddConnexionsToView(graphic);
        return graphic;
    };
    CGfxFonction* first = place({220, 110});
    CGfxFonction* second = place({440, 110});
    ASSERT_TRUE(first && second);
    const int blocks = program->GetCount();
    ASSERT_EQ(blocks, 2);

    view->AddSelectionMark(first);
    BaseRect bounds{};
    // Records the box around the marked block before the copy, because Paste moves the selection
    // to the new block. The box is needed later to work out where the block sat inside it.
    view->Selection().CollectDragRects(bounds, nullptr, 0xFFFF);
    view->SetPastePoint({300, 300});
    ASSERT_TRUE(Run(57634));  // copy
    ASSERT_TRUE(Run(57637));  // paste
    EXPECT_EQ(project->GetUndoName(), QStringLiteral("Coller"));
    ASSERT_EQ(program->GetCount(), blocks + 1);
    CGfxFonction* pasted = nullptr;
    // The pasted drawing is recognised as the one that is neither of the two placed by the test.
    // This still works by pointer because no undo has run yet.
    for (CBaseObjet* element : view->Objects().Elements())
        if (auto* graphic = dynamic_cast<CGfxFonction*>(element); graphic && graphic != first && graphic != second)
            pasted = graphic;
    ASSERT_NE(pasted, nullptr);
    ASSERT_NE(pasted->GetGraphicBlock(), nullptr);
    EXPECT_TRUE(program->Find(pasted->GetGraphicBlock()));
    EXPECT_NE(pasted->GetGraphicBlock()->GetNumber(), first->GetGraphicBlock()->GetNumber());
    EXPECT_NE(pasted->GetGraphicBlock()->GetNumber(), second->GetGraphicBlock()->GetNumber());
    // The pasted box lands on the grid cell of the paste point + (12, 12),
    // the block where it sat in the copied box.
    BaseRect placed{};
    view->Selection().CollectDragRects(placed, nullptr, 0xFFFF);
    // Snapping moves a point by at most half a grid step. With a step of 10, for example, 312
    // would go to 310, well within 5.
    const int halfCell = view->GetGrille()->GetStep() / 2;
    EXPECT_LE(std::abs(placed.left - 312), halfCell);
    EXPECT_LE(std::abs(placed.top - 312), halfCell);
    // The block keeps its offset within the box. If the copied box began at 215 with the block at
    // 220, the pasted block would have to stand 5 to the right of the new box's left edge.
    EXPECT_EQ(pasted->GetTopLeft(), (BasePoint{placed.left + first->GetTopLeft().x - bounds.left,
                                               placed.top + first->GetTopLeft().y - bounds.top}));

    ASSERT_TRUE(Run(57632));  // erase the pasted block, still selected
    EXPECT_EQ(project->GetUndoName(), QStringLiteral("Effacer"));
    EXPECT_EQ(program->GetCount(), blocks);
    ASSERT_TRUE(Run(kCmdUndo));
    // The block list is asked of the project again, since undo restores it from a snapshot and
    // `program` was obtained before that.
    EXPECT_EQ(static_cast<CFctGestFonction*>(project->GetBlockList())->GetCount(), blocks + 1);

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Blocks.pk7"));
    ASSERT_TRUE(SaveAs(path));
    ASSERT_TRUE(Run(CAppFileCommands::kCmdFileOpen));
    CIhmFrameProjetDoc* reopened = Only();
    ASSERT_TRUE(reopened);
    auto* back = dynamic_cast<CIhmBaseView*>(reopened->GetWindowObjectPart(kViewEdit));
    ASSERT_NE(back, nullptr);
    int graphics = 0;
    // Each comparison adds 1 or 0. The three drawings are counted apart from the three blocks of
    // the program, so a file that kept just one of the two would fail.
    for (CBaseObjet* element : back->Objects().Elements())
        graphics += element->GetKind() == BaseKind::kGfxFonction;
    EXPECT_EQ(graphics, 3);
    EXPECT_EQ(static_cast<CFctGestFonction*>(reopened->GetBlockList())->GetCount(), blocks + 1);
    EXPECT_TRUE(host.shown().empty()) << host.shown().front().text.toStdString();
}

// A batch compilation of a program that the controller's base cycle is too
// short for: 233 AND blocks need more than the VX 12's base cycle, and the
// watchdog raises the alarm, so the compiler asks to lengthen the cycle.
TEST_F(CatalogueWorkshop, ABatchCompilationAsksItsCycleQuestionOnce)
{
    ASSERT_TRUE(loaded);
    ASSERT_TRUE(LibrariesLoaded());
    CBlockLibraryRegistration registration;
    CIhmFrameProjetDoc* project = NewProject();
    ASSERT_TRUE(project);
    for (int i = 0; i < 233; ++i)
        ASSERT_TRUE(PlaceBlock(*project, 2));  // AND
    ProgramTable* table = project->GetProgramTable();
    ASSERT_TRUE(table);
    // Set after the blocks are placed and before saving, as the separate process sees nothing but
    // the file. The shortest way to the question is a cycle of 1 with the watchdog switched on.
    table->Header.Cycle = 1;
    table->Header.Chien_gde_on = 1;
    QTemporaryDir home;
    const QString path = home.filePath(QStringLiteral("Slow.pk7"));
    ASSERT_TRUE(SaveAs(path));
    workshop->DocTemplate()->Delete();

    const batch::Outcome compiled = batch::RunOstrane(home.path(), {QStringLiteral("-c"), path});
    EXPECT_EQ(compiled.exitCode, 0);
    QFile errors(home.filePath(QStringLiteral("Erreur.txt")));
    ASSERT_TRUE(errors.open(QIODevice::ReadOnly));
    const QString written = QString::fromUtf8(errors.readAll());
    // Just the first line of the message is searched for, and it must not be empty, since an empty
    // text would be found anywhere and the count would mean nothing.
    const QString question = LoadResString(37037).section(u'\n', 0, 0);
    ASSERT_FALSE(question.isEmpty());
    EXPECT_TRUE(written.startsWith(path + u'\n')) << written.toStdString();
    // Exactly one occurrence: none would mean that the question was not logged, two that the
    // compiler asked again after the answer. The exit code above is 0, so the question does not
    // make the batch run fail.
    EXPECT_EQ(written.count(question), 1) << written.toStdString();
}
