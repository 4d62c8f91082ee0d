// A program graph with macro definitions for the macro and graph tests: a
// model library that registers macro models, two block types and a
// three-block definition with pins on every block.
#pragma once

#include "FctStreamTestSupport.h"
#include "FctTestSupport.h"
#include "base/BaseDocument.h"
#include "base/BaseLoader.h"
#include "fct/FctGraphe.h"
#include "fct/FctLien.h"
#include "fct/FctMacro.h"
#include "fct/FctMacroDef.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The document of a graph being read: the loader hands it the graph.
class GraphDocument : public IBaseDocument {
public:
    explicit GraphDocument(CBaseObjet* graph) : m_graph(graph) {}
    CBaseObjet* GetGraphe() override { return m_graph; }
    CBaseObjet* GetWindowObjectPart(uint32_t) override { return nullptr; }
    CBaseObjet* CreateMacroView() override { return nullptr; }
    void InitialUpdateMacroView(CBaseObjet*) override {}
    CBaseObjet* FindMacroDef(uint16_t) override { return nullptr; }
    uint16_t AllocateMacroKey(const std::vector<uint16_t>&) override { return kNoMacroKey; }
    CBaseObjet* FindBlockByNumber(uint16_t) override { return nullptr; }

private:
    CBaseObjet* m_graph;
};

// Also registers macro models, or refuses to; records the commands
// ("remove FB01", "add FB01") and the model each type holds.
class RegistryModelSource : public FakeModelSource {
public:
    int AddModele(const BlockModelRecord* record) override
    {
        commands.push_back("add " + std::to_string(record->typeCode));
        if (accept) {
            last = *record;
            held[record->typeCode] = *record;
        }
        return accept ? 1 : 0;
    }
    int RemoveModele(std::uint16_t type) override
    {
        commands.push_back("remove " + std::to_string(type));
        if (accept)
            held.erase(type);
        return accept ? 1 : 0;
    }
    bool accept = true;
    std::vector<std::string> commands;
    BlockModelRecord last{};
    std::map<std::uint16_t, BlockModelRecord> held;
};

// Loads a transfer or a file of macros through the object loader and hands
// back the loaded objects that had the given ids.
inline std::vector<CBaseObjet*> LoadThroughLoader(const QByteArray& bytes, Medium medium, const std::vector<std::uint32_t>& ids)
{
    std::vector<CBaseObjet*> loaded;
    ReadStream(bytes, {medium, 4, 71}, [&](CBaseBuffer& s) {
        if (medium == Medium::kMemory)
            s.ReadShortHeader();
        LoadObjects(s, 0, nullptr);
        for (std::uint32_t id : ids)
            loaded.push_back(FindLoadedObject(id));
        PostLoadObjects(s);
    });
    return loaded;
}

class FctMacroTest : public FctTest {
protected:
    void SetUp() override
    {
        FctTest::SetUp();
        SetFctModelSource(&registry);
        CFctGestFonction::ClearFonctionClasses();
        registry.Provide(30, TestModel("UPDOWN", 30).Input("I1L_UP").Output("O1R_Q").Ps("O2R_PS", kKindWord, 0));
        registry.Provide(31, TestModel("XOR", 31).Input("I1L_A").Input("I2L_B").Output("O1R_S"));
        CFctGestFonction::RegisterFonctionClass(30, [] { return new TestBlock<30>; });
        CFctGestFonction::RegisterFonctionClass(31, [] { return new TestBlock<31>; });
        RegisterMacroClasses();
        graph = new CFctGraphe;
        graph->SetDocument(&document);
        document.blockList = graph;
        SetActiveProjetDoc(&document);
    }
    void TearDown() override
    {
        delete graph;
        CFctGestFonction::ClearFonctionClasses();
        FctTest::TearDown();
    }

    static CFctBase* NewBlock(std::uint16_t type, std::uint16_t number)
    {
        CFctBase* block = CFctGestFonction::CreateFonction(type);
        block->TryCreateInstance();
        block->SetNumber(number);
        return block;
    }
    static void Connect(CFctBase* source, int output, CFctBase* destination, int input)
    {
        E_CNX* cell = destination->SetInputSourceOutput(source->GetOutputRecord(output), input);
        source->AddOutputDestination(cell, output);
    }
    static CFctLienExterne* Pin(int group, std::uint16_t block, std::uint8_t pin, const QString& label = {})
    {
        auto* link = new CFctLienExterne;
        link->m_pinGroup = static_cast<std::uint8_t>(group);
        link->m_innerNumber = block;
        link->m_innerPin = pin;
        link->m_label = label;
        return link;
    }

    // XOR 0 -> XOR 1, UPDOWN 2; inputs: 0.0, 0.1, 1.1, 2.0; output 1.0; PS 2.0.
    CFctMacroDef* MakeDefinition(std::uint16_t number, const QString& identifier = QStringLiteral("ADD"))
    {
        auto* definition = new CFctMacroDef(number);
        definition->SetDocument(&document);
        definition->SetIdentifier(identifier);
        CFctBase* a = NewBlock(31, 0);
        CFctBase* b = NewBlock(31, 1);
        CFctBase* c = NewBlock(30, 2);
        definition->AddFonction(a);
        definition->AddFonction(b);
        definition->AddFonction(c);
        Connect(a, 0, b, 0);
        definition->AddPin(Pin(kPinGroupInput, 0, 0));
        definition->AddPin(Pin(kPinGroupInput, 0, 1));
        definition->AddPin(Pin(kPinGroupInput, 1, 1));
        definition->AddPin(Pin(kPinGroupInput, 2, 0));
        definition->AddPin(Pin(kPinGroupOutput, 1, 0));
        definition->AddPin(Pin(kPinGroupPs, 2, 0));
        return definition;
    }

    // `blocks` XOR blocks (a list holds at most 255), each fed by the one or
    // two before it; input 0.0 and output of the last block are the pins.
    CFctMacroDef* MakeChainedDefinition(std::uint16_t number, int blocks)
    {
        auto* definition = new CFctMacroDef(number);
        definition->SetDocument(&document);
        definition->SetIdentifier(QStringLiteral("BIG"));
        std::vector<CFctBase*> made;
        for (int b = 0; b < blocks; ++b) {
            made.push_back(NewBlock(31, static_cast<std::uint16_t>(b)));
            definition->AddFonction(made.back());
            if (b >= 1)
                Connect(made[static_cast<std::size_t>(b - 1)], 0, made.back(), 0);
            if (b >= 2)
                Connect(made[static_cast<std::size_t>(b - 2)], 0, made.back(), 1);
        }
        definition->AddPin(Pin(kPinGroupInput, 0, 0));
        definition->AddPin(Pin(kPinGroupOutput, static_cast<std::uint16_t>(blocks - 1), 0));
        return definition;
    }

    // `macros` macros of chained definitions of `blocks` blocks, each macro's
    // output feeding the next macro through a block of the program.
    void BuildChainedMacros(int macros, int blocks)
    {
        std::vector<CFctMacro*> made;
        for (int m = 1; m <= macros; ++m)
            made.push_back(AddMacro(MakeChainedDefinition(static_cast<std::uint16_t>(m), blocks), static_cast<std::uint8_t>(m)));
        for (std::size_t m = 1; m < made.size(); ++m) {
            CFctBase* between = NewBlock(30, static_cast<std::uint16_t>(m));
            graph->InsertFonction(between, false, 0);
            Connect(made[m - 1], 0, between, 0);
            Connect(between, 0, made[m], 0);
        }
    }

    // The program of a file written from a graph (needs the loader's
    // creators); beforePostLoad runs once the records are read.
    std::unique_ptr<CFctGraphe> ReadProgram(const QByteArray& bytes, const std::function<void()>& beforePostLoad = {})
    {
        auto loaded = std::make_unique<CFctGraphe>();
        loaded->SetDocument(&document);
        loaded->CreateProgramTable();
        GraphDocument target(loaded.get());
        document.blockList = loaded.get();  // the document holds the program read
        ReadStream(bytes, {Medium::kFile, 4, 71}, [&](CBaseBuffer& s) {
            LoadObjects(s, 0, &target);
            if (beforePostLoad)
                beforePostLoad();
            PostLoadObjects(s);
        });
        document.blockList = graph;
        return loaded;
    }

    // A definition in the graph with one macro of the given number.
    CFctMacro* AddMacro(CFctMacroDef* definition, std::uint8_t number)
    {
        CFctMacro* macro = definition->CreateMacro(number);
        graph->InsertFonction(macro, false, 0);
        return macro;
    }

    RegistryModelSource registry;
    CFctGraphe* graph = nullptr;
};
