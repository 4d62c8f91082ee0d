/*
 * Replays scripted answers to the document and records what it asked, so tests run without windows
 * or a controller. The DocTest fixture installs its fakes as global services in SetUp, NewDocument
 * builds a document on a fake graph and undo, and TearDown takes the globals away again. Answers
 * are queues consumed from the front, with a fixed fallback once empty. Two helpers build a
 * controller and an extension record by hand.
 */
#include "DocTestSupport.h"

#include "base/FctLabelTable.h"
#include "dev/DevServices.h"

#include <cstring>

// An unknown number becomes its own decimal text, so a box can be recognised by number without
// loading real strings.
QString DocRecordingUi::LoadResString(std::uint32_t number)
{
    auto it = texts.find(number);
    return it != texts.end() ? it->second : QString::number(number);
}

int DocRecordingUi::MessageBoxText(const QString& text, std::uint32_t type)
{
    boxes.push_back({text, type});
    // The low four bits select the buttons. A box with only OK takes no scripted answer, so tests
    // queue answers for real questions alone; with none left, the answer is No.
    if ((type & 0xF) == kBaseMbOk)
        return kBaseIdOk;
    if (answers.empty())
        return kBaseIdNo;
    const int answer = answers.front();
    answers.pop_front();
    return answer;
}

std::vector<int> DocRecordingUi::Numbers() const
{
    std::vector<int> numbers;
    for (const Box& box : boxes) {
        qsizetype digits = 0;
        while (digits < box.text.size() && box.text[digits].isDigit())
            ++digits;
        // Text that does not start with a digit gives 0, so the list keeps one entry for each box.
        numbers.push_back(box.text.left(digits).toInt());
    }
    return numbers;
}

void FakeMainFrame::SetCurrentDoc(CIhmProjetDoc* document)
{
    current = document;
    calls << QStringLiteral("current %1").arg(document ? "doc" : "none");
}

std::optional<std::uint32_t> FakeDialogs::AskMacroPassword(std::optional<std::uint32_t> previousEntry)
{
    ++passwordPrompts;
    previousEntries.push_back(previousEntry);
    if (passwords.empty())
        return std::nullopt;
    auto answer = passwords.front();
    passwords.pop_front();
    return answer;
}

FakeGraph::FakeGraph() : table(std::make_unique<ProgramTable>())
{
    std::memset(&table->Header, 0, sizeof table->Header);
}

std::vector<IDocBlock*> FakeGraph::GetBlocks()
{
    std::vector<IDocBlock*> all;
    for (auto& b : blocks)
        all.push_back(b.get());
    for (auto& b : metiers)
        all.push_back(b.get());
    return all;
}

IDocBlock* FakeGraph::FindMetierBlock(std::uint16_t type, std::uint16_t address)
{
    for (auto& b : metiers) {
        if (b->type == type && b->address == address)
            return b.get();
    }
    return nullptr;
}

IDocBlock* FakeGraph::CreateMetierBlock(std::uint16_t type, std::uint16_t address)
{
    ++created;
    // `created` is raised first, so the first block made here gets number 1001.
    metiers.push_back(std::make_unique<FakeBlock>(type, static_cast<std::uint16_t>(1000 + created), address));
    return metiers.back().get();
}

void FakeGraph::DeleteBlocks(const std::vector<IDocBlock*>& removed)
{
    // Searches `blocks` only; a block from `metiers` passed in stays. Erased blocks are destroyed,
    // so the caller's pointers to them dangle.
    std::erase_if(blocks, [&](const auto& b) {
        return std::find(removed.begin(), removed.end(), b.get()) != removed.end();
    });
}

FakeBlock& FakeGraph::Add(std::uint16_t type, std::uint16_t number)
{
    blocks.push_back(std::make_unique<FakeBlock>(type, number));
    return *blocks.back();
}

void DocTest::SetUp()
{
    SetBaseUserInteraction(&ui);
    SetBaseAppState(&state);
    services.mainFrame = &frame;
    services.dialogs = &dialogs;
    services.loader = &loader;
    services.bridges = &bridges;
    SetDocServices(services);
}

void DocTest::TearDown()
{
    // The globals point at fixture members and must be cleared before those are destroyed.
    SetDocServices({});
    SetBaseAppState(nullptr);
    SetBaseUserInteraction(nullptr);
    SetDevCatalogue(nullptr);
}

std::unique_ptr<CIhmProjetDoc> DocTest::NewDocument(bool withTable)
{
    auto graph = std::make_unique<FakeGraph>();
    graph->hasTable = withTable;
    auto doc = std::make_unique<CIhmProjetDoc>(std::move(graph), std::make_unique<FakeUndo>());
    EXPECT_TRUE(doc->OnNewDocument());
    return doc;
}

std::unique_ptr<CDevVexa> MakeDocController(const char* reference, std::uint32_t number)
{
    auto controller = std::make_unique<CDevVexa>();
    DES_K7& r = controller->Record();
    std::memset(r.RefCtlg, ' ', sizeof r.RefCtlg);
    // Pads with spaces and cuts a longer reference to the field, with no terminating zero.
    std::memcpy(r.RefCtlg, reference, std::min<std::size_t>(std::strlen(reference), sizeof r.RefCtlg));
    r.Compat = number;
    // Called last, so it sees the completed record.
    controller->SavePristineRecord();
    return controller;
}

std::unique_ptr<CDevExtension> MakeDocExtension(const char* reference, std::uint32_t family, std::uint8_t number)
{
    auto extension = std::make_unique<CDevExtension>();
    DES_X_K5& r = extension->Record();
    std::memset(r.Reference, ' ', sizeof r.Reference);
    std::memcpy(r.Reference, reference, std::min<std::size_t>(std::strlen(reference), sizeof r.Reference));
    r.TypeX = family;
    r.NumX = number;
    return extension;
}
