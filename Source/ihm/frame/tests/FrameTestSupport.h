// Doubles of the frame's neighbours and the application object of the tests.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QKeyEvent>
#include <QSize>

#include <gtest/gtest.h>

#include "frame/FrameNeighbours.h"
#include "frame/IhmMainFrame.h"
#include "platform/ScriptedMessageHost.h"
#include "platform/ui/BarLayout.h"
#include "platform/ui/ControlBar.h"

// Supplies the fakes that stand in for everything the main frame talks to, and the one
// QApplication its widgets need. FrameFixture owns the fakes and hands their addresses to the
// frame through FrameNeighbours, so a frame must be destroyed before its fixture. Tests steer a
// fake by setting its public fields, run the frame, then read what the fake recorded. Nothing is
// reset between two frames made in one test, which lets a stored layout carry over from one to the
// next.
inline QApplication& FrameTestApp()
{
    // QApplication keeps references to argc and argv for its whole life, so they are static rather
    // than local.
    static int argc = 1;
    static char name[] = "ihm_frame_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = QApplication::instance() ? qobject_cast<QApplication*>(QApplication::instance())
                                                         : new QApplication(argc, argv);
    return *app;
}

class FakeDocument : public IFrameDocument {
public:
    int mode = kModeEdition;
    int programType = kFunctionBlockProgram;
    bool imported = false;
    int commVariant = 1;
    int freeSlots = 10, totalSlots = 64;
    bool modified = false;
    // Converted to bool on return: 0 refuses, anything else lets the caller go on.
    int saveAnswer = true;  // what the save question answers
    int asked = 0;

    int GetMode() const override { return mode; }
    int GetProgramType() const override { return programType; }
    bool IsImportDocument() const override { return imported; }
    int GetCommVariant() const override { return commVariant; }
    int GetFreeSlots() const override { return freeSlots; }
    int GetTotalSlots() const override { return totalSlots; }
    bool IsModified() const override { return modified; }
    bool SaveModified() override
    {
        ++asked;
        return saveAnswer;
    }
    void RedrawViews(int invalidate, int layout) override { redraws.emplace_back(invalidate, layout); }
    std::vector<std::pair<int, int>> redraws;
};

// Bar kit that records what the frame asks of it and can fill a bar with contents of a chosen size
// or report a failure for a chosen kind.
class FakeBarKit : public IFrameBarKit {
public:
    std::map<BarKind, bool> fails;
    // The least size of the contents that a bar is filled with; none when absent.
    std::map<BarKind, QSize> contents;
    std::vector<BarKind> created;
    std::vector<std::pair<int, int>> indicator;
    std::vector<int> keys;
    std::vector<std::pair<int, int>> simuModes;
    bool gaugeVisible = true;

    bool Create(BarKind kind, k52::ui::ControlBar& bar) override
    {
        // Recorded before the outcome is known, so created also lists the kinds that fail.
        created.push_back(kind);
        if (const auto size = contents.find(kind); size != contents.end()) {
            auto* buttons = new QWidget;
            buttons->setMinimumSize(size->second);
            bar.setWidget(buttons);
        }
        // A kind absent from fails is inserted as false by operator[], so creation succeeds unless
        // a test says otherwise.
        return !fails[kind];
    }
    void UpdateActivityIndicator(int show, int advance) override { indicator.emplace_back(show, advance); }
    void SetGauge(bool visible, int, int) override { gaugeVisible = visible; }
    void SetSimuMode(int mode, int type) override { simuModes.emplace_back(mode, type); }
    void SelectFunctionTab(int) override {}
    void ReloadFunctionBars() override { ++functionBarReloads; }
    int functionBarReloads = 0;
    bool IsFrontFaceRefreshing() override { return false; }
    void FrontFaceKey(const QKeyEvent& key) override { keys.push_back(key.key()); }
    void ShowZoom(int percent) override { zooms.push_back(percent); }
    std::vector<int> zooms;
};

class FakeCatalogue : public IFunctionBarCatalogue {
public:
    bool valid = true;
    QStringList warnings;
    bool LoadDefault(QStringList& out) override
    {
        // The warnings are handed out even when valid is false, so a test can combine a failed
        // load with messages.
        out = warnings;
        return valid;
    }
    void RefillMacroTab() override {}
};

class MemoryLayoutStore : public k52::ui::LayoutStore {
public:
    std::optional<int> Read(const QString& group, const QString& name) const override
    {
        const auto found = values.find({group, name});
        // A missing value stays distinct from a stored 0, which matters for flags such as
        // Floating.
        if (found == values.end())
            return std::nullopt;
        return found->second;
    }
    void Write(const QString& group, const QString& name, int value) override { values[{group, name}] = value; }
    std::map<std::pair<QString, QString>, int> values;
};

class FakeServices : public IFrameServices {
public:
    // One list for all the services, so a test can check their order as well as which were called.
    std::vector<std::string> calls;
    void StopRemoteFrontPanel() override { calls.push_back("front panel"); }
    void StopRecording() override { calls.push_back("recording"); }
    void SetEditionMode() override { calls.push_back("edition"); }
    void OpenDocumentFile(const QString&) override { calls.push_back("open"); }
    void ReleaseInstruOleLock() override { calls.push_back("unlock"); }
    void RevokeInstruClassObjects() override { calls.push_back("revoke"); }
};

class FakeConnections : public IFrameConnections {
public:
    const void* lastKey = nullptr;
    std::vector<const void*> closed;
    // Only lends two distinct non-null addresses to pass as the session and the loader. There is
    // no real object behind them, so they may be compared but never dereferenced.
    int storage[2] = {};
    bool canCreate = true;
    const void* LastSessionKey() override { return lastKey; }
    void CloseSession(const void* key) override
    {
        closed.push_back(key);
        // Whatever key is passed, no last session remains afterwards, so a caller that closes
        // sessions until LastSessionKey is null stops after one.
        lastKey = nullptr;
    }
    CSessionComm* GetSession(const void* key, int idleSeconds) override
    {
        // The checks sit in the fake, so any test that opens a session also verifies a null key
        // and an idle time of 120 seconds.
        EXPECT_EQ(key, nullptr);
        EXPECT_EQ(idleSeconds, 120);
        return canCreate ? reinterpret_cast<CSessionComm*>(&storage[0]) : nullptr;
    }
    CDllK52DC46* BindLoader(CSessionComm*) override { return reinterpret_cast<CDllK52DC46*>(&storage[1]); }
};

struct FrameFixture : ::testing::Test {
    FrameFixture() { FrameTestApp(); }
    FakeBarKit bars;
    FakeCatalogue catalogue;
    FakeServices services;
    FakeConnections connections;
    MemoryLayoutStore store;
    FakeDocument document;
    ActiveChild child;
    k52::platform::ScriptedMessageHost host;
    k52::platform::MessageHostScope scope{host};
    // Stays -1 until the frame asks the process to exit, so an exit with code 0 can be told from
    // no exit.
    int exitCode = -1;

    std::unique_ptr<CIhmMainFrame> MakeFrame(FrameAppFlags flags = {})
    {
        FrameNeighbours neighbours;
        neighbours.bars = &bars;
        neighbours.functionBars = &catalogue;
        neighbours.services = &services;
        neighbours.connections = &connections;
        auto frame = std::make_unique<CIhmMainFrame>(neighbours, flags, &store);
        // Reads child at each call, so a test may change it after the frame is made.
        frame->SetActiveChildSource([this] { return child; });
        frame->SetOpenDocuments([this] { return std::vector<IFrameDocument*>{&document}; });
        // Records the code instead of ending the process, which would take the test run with it.
        frame->SetProcessExit([this](int code) { exitCode = code; });
        return frame;
    }
};
