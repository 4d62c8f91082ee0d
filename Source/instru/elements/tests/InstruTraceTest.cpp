/*
 * Checks the trace plumbing from installation to the finished file. An installation publishes a
 * session and the two trace interfaces globally for as long as it lives. The adapters over a
 * session then hand out units, through which blocks and bridges write XML elements. A unit comes
 * only from a recording session, and the text is read once recording has stopped.
 */
#include "ElementTestSupport.h"

#include "BlockInstance.h"
#include "dll/DllGestDll.h"
#include "instru/elements/InstruTraceInstall.h"

#include <cstring>
#include <memory>

namespace {

TEST(InstruTraceInstall, InstallsEverythingAndClearsItInReverse)
{
    {
        // The inner scope ends the installation's life, so the null checks after it see what its
        // destructor left behind.
        CInstruTraceInstall install([] { return QStringLiteral("/tmp"); });
        EXPECT_EQ(CInstruSession::Get(), &install.Session());
        EXPECT_NE(GetDllTraceSession(), nullptr);
        EXPECT_NE(GetFctTrace(), nullptr);
        // Nothing records yet: no unit is handed out.
        EXPECT_EQ(GetDllTraceSession()->OpenUnit(kTraceCompiler), nullptr);
    }
    EXPECT_EQ(CInstruSession::Get(), nullptr);
    EXPECT_EQ(GetDllTraceSession(), nullptr);
    EXPECT_EQ(GetFctTrace(), nullptr);
}

TEST(InstruDllHost, VersionsOfBridgesNotLoadedAreUnknown)
{
    CInstruDllHost host([] { return QStringLiteral("/home/user/K52"); });
    EXPECT_EQ(host.GetVersionText(42), kInstruUnknownVersion);
    EXPECT_EQ(host.GetVersionText(7), kInstruUnknownVersion);
    EXPECT_EQ(host.GetUserFolder(), QStringLiteral("/home/user/K52"));
    DeleteGestDll();  // asking made a holder, as the program's first use does
}

class InstruTraceAdapterTest : public ElementTest {};

TEST_F(InstruTraceAdapterTest, BlocksAndBridgesWriteElementsThroughTheirInterfaces)
{
    // Turns on the low sixteen option bits except those of kInstruRawResultFile.
    session->SetOptions(0xFFFF & ~kInstruRawResultFile);
    StartDefault();
    CInstruFctTrace blocks(*session);
    auto parameters = std::make_unique<ParamBlock>();
    // Clearing the whole block leaves the entries after the first without a name or a value.
    std::memset(parameters.get(), 0, sizeof *parameters);
    parameters->Entries[0] = {"Seuil", 5};
    IFctTraceUnit* unit = blocks.OpenUnit(kFctTraceUserCommand);
    ASSERT_NE(unit, nullptr);
    unit->WriteUShort(0, 0, 0x0102, "Id_IHM");
    unit->WriteFctMetDesParam(*parameters);
    // Each unit is closed before recording stops, and the file is read only after that.
    blocks.CloseUnit(unit);

    CInstruDllTrace bridges(*session);
    IDllTraceUnit* loader = bridges.OpenUnit(kTraceLoaderOrder);
    ASSERT_NE(loader, nullptr);
    // The last byte is a signed drift: 0xFB is 251, and 251 - 256 = -5, the Derive value expected
    // below.
    const std::uint8_t clock[14] = {1, 2, 3, 4, 5, 6, 26, 0, 0, 0, 0, 0, 0, 0xFB};
    loader->WriteDestChargeur(kTraceLoaderOrder, 30, 2);
    loader->WriteHeureDate(kTraceDataIn, 30, clock);
    // Parameter entries end at the first of kind 0.
    std::uint8_t entries[4 * 12] = {};
    entries[0] = 1;
    entries[12] = 2;
    // Entries are 12 bytes long, so this is entry 3. Entry 2, at offset 24, stays of kind 0 and
    // ends the list, which is why NbDataDes is 2 and this entry is not written.
    entries[36] = 3;
    loader->WriteParam(kTraceDataIn, 30, entries, sizeof entries);
    bridges.CloseUnit(loader);
    session->StopRecording();

    const std::string text = Squeeze(TraceText());
    EXPECT_NE(text.find("<FCTMET_PARAM><NomFctParam>Seuil</NomFctParam><ValFctParam>5</ValFctParam>"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("<Derive>-5</Derive>"), std::string::npos);
    EXPECT_NE(text.find("<PARAM><NbDataDes>2</NbDataDes><DATADES><Type>1</Type>"), std::string::npos);
    EXPECT_EQ(XmlLint(lastPath), 0);
}

}  // namespace
