// A project of the workshop's window against the catalogue and the
// libraries of the program folder: a new program's controller is one the
// catalogue knows, so its undo snapshots read back without a word; a save
// writes the project and the application file beside it, and the project
// opens again.
#include <gtest/gtest.h>

#include <QFileInfo>

#include "WorkshopFixture.h"

#include "app/AppRecipientDirectory.h"
#include "base/BaseDestinataire.h"
#include "base/ProgCarteFille.h"
#include "dev/DevCatalogueK52.h"
#include "dev/DevServices.h"
#include "dev/DevVexa.h"
#include "dll/DllGestDll.h"
#include "platform/ProgramFolder.h"

namespace {

constexpr unsigned kCmdUndo = 57643;
constexpr unsigned kCmdRedo = 57644;

struct CatalogueWorkshop : WorkshopFixture {
    CatalogueWorkshop()
    {
        loaded = catalogue.Load(QString(), false);
        SetDevCatalogue(&catalogue);
    }
    ~CatalogueWorkshop() override
    {
        if (workshop)
            workshop->DocTemplate()->Delete();
        SetDevCatalogue(nullptr);
    }
    CDevCatalogueK52 catalogue;
    bool loaded = false;
};

TEST_F(CatalogueWorkshop, NewProgramTakesTheFirstControllerOfTheChoice)
{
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
    project->EndUndoStep(step, false);
    for (const unsigned command : {kCmdUndo, kCmdRedo}) {
        SCOPED_TRACE(command);
        Run(command);
        EXPECT_EQ(project->GetController()->GetReference().toStdString(), first->GetReference().toStdString());
    }
    EXPECT_TRUE(host.shown().empty()) << host.shown().front().text.toStdString();
}

// The libraries of the program folder, loaded once for the process as the
// program does at start-up.
bool LibrariesLoaded()
{
    static const bool loaded = [] {
        CDllGestDll* libraries = GetGestDll();
        const QString folder = QString::fromStdString(k52::platform::ProgramFolder().string()) + u'/';
        return libraries && libraries->LoadAll(folder, static_cast<int>(folder.size()), 0) != 0;
    }();
    return loaded;
}

TEST_F(CatalogueWorkshop, SaveAsWritesTheProjectAndItsApplicationFileThenOpens)
{
    ASSERT_TRUE(loaded);
    ASSERT_TRUE(LibrariesLoaded());
    CIhmFrameProjetDoc* project = NewProject();
    ASSERT_TRUE(project);
    const QString reference = project->GetController()->GetReference();

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Essai.pk7"));
    k52::ui::SetFileChooser([&](k52::ui::FileChoice& choice) {
        choice.fileName = path;
        return true;
    });
    ASSERT_TRUE(Run(CIhmFrameProjetDoc::kCmdFileSaveAs));
    EXPECT_TRUE(host.shown().empty()) << host.shown().front().text.toStdString();
    EXPECT_TRUE(QFileInfo(path).size() > 95) << "the header and the body";
    QFile application(folder.filePath(QStringLiteral("Essai.rpk7")));
    ASSERT_TRUE(application.open(QIODevice::ReadOnly));
    EXPECT_TRUE(application.readAll().startsWith("<?xml"));
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("Essai.gprs")))) << "not in automation mode";
    EXPECT_FALSE(static_cast<k52::ui::Document*>(project)->IsModified());
    EXPECT_EQ(project->GetTitle(), QStringLiteral("Essai.pk7"));

    // Open closes the saved project and reads it back.
    ASSERT_TRUE(Run(CAppFileCommands::kCmdFileOpen));
    CIhmFrameProjetDoc* reopened = Only();
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->GetPathName(), path);
    EXPECT_EQ(reopened->GetController()->GetReference().toStdString(), reference.toStdString());
    EXPECT_FALSE(static_cast<k52::ui::Document*>(reopened)->IsModified());
    EXPECT_TRUE(host.shown().empty()) << host.shown().front().text.toStdString();
}

void AddRecipient(CBaseAnnuaireDestinataire& directory, const QString& name)
{
    auto* recipient = new CBaseDestinataire;
    recipient->SetIndex(static_cast<std::uint8_t>(directory.GetCount()));
    recipient->SetName(name);
    recipient->SetStatus(2);
    directory.Add(recipient);
}

// What an opened project whose recipients differ from the phone book asks.
TEST_F(CatalogueWorkshop, AProjectWithOtherRecipientsAsksWhichToKeep)
{
    ASSERT_TRUE(loaded);
    CBaseAnnuaireDestinataire& phoneBook = GetAppRecipientDirectory();
    struct Cleanup {
        CBaseAnnuaireDestinataire& book;
        ~Cleanup() { book.DeleteAll(); }
    } cleanup{phoneBook};
    phoneBook.DeleteAll();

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
    EXPECT_EQ(host.shown().size(), 1u);

    // "No": the project takes the application's directory.
    phoneBook.DeleteAll();
    AddRecipient(phoneBook, QStringLiteral("Paul"));
    AddRecipient(phoneBook, QStringLiteral("Zoé"));
    host.Answer(k52::platform::kAnswerNo);
    project->SyncRecipientDirectory(true, false);
    ASSERT_EQ(host.shown().size(), 2u);
    EXPECT_EQ(project->GetCarteFille()->CompareWithDirectory(phoneBook), 0);
    EXPECT_EQ(phoneBook.GetCount(), 2);
    EXPECT_EQ(host.unused(), 0u);
}

TEST_F(WorkshopFixture, WithoutACatalogueThereIsNoFirstChoice)
{
    ASSERT_EQ(GetDevCatalogue(), nullptr);
    EXPECT_EQ(FirstChoiceController(), nullptr);
}

}  // namespace
