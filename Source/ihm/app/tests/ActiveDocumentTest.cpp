/*
 * Checks which open document a caller gets, depending on the thread it asks from, and which
 * settings then apply. The fake frame keeps the active child, the remembered document and the list
 * apart, so an answer shows where it came from. The second test swaps the frame's active document
 * between calls, then follows a cycle count from the settings to the record a sender receives.
 */
#include <gtest/gtest.h>

#include <thread>

#include "TestApplication.h"
#include "app/ActiveDocument.h"

namespace {

struct FakeDocument : IShellDocument {
    FakeDocument(int mode, int type, bool imported = false) : mode(mode), type(type), imported(imported) {}
    int GetMode() const override { return mode; }
    int GetProgramType() const override { return type; }
    bool IsImportDocument() const override { return imported; }
    int mode, type;
    bool imported;
};

struct FakeShellFrame : IShellFrame {
    IShellDocument* GetActiveChildDocument() override { return active; }
    IShellDocument* GetCurrentDoc() override { return current; }
    std::vector<IShellDocument*> GetDocuments() override { return documents; }
    bool IsSimulationBarActive() override { return simulationBar; }
    IShellDocument* active = nullptr;
    IShellDocument* current = nullptr;
    std::vector<IShellDocument*> documents;
    bool simulationBar = false;
};

struct FakeSender : ISimuCycleSender {
    int WriteNbrCycleSimu(int dest, const SimuCycleRecord& r) override
    {
        destination = dest;
        record = r;
        return 0;
    }
    int destination = 0;
    SimuCycleRecord record{};
};

TEST(ActiveDocumentTest, WorkersGetTheRememberedDocument)
{
    TestApplication();
    CSessionSettings settings;
    CActiveDocuments documents(settings);
    // With no frame set there is no document, and the mode falls back to 3.
    EXPECT_EQ(documents.GetActiveProjetDoc(), nullptr);
    EXPECT_EQ(documents.GetActiveDocMode(), 3);

    FakeDocument child(2, 2), remembered(1, 2), imported(3, 2, true);
    FakeShellFrame frame;
    frame.active = &child;
    frame.current = &remembered;
    // The imported document stands first, so an answer that simply took the head of the list would
    // be caught.
    frame.documents = {&imported, &remembered};
    documents.SetFrame(&frame);
    EXPECT_EQ(documents.GetActiveProjetDoc(), &child);
    EXPECT_EQ(documents.GetProjetDocAnyThread(), &child);

    IShellDocument* fromWorker = nullptr;
    IShellDocument* anyFromWorker = nullptr;
    std::thread worker([&] {
        fromWorker = documents.GetActiveProjetDoc();
        anyFromWorker = documents.GetProjetDocAnyThread();
    });
    // The join puts the worker's writes before the reads below, so the plain pointers need no
    // lock.
    worker.join();
    EXPECT_EQ(fromWorker, &remembered);
    EXPECT_EQ(anyFromWorker, &remembered) << "the imported document is skipped";
}

TEST(ActiveDocumentTest, RefreshPeriodsAndCycles)
{
    CSessionSettings settings;
    CActiveDocuments documents(settings);
    FakeShellFrame frame;
    documents.SetFrame(&frame);
    FakeDocument debugging(1, 2), simulating(2, 2), ladder(2, 1);

    // Mode 1 with type 2 reads the debug period, 300; type 2 gives 10 cycles in either mode; type
    // 1, or no document, gives 100 and 255.
    struct Case {
        IShellDocument* active;
        std::uint16_t period, cycles;
    } cases[] = {{nullptr, 100, 255}, {&debugging, 300, 10}, {&simulating, 100, 10}, {&ladder, 100, 255}};
    for (const Case& c : cases) {
        frame.active = c.active;
        EXPECT_EQ(documents.GetMonitorRefreshPeriod(), c.period);
        EXPECT_EQ(documents.GetSimuCycleCount(), c.cycles);
    }

    frame.active = &simulating;
    documents.SetMonitorRefreshPeriod(250);
    frame.active = &debugging;
    documents.SetMonitorRefreshPeriod(500);
    // With the type 1 document active, 999 reaches neither period.
    frame.active = &ladder;
    documents.SetMonitorRefreshPeriod(999);
    EXPECT_EQ(settings.refreshPeriod, 250);
    EXPECT_EQ(settings.debugRefreshPeriod, 500);

    frame.active = &simulating;
    documents.SetSimuCycleCount(40);
    EXPECT_EQ(settings.simuCyclesPerStep, 10) << "only while the simulation bar is active";
    frame.simulationBar = true;
    // The setting keeps 300 whole, while the record below carries its low byte: 300 is 0x12C,
    // which leaves 0x2C, or 44.
    documents.SetSimuCycleCount(300);
    EXPECT_EQ(settings.simuCyclesPerStep, 300);

    FakeSender sender;
    documents.SetSimuCycleSender(&sender);
    EXPECT_EQ(documents.SendSimuCycleCount(), 0);
    EXPECT_EQ(sender.destination, 3);
    EXPECT_EQ(sender.record, (SimuCycleRecord{300 & 0xFF, 0, 0, 0, 1}));
}

}  // namespace
