// The real history on a document: commands make named steps that undo and
// redo take back and again; a failed restore disables undo for good.
#include "DocFileTestSupport.h"

#include "base/BaseFile.h"
#include "doc/DocUndo.h"

namespace {

// Runs the document's undo through a real CDocUndo, with a snapshot small enough to be made to
// fail on demand. Renaming the project is the change under test.
class DocUndoTest : public DocTest {
protected:
    void SetUp() override
    {
        DocTest::SetUp();
        SetDocCommandHost(&host);
        // The name of the properties step, which GetUndoName and GetRedoName are expected to give
        // back.
        ui.texts[39020] = QStringLiteral("Propriétés");
        // The text of the box that says undo is off; its leading number lets Numbers() identify
        // it.
        ui.texts[37129] = QStringLiteral("37129");
        doc = NewDocument();
        // The snapshot of this document: its program table's header.
        doc->SetUndo(std::make_unique<CDocUndo>(
            *doc, DocSnapshotFunctions{[this](CBaseBuffer& stream, bool) {
                                           // The header is saved and restored as raw bytes, so one
                                           // pointer serves both directions.
                                           auto* header = reinterpret_cast<std::uint8_t*>(
                                               &doc->GetProgramTable()->Header);
                                           // The same function takes and restores a snapshot; the
                                           // stream's direction decides which.
                                           if (stream.IsStoring())
                                               return stream.WriteRaw(header, sizeof(ProgramTableHeader));
                                           // Reached only when loading, so with failRestore set
                                           // steps can still be recorded and just their restore
                                           // fails. The throw comes before the read, which leaves
                                           // the header as it was.
                                           if (failRestore)
                                               ThrowBaseException(CBaseException::kUnexpectedData);
                                           // A short read is reported as a failure, not taken as a
                                           // complete header.
                                           return stream.ReadRaw(header, sizeof(ProgramTableHeader)) ==
                                                  sizeof(ProgramTableHeader);
                                       },
                                       [this] { ++cleanups; }}));
    }
    void TearDown() override
    {
        // Destroyed here because the member would otherwise live past TearDown, when the host is
        // unregistered and the base fixture is already taken down.
        doc.reset();
        SetDocCommandHost(nullptr);
        DocTest::TearDown();
    }

    // The properties sheet renames the project.
    void Rename(const QString& title)
    {
        // The title must be set first: OnProperties calls RunProperties on the host, which copies
        // it into the sheet's data.
        host.title = title;
        doc->OnProperties(kDocCmdProperties);
    }

    class Host : public IDocCommandHost {
    public:
        QString title;
        bool RunProperties(CIhmProjetDoc&, DocProperties& data, DocPropertiesPage) override
        {
            // Changes the title alone and returns true, as an accepted sheet; the other properties
            // keep the values the document filled in.
            data.title = title;
            return true;
        }
        bool RunCommunicationTarget(CIhmProjetDoc&, DocCommTarget&) override { return false; }
        void RunModuleChoiceSheet(bool) override {}
        bool StoreDaughterBoardSettings(CIhmProjetDoc&) override { return false; }
        void UpdateMessageModes(CIhmProjetDoc&) override {}
        void SetDaughterBoardLanguage(CIhmProjetDoc&, unsigned) override {}
        void SetPrintTexts(CIhmProjetDoc&, const QStringList&) override {}
        void ResetPrintRefSettings(CIhmProjetDoc&) override {}
        void RefreshIoPlots(CIhmProjetDoc&) override {}
        void ToggleEditFrameBar(CIhmProjetDoc&, std::uint32_t) override {}
        bool IsAnalogInputsShown(CIhmProjetDoc&) override { return false; }
        void ShowAnalogInputs(CIhmProjetDoc&, const QString&) override {}
        void HideAnalogInputs(CIhmProjetDoc&) override {}
        void FillSummaryBlockList(CIhmProjetDoc&) override {}
        bool IsActiveEditFrameVisible(CIhmProjetDoc&) override { return false; }
        void LayoutEditFrame(CIhmProjetDoc&) override {}
        void ShowFramesAfterChange(CIhmProjetDoc&, bool, const std::function<void()>&) override {}
        void UpdateFrameTitles(CIhmProjetDoc&) override { ++titles; }
        void FillMacroCombo(CIhmProjetDoc&) override { ++macroCombos; }
        void RefreshEditFrame(CIhmProjetDoc&) override { ++editFrames; }
        void SetMacroFrameState(CIhmProjetDoc&, int) override {}
        IDocMacroView* CreateMacroView(CIhmProjetDoc&, std::uint32_t) override { return nullptr; }
        void DestroyMacroView(CIhmProjetDoc&, IDocMacroView*) override {}
        void ShowMacroView(CIhmProjetDoc&, IDocMacroView*, IDocBlock*) override {}
        // How often the document asked for each refresh. Tests compare them to see that a command
        // or an undo updated the frames.
        int titles = 0, macroCombos = 0, editFrames = 0;
    };

    Host host;
    std::unique_ptr<CIhmProjetDoc> doc;
    bool failRestore = false;
    // Counts the runs of the second snapshot function, which does nothing else here.
    int cleanups = 0;
};

TEST_F(DocUndoTest, PropertiesAreUndoneAndRedoneByName)
{
    const QString original = doc->GetProjectName();
    EXPECT_FALSE(doc->CanUndo());
    EXPECT_EQ(doc->IsDocCommandEnabled(kDocCmdUndo), false);
    // Two steps give three states: the original name, then "Pompe", then "Forage". The undos and
    // redos below walk along them.
    Rename(QStringLiteral("Pompe"));
    Rename(QStringLiteral("Forage"));
    EXPECT_TRUE(doc->IsModified());
    // One title refresh for each rename.
    EXPECT_EQ(host.titles, 2);
    EXPECT_EQ(doc->GetUndoName(), QStringLiteral("Propriétés"));
    EXPECT_EQ(doc->IsDocCommandEnabled(kDocCmdUndo), true);

    // The first undo goes through the command and the second through Undo(); both must work on the
    // same history.
    EXPECT_TRUE(doc->OnDocCommand(kDocCmdUndo));
    EXPECT_EQ(doc->GetProjectName(), QStringLiteral("Pompe"));
    EXPECT_TRUE(doc->IsZeroImageOnSave());
    // The undo has emptied the graph once; the two renames did not empty it.
    EXPECT_EQ(Graph(*doc)->emptied, 1);
    EXPECT_EQ(host.editFrames, 1);
    EXPECT_TRUE(doc->IsChangedSinceCompile());
    EXPECT_TRUE(doc->Undo());
    EXPECT_EQ(doc->GetProjectName(), original);
    EXPECT_EQ(doc->GetRedoName(), QStringLiteral("Propriétés"));
    EXPECT_TRUE(doc->OnDocCommand(kDocCmdRedo));
    // The second redo, from "Pompe" to "Forage", reaches the newest state, so nothing is left to
    // redo.
    EXPECT_TRUE(doc->Redo());
    EXPECT_EQ(doc->GetProjectName(), QStringLiteral("Forage"));
    EXPECT_FALSE(doc->CanRedo());
    EXPECT_TRUE(ui.boxes.empty());

    // An unchanged sheet leaves the history as it was.
    Rename(QStringLiteral("Forage"));
    // Had the unchanged sheet added a step, this undo would stop at "Forage" instead of reaching
    // "Pompe".
    EXPECT_TRUE(doc->Undo());
    EXPECT_EQ(doc->GetProjectName(), QStringLiteral("Pompe"));
}

// A save clears the mark; an undo or a redo after it gives a program that the
// file does not hold, so closing must ask again.
TEST_F(DocUndoTest, UndoAndRedoAfterASaveMarkTheProgramChanged)
{
    Rename(QStringLiteral("Pompe"));
    Rename(QStringLiteral("Forage"));
    // The order matters: the first pass undoes from "Forage" to "Pompe", and that step is what the
    // second pass redoes.
    for (const bool redo : {false, true}) {
        // Stands for the save; only the mark is cleared and no file is written.
        doc->SetModifiedFlag(false);
        const int titlesBefore = host.titles;
        EXPECT_TRUE(redo ? doc->Redo() : doc->Undo());
        EXPECT_EQ(doc->GetProjectName(), redo ? QStringLiteral("Forage") : QStringLiteral("Pompe"));
        EXPECT_TRUE(doc->IsModified()) << (redo ? "redo" : "undo");
        // Asks for at least one more title refresh, not an exact number.
        EXPECT_GT(host.titles, titlesBefore);
    }

    // With nothing to take back, the mark stays as the save left it.
    doc->SetModifiedFlag(false);
    // Redo returns true with nothing to redo, so its result means that nothing failed, not that
    // the program changed.
    EXPECT_TRUE(doc->Redo());
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(DocUndoTest, AFailedRestoreShowsItsTextAndDisablesUndo)
{
    // The text for kUnexpectedData, the exception thrown by the snapshot function.
    ui.texts[37201] = QStringLiteral("Données inattendues");
    Rename(QStringLiteral("Pompe"));
    failRestore = true;
    EXPECT_FALSE(doc->Undo());
    // Two boxes in order: first the reason for the failure, then the notice that undo is off. The
    // assertion stops the test before it indexes a missing box.
    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(ui.boxes[0].text, QStringLiteral("Données inattendues"));
    EXPECT_EQ(ui.Numbers().back(), 37129);
    EXPECT_FALSE(doc->CanUndo());
    EXPECT_FALSE(doc->CanRedo());
    EXPECT_EQ(doc->IsDocCommandEnabled(kDocCmdUndo), false);

    // No step can be opened any more: the next command says that undo is off.
    ui.boxes.clear();
    // Restoring would work again, so the refusal that follows comes from the history having been
    // disabled.
    failRestore = false;
    Rename(QStringLiteral("Forage"));
    EXPECT_EQ(ui.Numbers(), std::vector<int>{37129});
    // The command still does its work; it only goes unrecorded.
    EXPECT_EQ(doc->GetProjectName(), QStringLiteral("Forage"));
}

// The document's own history takes whole-document snapshots through the
// project file's headerless form.
TEST_F(DocFileTest, TheDocumentsOwnHistoryRestoresItsSnapshots)
{
    // No SetUndo here, so the history is the one the document makes for itself.
    auto doc = std::make_unique<CIhmProjetDoc>(std::make_unique<FileGraph>());
    ASSERT_TRUE(doc->OnNewDocument());
    doc->SetController(MakeDocController("REF1", 7));
    // This reference is used after each undo and redo, so a restore has to refill the graph object
    // and not replace it.
    auto& graph = static_cast<FileGraph&>(*doc->GetDocGraph());
    // Makes one step that changes both the document's comment and the graph's marker, so a restore
    // that misses either part shows up.
    auto change = [&](const QString& comment, std::uint32_t marker) {
        const int position = doc->BeginUndoStep(39021);
        // A failed ASSERT leaves only this lambda: the change and EndUndoStep are skipped, but the
        // test goes on.
        ASSERT_GE(position, 0);
        doc->SetComment(comment);
        graph.record.marker = marker;
        doc->EndUndoStep(position, false);
    };
    // Set outside any step, so this state can come back only from the snapshot belonging to the
    // first step.
    doc->SetComment(QStringLiteral("un"));
    graph.record.marker = 1;
    change(QStringLiteral("deux"), 2);
    change(QStringLiteral("trois"), 3);

    // The states are "un" with 1, "deux" with 2 and "trois" with 3: two undos go back to the first
    // and two redos return to the last.
    ASSERT_TRUE(doc->Undo());
    EXPECT_EQ(doc->GetComment(), QStringLiteral("deux"));
    EXPECT_EQ(graph.record.marker, 2u);
    ASSERT_TRUE(doc->Undo());
    EXPECT_EQ(doc->GetComment(), QStringLiteral("un"));
    EXPECT_EQ(graph.record.marker, 1u);
    ASSERT_TRUE(doc->Redo());
    ASSERT_TRUE(doc->Redo());
    EXPECT_EQ(doc->GetComment(), QStringLiteral("trois"));
    EXPECT_EQ(graph.record.marker, 3u);
    EXPECT_TRUE(ui.boxes.empty());
}

}  // namespace
