// The main frame as the project document drives it.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "FrameTestSupport.h"
#include "frame/FrameDocHost.h"
#include "frame/IhmMainFrame.h"
#include "platform/ScriptedMessageHost.h"
#include "platform/ui/Documents.h"
#include "platform/ui/MessageEntry.h"

namespace frame_doc_host_test {
// Runs CFrameDocHost against a real CIhmMainFrame whose neighbours are fakes, checking that calls
// made on the host come out at the frame, the bar kit or the document manager. The fixture builds
// the frame, and each test wraps it in a host and reads the effect back from the fakes. The
// document manager is global state, so the test that registers one also unregisters it. Posted
// commands need the event loop to turn before they have any effect.
class TwoTemplateManager : public k52::ui::DocManager {
public:
    bool DoPromptFileName(QString&, std::uint32_t, unsigned, bool, k52::ui::DocTemplate*) override { return false; }
};

class PlainDocument : public k52::ui::Document {
public:
    bool OnOpenDocument(const QString&) override { return true; }
    bool OnSaveDocument(const QString&) override { return true; }
};

class PlainTemplate : public k52::ui::DocTemplate {
public:
    PlainTemplate() : DocTemplate([] { return std::make_unique<PlainDocument>(); }) {}
    QWidget* CreateNewFrame(k52::ui::Document&, QWidget*) override { return nullptr; }
};

struct FrameDocHostFixture : ::testing::Test {
    FrameDocHostFixture() { FrameTestApp(); }
    FakeBarKit bars;
    FakeCatalogue catalogue;
    MemoryLayoutStore store;
    k52::platform::ScriptedMessageHost host;
    // Declared after host, so it is destroyed first and never refers to a host that is already
    // gone.
    k52::platform::MessageHostScope scope{host};

    std::unique_ptr<CIhmMainFrame> MakeFrame()
    {
        FrameNeighbours neighbours;
        neighbours.bars = &bars;
        neighbours.functionBars = &catalogue;
        auto frame = std::make_unique<CIhmMainFrame>(neighbours, FrameAppFlags{}, &store);
        frame->SetOpenDocuments([] { return std::vector<IFrameDocument*>{}; });
        return frame;
    }
};
}  // namespace
using namespace frame_doc_host_test;

TEST_F(FrameDocHostFixture, TheGaugeAndTheCurrentDocumentGoToTheFrame)
{
    auto frame = MakeFrame();
    ASSERT_TRUE(frame->OnCreate());
    CFrameDocHost docHost(*frame);
    docHost.SetJauge(64, 54, 1);
    EXPECT_TRUE(bars.gaugeVisible);
    // The fake starts with gaugeVisible true, so it is this call that proves the value travels
    // from the host to the bar kit.
    docHost.SetJauge(1, 0, 0);
    EXPECT_FALSE(bars.gaugeVisible);

    FakeDocument shown;
    frame->SetCurrentDoc(&shown);
    docHost.SetCurrentDoc(nullptr);
    EXPECT_EQ(frame->GetCurrentDoc(), nullptr);
    // FakeDocument implements only IFrameDocument, so the frame holds it as current while the host
    // answers null.
    frame->SetCurrentDoc(&shown);  // not a project document
    EXPECT_EQ(docHost.GetCurrentDoc(), nullptr);
}

TEST_F(FrameDocHostFixture, APostedCommandRunsThroughTheRouteLaterAndNotAfterTheFrameIsGone)
{
    auto frame = MakeFrame();
    int runs = 0;
    frame->OnCommand(32811, [&runs] { ++runs; });
    CFrameDocHost docHost(*frame);
    docHost.PostCommand(32811);
    EXPECT_EQ(runs, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);

    docHost.PostCommand(32811);
    // The second command is still queued when the frame dies; runs staying at 1 shows that it is
    // dropped. docHost was built on this frame and is not used again.
    frame.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);
}

TEST_F(FrameDocHostFixture, TemplatesWithDocumentsAreCountedByTheManager)
{
    auto frame = MakeFrame();
    CFrameDocHost docHost(*frame);
    k52::ui::SetDocManager(nullptr);
    EXPECT_EQ(docHost.CountTemplatesWithDocuments(), 0);

    TwoTemplateManager manager;
    auto first = std::make_unique<PlainTemplate>();
    // Taken before the move, because the manager then owns the template.
    PlainTemplate* withDocument = first.get();
    manager.AddDocTemplate(std::move(first));
    manager.AddDocTemplate(std::make_unique<PlainTemplate>());
    k52::ui::SetDocManager(&manager);
    EXPECT_EQ(docHost.CountTemplatesWithDocuments(), 0);
    ASSERT_NE(withDocument->CreateNewDocument(), nullptr);
    EXPECT_EQ(docHost.CountTemplatesWithDocuments(), 1);
    // The manager is a local, so the global pointer is cleared before it goes out of scope.
    k52::ui::SetDocManager(nullptr);
}

TEST_F(FrameDocHostFixture, TheDocumentReloadsTheFunctionBarsOnceEvenFromATabSelection)
{
    auto frame = MakeFrame();
    CFrameDocHost docHost(*frame);
    docHost.RefreshFunctionBars();
    EXPECT_EQ(bars.functionBarReloads, 1);
    // A reload that reports itself as a tab selection does not reload again.
    struct ReloadingBars : FakeBarKit {
        CIhmMainFrame* frame = nullptr;
        void ReloadFunctionBars() override
        {
            ++functionBarReloads;
            // Both ways back into a reload are tried from inside the first one. If either got
            // through, the count would pass 1.
            frame->Messages().Send(kMsgSelectFunctionTab, 3, 0);
            frame->RefreshFunctionBars();
        }
    } reloading;
    FrameNeighbours neighbours;
    neighbours.bars = &reloading;
    CIhmMainFrame other(neighbours, FrameAppFlags{}, &store);
    // Must be set before the refresh, since the override calls back through this pointer.
    reloading.frame = &other;
    other.RefreshFunctionBars();
    EXPECT_EQ(reloading.functionBarReloads, 1);
}
