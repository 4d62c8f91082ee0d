// Macro blocks and macro definitions: numbering, aliased pins, the model
// built from the pins, keeping macros in step, identifiers, keys, streams.
#include "FctMacroTestSupport.h"
#include "FctStreamTestSupport.h"

#include "base/BaseAbonne.h"
#include "base/BaseBuffer.h"
#include "base/BaseLoader.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace {

std::string Name(const char* field)
{
    return std::string(field, strnlen(field, 48));
}

TEST_F(FctMacroTest, CreateMacroNumbersInnerBlocksAndAliasesTheirCells)
{
    CFctMacroDef* definition = MakeDefinition(1);
    CFctMacro* macro = AddMacro(definition, 3);
    ASSERT_NE(macro, nullptr);

    EXPECT_EQ(macro->GetNumber(), 0x0300);
    EXPECT_EQ(macro->GetType(), 0xFB01);
    EXPECT_EQ(macro->FormatNumber(), QStringLiteral("M03"));
    CFctGestFonction& inner = macro->GetInnerList();
    ASSERT_EQ(inner.GetCount(), 3);
    const std::uint16_t types[] = {31, 31, 30};
    for (std::uint16_t low = 0; low < 3; ++low) {
        CFctBase* block = inner.CFctGestFonction::FindFonction(0x0300 | low, 0xFFFF);
        ASSERT_NE(block, nullptr) << low;
        EXPECT_EQ(block->GetType(), types[low]);
    }
    CFctBase* a = inner.CFctGestFonction::FindFonction(0x0300, 0xFFFF);
    CFctBase* b = inner.CFctGestFonction::FindFonction(0x0301, 0xFFFF);
    CFctBase* c = inner.CFctGestFonction::FindFonction(0x0302, 0xFFFF);
    // The definition's link was rebuilt among the inner blocks.
    ASSERT_EQ(a->GetOutputRecord(0)->Nb_e, 1);
    EXPECT_EQ(a->GetOutputRecord(0)->Dest[0], b->GetInputCell(0));

    // Pins alias the exposed inner cells.
    ASSERT_EQ(macro->GetInputCount(), 4);
    EXPECT_EQ(macro->GetInputCell(0), a->GetInputCell(0));
    EXPECT_EQ(macro->GetInputCell(1), a->GetInputCell(1));
    EXPECT_EQ(macro->GetInputCell(2), b->GetInputCell(1));
    EXPECT_EQ(macro->GetInputCell(3), c->GetInputCell(0));
    EXPECT_EQ(macro->GetOutputRecord(0), b->GetOutputRecord(0));
    EXPECT_EQ(macro->GetPsRecord(0), c->GetPsRecord(0));

    // Connecting to macro input 3 connects the inner input.
    CFctBase* source = NewBlock(30, 7);
    graph->InsertFonction(source, false, 0);
    Connect(source, 0, macro, 3);
    EXPECT_EQ(c->GetInputCell(0)->SourceS, source->GetOutputRecord(0));
    EXPECT_EQ(source->GetOutputRecord(0)->Dest[0], c->GetInputCell(0));
    EXPECT_EQ(macro->GetInputCell(3), c->GetInputCell(0));
    // The graph's own blocks come first: the macro shows the cell too.
    EXPECT_EQ(graph->FindByInputCell(c->GetInputCell(0), nullptr), macro);
    EXPECT_EQ(graph->FindByOutputRecord(a->GetOutputRecord(0), nullptr), a);

    // Deleting the macro frees the inner cells once (the sanitizer build
    // catches a second free); the graph then frees the rest.
    graph->RemoveFonction(macro);
    delete macro;
    EXPECT_TRUE(graph->MacroDefs().empty());
    source->GetOutputRecord(0)->Nb_e = 0;  // its destination went with the macro
}

TEST_F(FctMacroTest, ParamSummaryAndMacroWithoutDefinition)
{
    texts.messages.clear();
    CFctMacro lonely;
    EXPECT_EQ(lonely.GetType(), 0);
    EXPECT_EQ(lonely.GetModel(), nullptr);
    EXPECT_EQ(lonely.LoadModel(), 0);
    EXPECT_EQ(lonely.GetFamily(), kFamilyMacro);
    EXPECT_EQ(lonely.SetInputSourceOutput(nullptr, 0), nullptr);

    CFctMacroDef* definition = MakeDefinition(1);
    CFctMacro* macro = AddMacro(definition, 5);
    EXPECT_EQ(macro->GetParamSummary(), QStringLiteral("voir blocs M05BXX"));
}

TEST_F(FctMacroTest, BuildModelNamesPinsOnOneOutputCounter)
{
    auto* definition = new CFctMacroDef(2);
    definition->SetDocument(&document);
    definition->AddFonction(NewBlock(30, 0));
    definition->AddFonction(NewBlock(31, 1));
    CFctLienExterne* pins[] = {Pin(kPinGroupOutput, 0, 0), Pin(kPinGroupInput, 1, 1), Pin(kPinGroupOutput, 1, 0),
                               Pin(kPinGroupPs, 0, 0)};
    for (CFctLienExterne* pin : pins)
        ASSERT_EQ(definition->AddPin(pin), 1);
    graph->AddMacroDef(definition);

    const BlockModelRecord* model = definition->GetModelRecord();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->typeCode, 0xFB02);
    EXPECT_EQ(model->inputCount, 1);
    EXPECT_EQ(model->outputCount, 2);
    EXPECT_EQ(model->psCount, 1);
    EXPECT_EQ(Name(model->outputs[0].name), "O1R_");
    EXPECT_EQ(Name(model->inputs[0].name), "I1L_");
    EXPECT_EQ(Name(model->outputs[1].name), "O2R_");
    EXPECT_EQ(Name(model->ps[0].name), "O3R_");
    // The rest of each name field is zero.
    EXPECT_EQ(model->outputs[0].name[4], 0);
    EXPECT_EQ(model->outputs[0].name[47], 0);
    // The descriptor is the inner pin's, apart from its name.
    EXPECT_EQ(model->inputs[0].kind, kKindBit);
    EXPECT_EQ(model->ps[0].kind, kKindWord);
    EXPECT_EQ(pins[0]->m_macroPin, 0);
    EXPECT_EQ(pins[1]->m_macroPin, 0);
    EXPECT_EQ(pins[2]->m_macroPin, 1);
    EXPECT_EQ(pins[3]->m_macroPin, 0);
    EXPECT_EQ(model->targetCode[0], 0);
    EXPECT_EQ(model->option1 | model->option2 | model->option3, 0);
    EXPECT_EQ(model->instanceFlag, 1u);
    // Registered after each pin: remove the key's model, then add.
    ASSERT_GE(registry.commands.size(), 2u);
    EXPECT_EQ(registry.commands[registry.commands.size() - 2], "remove " + std::to_string(0xFB02));
    EXPECT_EQ(registry.commands.back(), "add " + std::to_string(0xFB02));
    EXPECT_EQ(registry.last.outputCount, 2);

    registry.accept = false;
    EXPECT_EQ(definition->BuildModel(false, 0, 0), 0);
    CFctMacro macro;
    macro.SetMacroDef(definition);
    EXPECT_EQ(macro.LoadModel(), 0);
}

TEST_F(FctMacroTest, RemovingAPinRenamesEveryMacrosOutputs)
{
    auto* definition = new CFctMacroDef(1);
    definition->SetDocument(&document);
    for (std::uint16_t i = 0; i < 4; ++i)
        definition->AddFonction(NewBlock(31, i));
    definition->AddPin(Pin(kPinGroupInput, 0, 0));
    std::vector<CFctLienExterne*> outputs;
    for (std::uint16_t i = 0; i < 4; ++i) {
        outputs.push_back(Pin(kPinGroupOutput, i, 0));
        definition->AddPin(outputs.back());
    }
    CFctMacro* first = AddMacro(definition, 1);
    CFctMacro* second = AddMacro(definition, 2);
    for (CFctMacro* macro : {first, second}) {
        for (int i = 0; i < 4; ++i)
            macro->SetPinName(i, kPinGroupOutput, ("OUT" + std::to_string(i + 1)).c_str());
    }

    definition->RemovePin(outputs[1]);
    for (CFctMacro* macro : {first, second}) {
        ASSERT_EQ(macro->GetOutputCount(), 3);
        EXPECT_STREQ(macro->GetPinName(0, kPinGroupOutput), "OUT1");
        EXPECT_STREQ(macro->GetPinName(1, kPinGroupOutput), "OUT3");
        EXPECT_STREQ(macro->GetPinName(2, kPinGroupOutput), "OUT4");
        EXPECT_EQ(macro->GetOutputRecord(1),
                  macro->GetInnerList().CFctGestFonction::FindFonction(2, 0x00FF)->GetOutputRecord(0));
    }
    EXPECT_EQ(first->GetNumber(), 0x0100);
    EXPECT_EQ(second->GetNumber(), 0x0200);

    // Removing the only input keeps the output names.
    definition->RemovePin(definition->FindPinDescription(kPinGroupInput, 0));
    EXPECT_EQ(first->GetInputCount(), 0);
    EXPECT_STREQ(first->GetPinName(1, kPinGroupOutput), "OUT3");
}

TEST_F(FctMacroTest, TheTwentyFirstPinOfAGroupIsRefused)
{
    auto* definition = new CFctMacroDef(1);
    definition->SetDocument(&document);
    graph->AddMacroDef(definition);
    definition->AddFonction(NewBlock(31, 0));
    for (int i = 0; i < kMaxMacroPinsPerGroup; ++i)
        ASSERT_EQ(definition->AddPin(Pin(kPinGroupOutput, 0, static_cast<std::uint8_t>(i))), 1);
    texts.messages.clear();
    EXPECT_EQ(definition->AddPin(Pin(kPinGroupOutput, 0, 20)), 0);
    EXPECT_EQ(definition->AddPin(Pin(kPinGroupPs, 0, 0)), 1);
    EXPECT_EQ(definition->CountPins(kPinGroupOutput), 20);
    EXPECT_EQ(texts.messages.size(), 1u);
}

TEST_F(FctMacroTest, DefinitionAndMacrosStayInStep)
{
    CFctMacroDef* definition = MakeDefinition(1);
    CFctMacro* macro = AddMacro(definition, 2);
    CFctGestFonction& inner = macro->GetInnerList();

    // A definition block inserted is copied into the macro.
    CFctBase* added = NewBlock(30, 9);
    ASSERT_TRUE(definition->InsertFonction(added, false, 0));
    CFctBase* copy = inner.CFctGestFonction::FindFonction(0x0209, 0xFFFF);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetType(), 30);

    // Inner links: one the definition lacks goes, one it has comes back.
    CFctBase* ia = inner.CFctGestFonction::FindFonction(0x0200, 0xFFFF);
    CFctBase* ib = inner.CFctGestFonction::FindFonction(0x0201, 0xFFFF);
    CFctBase* ic = inner.CFctGestFonction::FindFonction(0x0202, 0xFFFF);
    ia->Disconnect(0, kPinGroupOutput, ib->GetInputCell(0));
    ib->Disconnect(0, kPinGroupInput, ib->GetInputCell(0));
    Connect(ic, 0, ib, 1);
    macro->BuildInnerLinks();
    EXPECT_EQ(ib->GetInputCell(0)->SourceS, ia->GetOutputRecord(0));
    EXPECT_EQ(ib->GetInputCell(1)->SourceS, nullptr);
    EXPECT_EQ(ic->GetOutputRecord(0)->Nb_e, 0);

    // Removing a definition block deletes its twin and rebinds the pins.
    CFctBase* defC = definition->CFctGestFonction::FindFonction(2, 0x00FF);
    definition->RemoveFonction(defC);
    delete defC;
    EXPECT_EQ(inner.CFctGestFonction::FindFonction(0x0202, 0xFFFF), nullptr);
    EXPECT_EQ(macro->GetInputCell(3), nullptr);
    EXPECT_EQ(macro->GetPsRecord(0), nullptr);
}

TEST_F(FctMacroTest, ABlockEditedInsideAMacroHandsItsSettingsToTheDefinition)
{
    CFctMacroDef* definition = MakeDefinition(1);
    CFctMacro* macro = AddMacro(definition, 2);
    CFctBase* edited = macro->GetInnerList().CFctGestFonction::FindFonction(0x0202, 0xFFFF);
    CFctBase* model = definition->CFctGestFonction::FindFonction(2, 0x00FF);
    ASSERT_NE(edited, nullptr);
    ASSERT_NE(model, nullptr);
    edited->SetUserComment(QStringLiteral("niveau cuve"));
    ScriptedPage page;
    page.paramsToStore = {{2048, 77}};  // the block's PS
    ParamPageSet pages;
    pages.pages[0] = &page;
    pages.count = 1;
    host.script.showComment = true;

    ASSERT_EQ(edited->RunParamDialog(pages, QStringLiteral("Titre")), 1);
    EXPECT_EQ(edited->GetPsRecord(0)->ValInit, 77);
    EXPECT_EQ(model->GetPsRecord(0)->ValInit, 77) << "settings taken over";
    EXPECT_EQ(model->GetUserComment(), QStringLiteral("niveau cuve")) << "appearance taken over";
    EXPECT_TRUE(model->GetShowComment());
    EXPECT_EQ(document.blockListRefreshes, 1);

    // The definition's own block and a block outside macros hand nothing on.
    page.paramsToStore = {{2048, 12}};
    ASSERT_EQ(model->RunParamDialog(pages, QStringLiteral("Titre")), 1);
    CFctBase* outside = NewBlock(30, 7);
    graph->InsertFonction(outside, false, 0);
    ASSERT_EQ(outside->RunParamDialog(pages, QStringLiteral("Titre")), 1);
    EXPECT_EQ(edited->GetPsRecord(0)->ValInit, 77);
    EXPECT_EQ(document.blockListRefreshes, 1);

    // A cancelled dialog hands nothing on either.
    host.script.answer = 2;
    page.paramsToStore = {{2048, 90}};
    ASSERT_EQ(edited->RunParamDialog(pages, QStringLiteral("Titre")), 2);
    EXPECT_EQ(model->GetPsRecord(0)->ValInit, 12);
    EXPECT_EQ(document.blockListRefreshes, 1);
}

TEST_F(FctMacroTest, AMacroDroppedIntoADefinitionIsRefused)
{
    CFctMacroDef* host = MakeDefinition(1);
    AddMacro(host, 1);
    CFctMacroDef* shared = MakeDefinition(2, QStringLiteral("OTHER"));
    AddMacro(shared, 2);
    CFctMacro* dropped = shared->CreateMacro(0);

    ASSERT_TRUE(host->InsertFonction(dropped, false, 0));
    EXPECT_EQ(dropped->GetPendingError(), QStringLiteral("Il est interdit d'insérer une macro dans une autre macro."));
    EXPECT_EQ(dropped->GetMacroDef(), nullptr);
    EXPECT_EQ(graph->MacroDefs().size(), 2u);  // the other macro still uses it

    CFctMacroDef* alone = MakeDefinition(3, QStringLiteral("ALONE"));
    CFctMacro* orphan = alone->CreateMacro(0);
    host->InsertFonction(orphan, false, 0);  // its definition goes with it
    EXPECT_EQ(orphan->GetMacroDef(), nullptr);
    host->RemoveFonction(dropped);
    host->RemoveFonction(orphan);
    delete dropped;
    delete orphan;
}

TEST_F(FctMacroTest, IdentifierLines)
{
    struct Case {
        const char* identifier;
        const char* lines;
    };
    const Case cases[] = {
        {"ABCDEFG", "ABCDE\r\nFG"}, {"AB CDE", "AB \r\nCDE"}, {"ABCDE", "ABCDE"},
        {"A BCDEFGH", "A BCD\r\nEFGH"}, {"AB\r\nCD", "ABCD"},
    };
    CFctMacroDef definition(1);
    for (const Case& c : cases) {
        definition.SetIdentifier(QString::fromLatin1(c.identifier));
        EXPECT_EQ(definition.GetIdentifierLines(), QString::fromLatin1(c.lines)) << c.identifier;
    }
}

TEST_F(FctMacroTest, CompareAndPinLabels)
{
    CFctMacroDef* one = MakeDefinition(1);
    CFctMacroDef* two = MakeDefinition(2);
    EXPECT_TRUE(one->Compare(*two, true));
    EXPECT_TRUE(one->SamePinLabels(*two));
    two->FindPinDescription(kPinGroupInput, 0)->m_label = QStringLiteral("GO");
    EXPECT_FALSE(one->SamePinLabels(*two));

    // A structural difference clears this identifier only with the flag.
    two->AddFonction(NewBlock(30, 5));
    EXPECT_FALSE(one->Compare(*two, false));
    EXPECT_EQ(one->GetIdentifier(), QStringLiteral("ADD"));
    EXPECT_FALSE(one->Compare(*two, true));
    EXPECT_TRUE(one->GetIdentifier().isEmpty());
    EXPECT_EQ(two->GetIdentifier(), QStringLiteral("ADD"));
    // Different identifiers: FALSE and nothing cleared.
    EXPECT_FALSE(two->Compare(*one, true));
    EXPECT_EQ(two->GetIdentifier(), QStringLiteral("ADD"));

    CFctMacroDef empty(3);
    CFctMacroDef other(4);
    EXPECT_TRUE(empty.SamePinLabels(other));
    delete one;
    delete two;
}

TEST_F(FctMacroTest, KeysSkipUsedAndReservedOnes)
{
    EXPECT_EQ(AllocateMacroKey(graph, {}), 0xFB01);
    EXPECT_EQ(AllocateMacroKey(graph, {0xFB01, 0xFB02}), 0xFB03);
    for (std::uint16_t n = 1; n <= 127; ++n) {
        auto* definition = new CFctMacroDef(n);
        graph->AddMacroDef(definition);
    }
    EXPECT_EQ(AllocateMacroKey(graph, {}), kNoMacroKey);
    EXPECT_EQ(AllocateMacroKey(nullptr, {0xFB01}), 0xFB02);
}

// Macros dropped from the palette share one definition and number
// themselves apart from its key: a new key passes over their numbers too,
// for it numbers the macro made with it.
TEST_F(FctMacroTest, KeysSkipTheNumbersOfMacrosSharingADefinition)
{
    CFctMacroDef* shared = MakeDefinition(5);
    struct Step {
        std::uint8_t placed;  // number of the macro the palette adds
        std::uint16_t next;   // the key then allocated
    };
    const Step steps[] = {{1, 0xFB02}, {2, 0xFB03}, {3, 0xFB04}, {4, 0xFB06}, {7, 0xFB06}};
    for (const Step& step : steps) {
        ASSERT_NE(AddMacro(shared, step.placed), nullptr);
        EXPECT_EQ(AllocateMacroKey(graph, {}), step.next) << "after macro " << int(step.placed);
        // A key given is free exactly where an allocated one could be.
        EXPECT_FALSE(IsMacroKeyFree(graph, kMacroKeyBase | step.placed, {})) << int(step.placed);
        EXPECT_TRUE(IsMacroKeyFree(graph, step.next, {})) << int(step.placed);
    }
    EXPECT_EQ(graph->MacroDefs().size(), 1u) << "one definition for all";
    EXPECT_EQ(AllocateMacroKey(graph, {0xFB06}), 0xFB08);
    EXPECT_FALSE(IsMacroKeyFree(graph, 0xFB08, {0xFB08}));
    EXPECT_FALSE(IsMacroKeyFree(graph, kNoMacroKey, {}));
}

// A definition given another key takes every macro block that uses it
// along, wherever it lies: each one's record names the new key, as do the
// definition's model and the model the library holds under that key.
TEST_F(FctMacroTest, ANewKeyReachesEveryMacroOfTheDefinitionAtAnyDepth)
{
    CFctMacroDef* renumbered = MakeDefinition(1);
    CFctMacro* placed = AddMacro(renumbered, 1);
    CFctMacro* other = AddMacro(MakeChainedDefinition(2, 2), 2);
    // A damaged file may leave a macro among another macro's inner blocks.
    CFctMacro* nested = renumbered->CreateMacro(3);
    other->GetInnerList().AddFonction(nested);
    // A macro dropped from the library is not in the program yet.
    std::unique_ptr<CFctMacro> dropped(renumbered->CreateMacro(4));

    renumbered->ChangeKey(5, {dropped.get()});

    EXPECT_EQ(renumbered->GetKey(), 0xFB05);
    for (CFctMacro* macro : {placed, nested, dropped.get()}) {
        EXPECT_EQ(macro->GetType(), 0xFB05) << macro->FormatNumber().toStdString();
        EXPECT_EQ(macro->GetInstance()->NumGene, 0xFB05) << macro->FormatNumber().toStdString();
    }
    EXPECT_EQ(other->GetInstance()->NumGene, 0xFB02) << "another definition's macro keeps its key";
    EXPECT_EQ(renumbered->GetModelRecord()->typeCode, 0xFB05);
    ASSERT_TRUE(registry.held.count(0xFB05));
    EXPECT_EQ(registry.held[0xFB05].inputCount, 4);
}

// A library macro's definition is read without the program: it may come
// with the key of one of the program's and its model take that key's place
// in the library. Given a key of its own, it leaves the library the model
// of the program's definition again.
TEST_F(FctMacroTest, ADefinitionLeavingAKeyItSharedGivesTheLibraryBackTheOtherOnesModel)
{
    CFctMacroDef* own = MakeChainedDefinition(1, 2);
    AddMacro(own, 1);
    std::unique_ptr<CFctMacroDef> library(MakeDefinition(1));
    std::unique_ptr<CFctMacro> dropped(library->CreateMacro(2));
    ASSERT_EQ(registry.held[0xFB01].inputCount, 4) << "the library macro's pins registered its model";

    library->ChangeKey(2, {dropped.get()});

    EXPECT_EQ(dropped->GetInstance()->NumGene, 0xFB02);
    EXPECT_EQ(registry.held[0xFB02].inputCount, 4);
    EXPECT_EQ(registry.held[0xFB01].inputCount, 1) << "the program's definition lost its model";
    EXPECT_EQ(registry.held[0xFB01].typeCode, 0xFB01);
}

// --- Streams ------------------------------------------------------------------------

// Reads what the object loader reads before a definition's own record.
std::uint16_t SkipDefinitionHeader(CBaseBuffer& stream)
{
    std::uint32_t kind = 0;
    std::uint32_t id = 0;
    std::uint16_t key = 0;
    stream.ReadDword(kind);
    stream.ReadDword(id);
    stream.ReadWord(key);
    EXPECT_EQ(kind, kKindMacroDef);
    return key;
}

TEST_F(FctMacroTest, DefinitionRecordRoundTrip)
{
    CFctMacroDef* definition = MakeDefinition(4, QStringLiteral("CNT"));
    definition->SetMacroName(QStringLiteral("Compteur"));
    definition->FindPinDescription(kPinGroupOutput, 0)->m_label = QStringLiteral("Q");
    const QByteArray bytes = WriteStream(Medium::kMemory, [&](CBaseBuffer& stream) { definition->Serialize(stream); });

    CFctMacroDef copy(0x83);
    ReadStream(bytes, {Medium::kMemory, 4, 71}, [&](CBaseBuffer& stream) {
        EXPECT_EQ(SkipDefinitionHeader(stream), 0xFB04);
        copy.Serialize(stream);
    });
    EXPECT_EQ(copy.GetMacroName(), QStringLiteral("Compteur"));
    EXPECT_EQ(copy.GetIdentifier(), QStringLiteral("CNT"));
    ASSERT_NE(copy.GetModelRecord(), nullptr);
    EXPECT_EQ(copy.GetModelRecord()->inputCount, 4);
    EXPECT_EQ(copy.GetModelRecord()->outputCount, 1);
    EXPECT_EQ(copy.GetModelRecord()->psCount, 1);
    EXPECT_EQ(copy.GetModelRecord()->typeCode, kNoMacroKey);
    EXPECT_EQ(copy.GetModelRecord()->instanceFlag, 1u);
    EXPECT_EQ(std::memcmp(copy.GetModelRecord()->inputs, definition->GetModelRecord()->inputs,
                          4 * sizeof(BlockPinDescriptor)),
              0);
    ASSERT_EQ(copy.Pins().size(), 6u);
    EXPECT_EQ(copy.FindPinDescription(kPinGroupOutput, 0)->m_label, QStringLiteral("Q"));
    EXPECT_EQ(copy.FindPinDescription(kPinGroupInput, 3)->m_innerNumber, 2);
    delete definition;
}

TEST_F(FctMacroTest, BadDefinitionRecordsFailTheLoad)
{
    CFctMacroDef* definition = MakeDefinition(1);
    const QByteArray good = WriteStream(Medium::kMemory, [&](CBaseBuffer& stream) { definition->Serialize(stream); });
    delete definition;
    const char sizeWords[] = {60, 0, 64, 0, 60, 0};
    const auto sizes = static_cast<int>(good.indexOf(QByteArray(sizeWords, 6)));
    ASSERT_GT(sizes, 3);
    const int counts = sizes - 3;

    struct Case {
        const char* what;
        std::function<void(QByteArray&)> damage;
    };
    const Case cases[] = {
        {"sizes 60 60 60", [&](QByteArray& b) { b[sizes + 2] = 60; }},
        {"21 inputs", [&](QByteArray& b) { b[counts] = 21; }},
        {"cut short", [&](QByteArray& b) { b.truncate(sizes + 10); }},
    };
    for (const Case& c : cases) {
        QByteArray bytes = good;
        ASSERT_EQ(static_cast<std::uint8_t>(bytes[sizes]), 60) << "layout of the fixture";
        c.damage(bytes);
        CFctMacroDef copy(1);
        bool failed = false;
        try {
            ReadStream(bytes, {Medium::kMemory, 4, 71}, [&](CBaseBuffer& stream) {
                SkipDefinitionHeader(stream);
                copy.Serialize(stream);
            });
        } catch (const CBaseError&) {
            failed = true;
        }
        EXPECT_TRUE(failed) << c.what;
    }
}

TEST_F(FctMacroTest, TooManyStoredPinsFailBeforeAnythingIsMade)
{
    const QByteArray bytes = WriteStream(Medium::kMemory, [](CBaseBuffer& stream) {
        stream.WriteDword(61);
        for (int i = 0; i < 61; ++i) {
            CFctLienExterne pin;
            pin.m_pinGroup = kPinGroupInput;
            pin.Serialize(stream);
        }
    });
    CFctMacroDef definition(1);
    EXPECT_THROW(ReadStream(bytes, {Medium::kMemory, 4, 71},
                            [&](CBaseBuffer& stream) { definition.SerializeExternalLinks(stream); }),
                 CFctInvalidArgument);
    EXPECT_TRUE(definition.Pins().empty());

    const QByteArray huge = WriteStream(Medium::kMemory, [](CBaseBuffer& stream) { stream.WriteDword(40); });
    EXPECT_THROW(ReadStream(huge, {Medium::kMemory, 4, 71},
                            [&](CBaseBuffer& stream) { definition.SerializeExternalLinks(stream); }),
                 CBaseError);
}

TEST_F(FctMacroTest, AMacroWritesItsDefinitionFirst)
{
    CFctMacroDef* definition = MakeDefinition(1);
    CFctMacro* macro = AddMacro(definition, 1);
    const QByteArray bytes = WriteStream(Medium::kMemory, [&](CBaseBuffer& stream) {
        stream.WriteShortHeader();
        macro->Serialize(stream);
        const auto& positions = stream.GetObjectPositions();
        ASSERT_GE(positions.size(), 2u);
        EXPECT_EQ(positions[0].id, definition->GetId());
        EXPECT_TRUE(std::any_of(positions.begin() + 1, positions.end(),
                                [&](const sPosObjet& entry) { return entry.id == macro->GetId(); }));
    });
    std::uint32_t kind = 0;
    std::memcpy(&kind, bytes.constData() + 7, 4);
    EXPECT_EQ(kind, kKindMacroDef);

    // Written again after its definition: the definition is not repeated.
    WriteStream(Medium::kMemory, [&](CBaseBuffer& stream) {
        stream.WriteShortHeader();
        definition->Serialize(stream);
        const std::size_t before = stream.GetObjectPositions().size();
        macro->Serialize(stream);
        EXPECT_EQ(stream.GetObjectPositions()[before].id, macro->GetId());
    });
}

}  // namespace

namespace {

TEST_F(FctMacroTest, PastedDefinitionsGetNewKeysAndFilesKeepTheirs)
{
    CFctGestFonction::RegisterLoaderCreators();
    CFctMacroDef* one = MakeDefinition(1);
    CFctMacroDef* two = MakeDefinition(2, QStringLiteral("OTHER"));
    CFctMacro* first = AddMacro(one, 1);
    CFctMacro* second = AddMacro(two, 2);
    ASSERT_EQ(graph->MacroDefs().size(), 2u);

    for (const Medium medium : {Medium::kMemory, Medium::kFile}) {
        SCOPED_TRACE(medium == Medium::kFile ? "file" : "memory");
        const QByteArray bytes = WriteStream(medium, [&](CBaseBuffer& s) {
            if (medium == Medium::kMemory)
                s.WriteShortHeader();
            first->Serialize(s);
            second->Serialize(s);
        });
        const std::vector<CBaseObjet*> loaded =
            LoadThroughLoader(bytes, medium, {first->GetId(), second->GetId(), one->GetId(), two->GetId()});
        auto* macro1 = dynamic_cast<CFctMacro*>(loaded[0]);
        auto* macro2 = dynamic_cast<CFctMacro*>(loaded[1]);
        auto* def1 = dynamic_cast<CFctMacroDef*>(loaded[2]);
        auto* def2 = dynamic_cast<CFctMacroDef*>(loaded[3]);
        ASSERT_TRUE(macro1 && macro2 && def1 && def2);
        EXPECT_EQ(macro1->GetMacroDef(), def1);
        EXPECT_EQ(macro2->GetMacroDef(), def2);
        if (medium == Medium::kFile) {
            EXPECT_EQ(def1->GetKey(), 0xFB01);
            EXPECT_EQ(def2->GetKey(), 0xFB02);
        } else {
            // Two pasted definitions, two new keys that the graph does not use.
            EXPECT_NE(def1->GetKey(), def2->GetKey());
        }
        EXPECT_EQ(macro1->GetType(), def1->GetKey());
        ASSERT_EQ(macro1->GetInnerList().GetCount(), 3);
        CFctBase* innerC = macro1->GetInnerList().CFctGestFonction::FindFonction(0x0102, 0xFFFF);
        ASSERT_NE(innerC, nullptr);
        EXPECT_EQ(macro1->GetInputCell(3), innerC->GetInputCell(0));
        EXPECT_EQ(macro2->GetNumber(), 0x0200);
        delete macro1;
        delete macro2;
        delete def1;
        delete def2;
    }
}

// A macro's parameter outputs are its inner blocks': read back from a
// file, a transfer or the macro library's body, the macro tells of no
// parameter it could not read, and each parameter output gives the value
// and the record of the inner block it stands for.
TEST_F(FctMacroTest, AMacroWithParameterOutputsReadsBackWithoutWarningAndKeepsTheirValues)
{
    CFctGestFonction::RegisterLoaderCreators();
    CFctMacroDef* definition = MakeDefinition(1);
    definition->AddPin(Pin(kPinGroupPs, 2, 0));  // the same inner output twice
    CFctMacro* macro = AddMacro(definition, 1);
    ASSERT_EQ(macro->GetPsCount(), 2);
    macro->GetPsRecord(0)->ValInit = 1234;

    for (const Medium medium : {Medium::kMemory, Medium::kFile}) {
        SCOPED_TRACE(medium == Medium::kFile ? "file" : "transfer");
        texts.messages.clear();
        const QByteArray bytes = WriteStream(medium, [&](CBaseBuffer& s) {
            if (medium == Medium::kMemory)
                s.WriteShortHeader();
            macro->Serialize(s);
        });
        const std::vector<CBaseObjet*> loaded = LoadThroughLoader(bytes, medium, {macro->GetId(), definition->GetId()});
        auto* read = dynamic_cast<CFctMacro*>(loaded[0]);
        ASSERT_NE(read, nullptr);
        EXPECT_TRUE(texts.messages.empty()) << texts.messages.front().toStdString();
        EXPECT_FALSE(read->HasPendingError());
        CFctBase* inner = read->GetInnerList().CFctGestFonction::FindFonction(2, kNumberMaskBlock);
        ASSERT_NE(inner, nullptr);
        for (int i = 0; i < 2; ++i) {
            ASSERT_NE(read->GetPsRecord(i), nullptr) << i;
            EXPECT_EQ(read->GetPsRecord(i), inner->GetPsRecord(0)) << i;
            EXPECT_EQ(read->GetPsRecord(i)->ValInit, 1234) << i;
        }
        delete read;
        delete loaded[1];
    }
}

TEST_F(FctMacroTest, AMacroWithoutItsDefinitionLoadsAsAnUnknownBlock)
{
    CFctGestFonction::RegisterLoaderCreators();
    CFctMacro* macro = AddMacro(MakeDefinition(1), 1);
    const QByteArray bytes = WriteStream(Medium::kMemory, [&](CBaseBuffer& s) {
        s.WriteShortHeader();
        s.RecordObjectPosition(macro->GetMacroDef()->GetId());  // as if written before
        macro->Serialize(s);
    });
    std::uint32_t kind = 0;
    std::memcpy(&kind, bytes.constData() + 7, 4);
    ASSERT_EQ(kind, kKindBlock);
    const std::vector<CBaseObjet*> loaded = LoadThroughLoader(bytes, Medium::kMemory, {macro->GetId()});
    auto* block = dynamic_cast<CFctBase*>(loaded[0]);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->GetType(), kNoMacroKey);
    EXPECT_TRUE(block->IsUnknown());
    delete block;
}

// Two definitions of a program file under one key, as older files hold
// them: each macro takes the definition its record names, also one written
// after the other definition of its key.
TEST_F(FctMacroTest, EachMacroOfAFileTakesTheDefinitionItsRecordNamesAmongThoseOfOneKey)
{
    CFctGestFonction::RegisterLoaderCreators();
    CFctMacroDef* wide = MakeDefinition(1);  // 4 inputs, an output, a parameter output
    CFctMacroDef* narrow = MakeChainedDefinition(2, 2);  // 1 input, 1 output
    // Each macro's first pin of each group has a name of its own (a label).
    const auto pinName = [](int group, const CFctMacro& macro) {
        return "L" + std::to_string(group) + "M" + std::to_string(macro.GetNumber() >> 8);
    };
    for (CFctMacro* macro : {AddMacro(wide, 1), AddMacro(narrow, 2), AddMacro(wide, 3)})
        for (const int group : {kPinGroupInput, kPinGroupOutput, kPinGroupPs}) {
            macro->FreePinName(0, group);
            macro->SetPinName(0, group, pinName(group, *macro).c_str());
        }
    narrow->ChangeKey(1);
    const QByteArray bytes = WriteStream(Medium::kFile, [&](CBaseBuffer& s) { graph->Serialize(s); });

    const std::unique_ptr<CFctGraphe> loaded = ReadProgram(bytes);
    const std::vector<CFctMacro*> macros = loaded->Macros();
    ASSERT_EQ(macros.size(), 3u) << "a macro was refused";
    for (CFctMacro* macro : macros) {
        SCOPED_TRACE(macro->FormatNumber().toStdString());
        CFctMacroDef* definition = macro->GetMacroDef();
        ASSERT_NE(definition, nullptr);
        const bool isWide = (macro->GetNumber() >> 8) != 2;
        EXPECT_EQ(definition->GetIdentifier(), isWide ? QStringLiteral("ADD") : QStringLiteral("BIG"));
        EXPECT_EQ(definition->GetCount(), macro->GetInnerList().GetCount());
        EXPECT_FALSE(macro->HasPendingError());
        EXPECT_EQ(macro->GetInputCount(), isWide ? 4 : 1);
        EXPECT_EQ(macro->GetInstance()->Nb_e, isWide ? 4 : 1);
        for (const int group : {kPinGroupInput, kPinGroupOutput, kPinGroupPs}) {
            const char* name = macro->GetPinName(0, group);
            const bool named = group != kPinGroupPs || isWide;
            EXPECT_EQ(name ? std::string(name) : std::string(), named ? pinName(group, *macro) : std::string())
                << "pin group " << group;
        }
        // Input 3 of the wide macro is inner block 2's input 0.
        if (isWide) {
            CFctBase* inner = macro->GetInnerList().CFctGestFonction::FindFonction(2, kNumberMaskBlock);
            ASSERT_NE(inner, nullptr);
            EXPECT_EQ(macro->GetInputCell(3), inner->GetInputCell(0));
        }
    }
    EXPECT_EQ(macros[0]->GetMacroDef(), macros[2]->GetMacroDef());
}

// The stand-in of a macro whose definition the stream lacks writes back the
// macro's record as it read it (no family word: the definition's id, its
// inner-block list and the inner blocks), so the record reads again into the
// same block; only the type word and the ids of the objects differ.
TEST_F(FctMacroTest, AMacroWithoutItsDefinitionIsWrittenBackAsItWasRead)
{
    CFctGestFonction::RegisterLoaderCreators();
    CFctMacro* macro = AddMacro(MakeDefinition(1), 1);
    for (const Medium medium : {Medium::kFile, Medium::kMemory}) {
        SCOPED_TRACE(medium == Medium::kFile ? "file" : "transfer");
        // The definition passes for written before the macro. A position is
        // kept only past the stream's start: on a file stream a word stands
        // first, and is cut off.
        const bool file = medium == Medium::kFile;
        auto write = [medium, file](CBaseObjet& object, std::uint32_t writtenBefore) {
            const QByteArray bytes = WriteStream(medium, [&](CBaseBuffer& s) {
                if (file)
                    s.WriteDword(0);
                else
                    s.WriteShortHeader();
                if (writtenBefore)
                    s.RecordObjectPosition(writtenBefore);
                object.Serialize(s);
            });
            return file ? bytes.mid(4) : bytes;
        };
        const QByteArray original = write(*macro, macro->GetMacroDef()->GetId());

        // Both rounds number their objects from the same start, so that the
        // second one writes the same ids.
        QByteArray rounds[2];
        QByteArray bytes = original;
        std::uint32_t id = macro->GetId();
        for (QByteArray& written : rounds) {
            ResetObjectIdsForTests();
            const std::vector<CBaseObjet*> loaded = LoadThroughLoader(bytes, medium, {id});
            std::unique_ptr<CFctBase> standIn(dynamic_cast<CFctBase*>(loaded[0]));
            ASSERT_NE(standIn, nullptr);
            EXPECT_TRUE(standIn->IsUnknown());
            EXPECT_EQ(standIn->GetType(), kNoMacroKey);
            EXPECT_EQ(standIn->GetNumber(), macro->GetNumber());
            EXPECT_EQ(standIn->GetInputCount(), macro->GetInputCount());
            EXPECT_EQ(standIn->GetOutputCount(), macro->GetOutputCount());
            EXPECT_EQ(standIn->GetPsCount(), macro->GetPsCount());
            EXPECT_FALSE(standIn->HasPendingError());
            written = write(*standIn, 0);
            bytes = written;
            id = standIn->GetId();
        }
        EXPECT_EQ(rounds[0].size(), original.size());
        EXPECT_EQ(rounds[1].toHex(), rounds[0].toHex());
    }
}

// A copy of a program's stand-in dropped on the supervision view stands for
// the live block, as a macro's copy does: the copy, its inner blocks and the
// list that carried them all go, a graphic that came with it follows the
// live block, and the program keeps its stand-in whole.
TEST_F(FctMacroTest, ACopiedStandInOnTheSupervisionViewStandsForTheLiveOne)
{
    CFctGestFonction::RegisterLoaderCreators();
    RegisterObjectCreator(kKindGfxFonction, [](const BaseCreateArgs&) { return new RecordingSubscriber(kKindGfxFonction); });
    CFctMacro* macro = AddMacro(MakeDefinition(1), 1);
    const QByteArray record = WriteStream(Medium::kMemory, [&](CBaseBuffer& s) {
        s.WriteShortHeader();
        s.RecordObjectPosition(macro->GetMacroDef()->GetId());  // as if written before
        macro->Serialize(s);
    });
    const std::uint32_t macroId = macro->GetId();
    graph->RemoveFonction(macro);
    delete macro;
    auto* standIn = dynamic_cast<CFctBase*>(LoadThroughLoader(record, Medium::kMemory, {macroId})[0]);
    ASSERT_NE(standIn, nullptr);
    ASSERT_TRUE(standIn->IsUnknown());
    graph->InsertFonction(standIn, false, 0);
    const auto written = [&](const CBaseObjet* graphic) {
        return WriteStream(Medium::kMemory, [&](CBaseBuffer& s) {
            s.WriteShortHeader();
            standIn->Serialize(s);
            if (graphic)
                const_cast<CBaseObjet*>(graphic)->Serialize(s);
        });
    };
    const QByteArray alone = written(nullptr);

    for (const bool withGraphic : {false, true}) {
        SCOPED_TRACE(withGraphic ? "with its graphic" : "alone");
        RecordingSubscriber graphic(kKindGfxFonction);
        if (withGraphic)
            SubscribeAbonne(standIn, &graphic);
        const QByteArray copy = written(withGraphic ? &graphic : nullptr);
        const std::size_t live = CBaseObjet::GetLiveObjectCount();
        GraphDocument target(graph);
        CBaseObjet* loadedGraphic = nullptr;
        ReadStream(copy, {Medium::kMemory, 4, 71}, [&](CBaseBuffer& s) {
            s.ReadShortHeader();
            LoadObjects(s, kBaseLoadModeSupervision, &target);
            loadedGraphic = FindLoadedObject(graphic.GetId());
            PostLoadObjects(s);
        });
        ASSERT_EQ(graph->GetCount(), 1) << "the program lost its stand-in";
        EXPECT_EQ(graph->Elements().front(), standIn);
        EXPECT_EQ(CBaseObjet::GetLiveObjectCount(), live + (withGraphic ? 1 : 0)) << "an object of the copy is left";
        if (withGraphic) {
            ASSERT_NE(loadedGraphic, nullptr);
            EXPECT_TRUE(IsAbonne(standIn, loadedGraphic));
            UnsubscribeAbonne(standIn, static_cast<CBaseAbonne*>(loadedGraphic));
            delete loadedGraphic;
            UnsubscribeAbonne(standIn, &graphic);
        }
        EXPECT_EQ(written(nullptr).size(), alone.size()) << "the stand-in lost part of its record";
    }
}

}  // namespace

namespace {

// One link among a definition's blocks, by low bytes.
struct InnerLink {
    std::uint8_t source;
    int group;
    int pin;
    std::uint8_t destination;
    int input;
};

// XOR 0, XOR 1, UPDOWN 2, XOR 3: 0.0 -> 1.0, PS 2.0 -> 1.1, 1.0 -> 3.0;
// inputs 0.0, 0.1, 2.0, 3.1; output 3.0.
constexpr InnerLink kLinkedDefinitionLinks[] = {
    {0, kPinGroupOutput, 0, 1, 0},
    {2, kPinGroupPs, 0, 1, 1},
    {1, kPinGroupOutput, 0, 3, 0},
};

class FctMacroLinksTest : public FctMacroTest {
protected:
    CFctMacroDef* MakeLinkedDefinition(std::uint16_t number)
    {
        auto* definition = new CFctMacroDef(number);
        definition->SetDocument(&document);
        definition->SetIdentifier(QStringLiteral("LNK"));
        for (const auto& [type, low] : {std::pair{31, 0}, {31, 1}, {30, 2}, {31, 3}})
            definition->AddFonction(NewBlock(static_cast<std::uint16_t>(type), static_cast<std::uint16_t>(low)));
        for (const InnerLink& link : kLinkedDefinitionLinks)
            Join(*definition, link);
        definition->AddPin(Pin(kPinGroupInput, 0, 0));
        definition->AddPin(Pin(kPinGroupInput, 0, 1));
        definition->AddPin(Pin(kPinGroupInput, 2, 0));
        definition->AddPin(Pin(kPinGroupInput, 3, 1));
        definition->AddPin(Pin(kPinGroupOutput, 3, 0));
        return definition;
    }
    static void Join(CFctGestFonction& list, const InnerLink& link)
    {
        CFctBase* source = list.CFctGestFonction::FindFonction(link.source, kNumberMaskBlock);
        CFctBase* destination = list.CFctGestFonction::FindFonction(link.destination, kNumberMaskBlock);
        if (link.group == kPinGroupPs) {
            E_CNX* cell = destination->SetInputSourcePs(source->GetPsRecord(link.pin), link.input);
            source->AddPsDestination(cell, link.pin);
        } else {
            Connect(source, link.pin, destination, link.input);
        }
    }
    // Whether the blocks of a list are joined as the link says.
    static bool Joined(CFctGestFonction& list, const InnerLink& link)
    {
        CFctBase* source = list.CFctGestFonction::FindFonction(link.source, kNumberMaskBlock);
        CFctBase* destination = list.CFctGestFonction::FindFonction(link.destination, kNumberMaskBlock);
        const E_CNX* cell = destination ? destination->GetInputCell(link.input) : nullptr;
        if (!source || !cell)
            return false;
        return link.group == kPinGroupPs ? cell->SourcePs == source->GetPsRecord(link.pin)
                                         : cell->SourceS == source->GetOutputRecord(link.pin);
    }
    static void ExpectLinks(CFctGestFonction& list, const char* which)
    {
        for (const InnerLink& link : kLinkedDefinitionLinks) {
            EXPECT_TRUE(Joined(list, link)) << which << ": " << int(link.source) << "." << link.pin << " -> "
                                            << int(link.destination) << "." << link.input;
        }
    }
    static QByteArray WriteMacro(CFctMacro* macro, Medium medium)
    {
        return WriteStream(medium, [&](CBaseBuffer& s) {
            if (medium == Medium::kMemory)
                s.WriteShortHeader();
            macro->Serialize(s);
        });
    }
};

TEST_F(FctMacroLinksTest, FilesAndTransfersBringTheInnerLinksBack)
{
    CFctGestFonction::RegisterLoaderCreators();
    CFctMacroDef* definition = MakeLinkedDefinition(1);
    CFctMacro* macro = AddMacro(definition, 1);
    ExpectLinks(macro->GetInnerList(), "made");

    for (const Medium medium : {Medium::kMemory, Medium::kFile}) {
        SCOPED_TRACE(medium == Medium::kFile ? "file" : "transfer");
        const std::size_t alive = CBaseObjet::GetLiveObjectCount();
        const QByteArray bytes = WriteMacro(macro, medium);
        const std::vector<CBaseObjet*> loaded =
            LoadThroughLoader(bytes, medium, {macro->GetId(), definition->GetId()});
        auto* readMacro = dynamic_cast<CFctMacro*>(loaded[0]);
        auto* readDefinition = dynamic_cast<CFctMacroDef*>(loaded[1]);
        ASSERT_TRUE(readMacro && readDefinition);
        ASSERT_EQ(readMacro->GetMacroDef(), readDefinition);
        ExpectLinks(*readDefinition, "definition");
        ExpectLinks(readMacro->GetInnerList(), "macro");
        EXPECT_EQ(readDefinition->GetLinkList().GetCount(), 0);
        EXPECT_TRUE(readDefinition->Compare(*definition, false));
        EXPECT_TRUE(definition->Compare(*readDefinition, false));
        // The macro's pins still alias the inner cells.
        CFctBase* last = readMacro->GetInnerList().CFctGestFonction::FindFonction(3, kNumberMaskBlock);
        ASSERT_NE(last, nullptr);
        EXPECT_EQ(readMacro->GetOutputRecord(0), last->GetOutputRecord(0));
        delete readMacro;
        delete readDefinition;
        // Blocks, lists and links that the load made are all gone with them.
        EXPECT_EQ(CBaseObjet::GetLiveObjectCount(), alive);
    }
}

// Counts the number notices a block sends the graphic showing its number.
class NumberNotices : public CBaseAbonne {
public:
    NumberNotices() { SetKind(kKindGfxNumBlock); }
    int Notify(CBaseObjet* publisher, int event, const void* payload, std::uint32_t size) override
    {
        if (event == kBlockEventNumber)
            ++count;
        return CBaseAbonne::Notify(publisher, event, payload, size);
    }
    int count = 0;
};

TEST_F(FctMacroLinksTest, EachMacroOfAProgramReadFromAFileIsPostLoadedOnce)
{
    CFctGestFonction::RegisterLoaderCreators();
    CFctMacroDef* definition = MakeLinkedDefinition(1);
    AddMacro(definition, 1);
    CFctMacro* second = AddMacro(definition, 2);
    const std::uint32_t innerId = second->GetInnerList().CFctGestFonction::FindFonction(3, kNumberMaskBlock)->GetId();
    const QByteArray bytes = WriteStream(Medium::kFile, [&](CBaseBuffer& s) { graph->Serialize(s); });

    // The post-load puts a macro's inner blocks under its number: one
    // notice for a block read under the number it had.
    NumberNotices notices;
    const std::unique_ptr<CFctGraphe> loaded =
        ReadProgram(bytes, [&] { SubscribeAbonne(FindLoadedObject(innerId), &notices); });
    EXPECT_EQ(notices.count, 1);
    const std::vector<CFctMacro*> macros = loaded->Macros();
    ASSERT_EQ(macros.size(), 2u);
    for (CFctMacro* macro : macros)
        ExpectLinks(macro->GetInnerList(), "read");
}

TEST_F(FctMacroLinksTest, APastedCopyOfAProgramMacroSharesItsDefinition)
{
    CFctGestFonction::RegisterLoaderCreators();
    CFctMacroDef* definition = MakeLinkedDefinition(1);
    CFctMacro* macro = AddMacro(definition, 1);
    const std::vector<CBaseObjet*> loaded =
        LoadThroughLoader(WriteMacro(macro, Medium::kMemory), Medium::kMemory, {macro->GetId()});
    auto* pasted = dynamic_cast<CFctMacro*>(loaded[0]);
    ASSERT_NE(pasted, nullptr);
    ASSERT_NE(pasted->GetMacroDef(), definition);
    ASSERT_TRUE(graph->InsertFonction(pasted, true, 0));
    EXPECT_EQ(pasted->GetMacroDef(), definition);
    ASSERT_EQ(graph->MacroDefs().size(), 1u);
    EXPECT_EQ(definition->GetIdentifier(), QStringLiteral("LNK"));
    ExpectLinks(pasted->GetInnerList(), "pasted");

    // A copy that lost an inner link is another macro: not shared, and the
    // program's definition gives up the identifier they had in common.
    const std::vector<CBaseObjet*> again =
        LoadThroughLoader(WriteMacro(macro, Medium::kMemory), Medium::kMemory, {macro->GetId()});
    auto* changed = dynamic_cast<CFctMacro*>(again[0]);
    ASSERT_NE(changed, nullptr);
    CFctMacroDef* other = changed->GetMacroDef();
    CFctBase* one = other->CFctGestFonction::FindFonction(1, kNumberMaskBlock);
    CFctBase* three = other->CFctGestFonction::FindFonction(3, kNumberMaskBlock);
    one->Disconnect(0, kPinGroupOutput, three->GetInputCell(0));
    three->Disconnect(0, kPinGroupInput, three->GetInputCell(0));
    ASSERT_TRUE(graph->InsertFonction(changed, true, 0));
    EXPECT_EQ(changed->GetMacroDef(), other);
    EXPECT_EQ(graph->MacroDefs().size(), 2u);
    EXPECT_TRUE(definition->GetIdentifier().isEmpty());
}


TEST_F(FctMacroLinksTest, ALoadedDefinitionKeepsOnlyBlocksNoOtherListHolds)
{
    // A damaged member list may name the program's own blocks, or objects
    // that are no blocks at all.
    auto* definition = new CFctMacroDef(5);
    definition->SetDocument(&document);
    CFctBase* own = NewBlock(31, 0);
    CFctBase* programs = NewBlock(31, 1);
    graph->InsertFonction(programs, false, 0);
    CFctLien stray;
    definition->Add(own);
    definition->Add(programs);
    definition->Add(&stray);
    ReadStream(QByteArray(), {Medium::kFile, 4, 71}, [&](CBaseBuffer& s) { definition->PostLoad(s); });
    EXPECT_TRUE(definition->Find(own));
    EXPECT_FALSE(definition->Find(programs));
    EXPECT_FALSE(definition->Find(&stray));
    EXPECT_EQ(own->GetGestFonction(), definition);
    EXPECT_EQ(programs->GetGestFonction(), graph);
    delete definition;
}

}  // namespace
