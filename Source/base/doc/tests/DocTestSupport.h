// Headless hosts of the project document for its tests: they record every
// call and answer from a script.
#pragma once

#include "FakeAppState.h"
#include "base/BaseUserInteraction.h"
#include "dev/DevCatalogue.h"
#include "dev/DevExtension.h"
#include "dev/DevVexa.h"
#include "doc/DocHosts.h"
#include "doc/IhmProjetDoc.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <vector>

// Texts read "<number>" followed by the fields the tests fill ("37123 %s").
class DocRecordingUi : public IBaseUserInteraction {
public:
    // The type keeps the button and icon bits as passed, so a test masks it with 0xF for the
    // buttons and with 0xF0 for the icon.
    struct Box {
        QString text;
        std::uint32_t type;
    };
    QString LoadResString(std::uint32_t number) override;
    int MessageBoxText(const QString& text, std::uint32_t type) override;
    void ShowDeletedFunctions(const QStringList&, bool) override {}

    // Keyed by resource number. A test puts a text here when it needs format fields such as %s and
    // %d, or when it compares the whole text.
    std::map<std::uint32_t, QString> texts;
    std::vector<Box> boxes;
    std::deque<int> answers;  // for questions; OK-only boxes answer 1
    // The leading numbers of the boxes shown, in order.
    std::vector<int> Numbers() const;
};

// Calls of different kinds go as short texts into one list, so a test can check their order as
// well as their arguments. The document counts are answered from the fields and leave no entry.
class FakeMainFrame : public IDocMainFrame {
public:
    QStringList calls;
    CIhmProjetDoc* current = nullptr;
    // Both counts start at one, the state of a frame with a single document open; a test raises or
    // clears them to reach the other branches.
    int templatesWithDocuments = 1;
    int openDocuments = 1;
    void SetCurrentDoc(CIhmProjetDoc* document) override;
    CIhmProjetDoc* GetCurrentDoc() override { return current; }
    void SetTargetRunState(int state) override { calls << QStringLiteral("run %1").arg(state); }
    void SetJauge(int total, int used, int flag) override
    {
        // The arguments are written in call order: a total of 100, 40 used and flag 1 are recorded
        // as "gauge 100 40 1".
        calls << QStringLiteral("gauge %1 %2 %3").arg(total).arg(used).arg(flag);
    }
    // The bool is written as a number, so the entry reads "bars 1" or "bars 0".
    void ShowFunctionBars(bool show) override { calls << QStringLiteral("bars %1").arg(show); }
    void UpdateStandardBarMode(int mode) override { calls << QStringLiteral("barmode %1").arg(mode); }
    void BuildMenus(int a, int b) override { calls << QStringLiteral("menus %1 %2").arg(a).arg(b); }
    int CountTemplatesWithDocuments() override { return templatesWithDocuments; }
    int CountOpenDocuments() override { return openDocuments; }
    void RefreshFunctionBars() override { calls << QStringLiteral("refresh bars"); }
    // A posted command is only recorded. Unlike SendCommand it does not run onSend, so its effect
    // must be triggered by the test.
    void PostCommand(std::uint32_t command) override { calls << QStringLiteral("post %1").arg(command); }
    void SendCommand(std::uint32_t command) override
    {
        // Recorded before the handler runs, so calls the handler makes on this frame come after
        // the "send" entry.
        calls << QStringLiteral("send %1").arg(command);
        // An empty std::function throws when called, so a test that sets no handler gets the
        // record alone.
        if (onSend)
            onSend(command);
    }
    // Runs a sent command, as the frame's handler does.
    std::function<void(std::uint32_t)> onSend;
};

class FakeDialogs : public IDocDialogs {
public:
    // One entry per dialog shown, with all its lines; the size therefore tells how many lists the
    // user would have seen.
    std::vector<QStringList> lists;
    // An entry may itself be empty, since the answer to a password question is optional.
    std::deque<std::optional<std::uint32_t>> passwords;
    // The previous entry each password question was given.
    std::vector<std::optional<std::uint32_t>> previousEntries;
    int passwordPrompts = 0;
    int ShowList(const QStringList& lines, std::uint32_t) override
    {
        lists.push_back(lines);
        return 1;
    }
    std::optional<std::uint32_t> AskMacroPassword(std::optional<std::uint32_t> previousEntry) override;
};

class FakeLoader : public IDocLoaderBridge {
public:
    bool readOk = true;
    int reads = 0;
    bool codeMatches = true;
    // Keyed by position: the tests use 0 for the controller and an extension's own position, such
    // as 2, for that extension.
    std::map<int, DocVersionSummary> summaries;
    std::map<int, std::uint32_t> numbers;
    // The identity is zeroed and the status set to 0 even when readOk is false, so only the return
    // value tells a failed read. The count includes failed reads.
    bool ReadIdentiteCible(int, DocIdentity& identity, int& status) override
    {
        ++reads;
        identity.fill(0);
        status = 0;
        return readOk;
    }
    // Only the position selects the answer, not the identity bytes. A position the test has not
    // filled gets a new entry through operator[], so its summary is all zeros.
    DocVersionSummary BuildVersionBytes(const DocIdentity&, int position) override { return summaries[position]; }
    // An unfilled position answers 0, which the extension checks take as nothing connected there.
    std::uint32_t GetIdentityNumber(const DocIdentity&, int position) override { return numbers[position]; }
    bool CheckIdentityCode(const QString&, const DocIdentity&) override { return codeMatches; }
};

class FakePlugin : public IDocPluginLibrary {
public:
    FakePlugin(QString name, std::uint8_t major, std::uint8_t minor) : name(std::move(name)), major(major), minor(minor) {}
    void GetModeleVersion(std::uint8_t& a, std::uint8_t& b, std::uint8_t& c) override
    {
        a = major;
        b = minor;
        // The third byte is fixed at 0, so plug-ins made here differ in major and minor only.
        c = 0;
    }
    QString GetModeleName() override { return name; }
    // Independent of the constructor's numbers: those are given by GetModeleVersion, while this
    // version is fixed at 0.0.
    void GetVersion(std::uint8_t& version, std::uint8_t& index) override
    {
        version = 0;
        index = 0;
    }
    QString name;
    std::uint8_t major, minor;
};

class FakeBridges : public IDocBridges {
public:
    // The pointers are not owned; a test keeps its FakePlugin objects alive for as long as the map
    // may be searched.
    std::map<std::uint16_t, FakePlugin*> plugins;
    DllIdentity interfaceVersion{0, 0, 0};
    IDocPluginLibrary* FindByType(std::uint16_t type) override
    {
        // Uses find and not operator[], so asking for an unknown type returns null without adding
        // an empty entry.
        auto it = plugins.find(type);
        return it == plugins.end() ? nullptr : it->second;
    }
    int GetInterfaceVersion(DllIdentity& identity) override
    {
        identity = interfaceVersion;
        return 0;
    }
    bool IsOldExtensionFirmware(const CDevExtension&, const DocVersionSummary&) override { return false; }
};

// A block with its graphics (for a block inside a macro, the tests give the
// inner block's graphic, as the graph does).
class FakeBlock : public IDocBlock {
public:
    // The address defaults to 0, so blocks made without one share it and cannot be told apart by
    // address.
    FakeBlock(std::uint16_t type, std::uint16_t number, std::uint16_t address = 0)
        : type(type), number(number), address(address) {}
    // Points into the block itself, as does the pointer from GetBlockGraphics; both end with the
    // block.
    CBaseObjet* GetObject() override { return &object; }
    std::uint16_t GetType() const override { return type; }
    std::uint16_t GetNumber() const override { return number; }
    QString GetNumberText() const override { return QString::number(number); }
    // Built from the type, not the number: two blocks of type 5 are both named "B5".
    QString GetName() const override { return QStringLiteral("B%1").arg(type); }
    std::vector<CBaseObjet*> GetBlockGraphics() override { return {&graphic}; }
    bool CheckParams() override { return paramsValid; }
    bool IsUnknown() const override { return unknown; }
    std::uint16_t GetAddress() const override { return address; }

    std::uint16_t type, number, address;
    bool paramsValid = true;
    bool unknown = false;
    CBaseObjet object;
    CBaseObjet graphic;
};

// A program graph that holds a program table and the blocks the tests add.
class FakeGraph : public IDocGraph {
public:
    FakeGraph();
    bool Init(CIhmProjetDoc&) override { return true; }
    // Only counts the call. The table and the blocks stay, so a test can still look at them
    // afterwards.
    void Empty() override { ++emptied; }
    // Clearing hasTable hides the table without destroying it, so a test can take it away and give
    // it back.
    ProgramTable* GetProgramTable() override { return hasTable ? table.get() : nullptr; }
    std::vector<IDocBlock*> GetBlocks() override;
    void PurgeSecondList() override { ++purged; }
    IDocBlock* FindMetierBlock(std::uint16_t type, std::uint16_t address) override;
    IDocBlock* CreateMetierBlock(std::uint16_t type, std::uint16_t address) override;
    void DeleteBlocks(const std::vector<IDocBlock*>& removed) override;
    bool HasMacroBlocks() override { return false; }

    FakeBlock& Add(std::uint16_t type, std::uint16_t number);

    std::unique_ptr<ProgramTable> table;
    // Each block is held by its own pointer, so the reference Add returns stays valid when the
    // vector grows.
    std::vector<std::unique_ptr<FakeBlock>> blocks;
    std::vector<std::unique_ptr<FakeBlock>> metiers;
    bool hasTable = true;
    int emptied = 0;
    int purged = 0;
    int created = 0;
};

class FakeUndo : public IDocUndo {
public:
    bool canOpen = true;
    bool canClose = true;
    bool open = false;
    // Set by the test alone; no method of this fake changes it.
    bool restoring = false;
    std::vector<std::uint32_t> names;
    void Reset() override {}
    int BeginStep(std::uint32_t name) override
    {
        // The name is noted before the refusal, so a step that could not be opened still appears
        // in names.
        names.push_back(name);
        // A negative position means that no step was opened; open then keeps its former value.
        if (!canOpen)
            return -1;
        open = true;
        return 1;
    }
    bool EndStep(int, bool) override
    {
        // The step counts as closed even when canClose makes the call report a failure. The
        // position is not checked against the one BeginStep gave.
        open = false;
        return canClose;
    }
    bool IsStepOpen() const override { return open; }
    bool IsRestoring() const override { return restoring; }
};

// The views of one document: crosses and header refreshes.
class RecordingViews : public IDocViews {
public:
    // Holds the last state set for each graphic; a graphic missing from the map was never crossed
    // or uncrossed.
    std::map<CBaseObjet*, bool> crossed;
    int headers = 0;
    void EmptyObjectParts() override {}
    void RedrawViews(bool, bool) override {}
    void SetClockDateFormat(int) override {}
    void StopViewTimer() override {}
    void SetCrossedOut(CBaseObjet* graphic, bool on) override { crossed[graphic] = on; }
    void UpdateHeaderTexts() override { ++headers; }
};

class DocTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new document with a fake graph (and a program table unless told).
    std::unique_ptr<CIhmProjetDoc> NewDocument(bool withTable = true);
    // The cast is unchecked, so it holds only for a document whose graph is a FakeGraph, such as
    // one from NewDocument. The file tests build theirs on a FileGraph.
    FakeGraph* Graph(CIhmProjetDoc& doc) { return static_cast<FakeGraph*>(doc.GetDocGraph()); }

    DocRecordingUi ui;
    FakeAppState state;
    FakeMainFrame frame;
    FakeDialogs dialogs;
    FakeLoader loader;
    FakeBridges bridges;
    DocServices services;
};

// The caller owns the result. Tests that hand it to a catalogue or a controller pass it on with
// release().
std::unique_ptr<CDevVexa> MakeDocController(const char* reference, std::uint32_t number);
std::unique_ptr<CDevExtension> MakeDocExtension(const char* reference, std::uint32_t family, std::uint8_t number);

// A catalogue filled by the tests.
class TestCatalogue : public CDevCatalogue {
public:
    // Nothing is read from disk: the content is what the test passes to Add.
    bool Load(const QString&, bool) override { return false; }
};
