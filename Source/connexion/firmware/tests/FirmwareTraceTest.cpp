// The update record as the command trace holds it.
#include "TraceFixture.h"

#include "dev/DevBinaire.h"
#include "firmware/FirmwareWorkshop.h"

namespace firmware_trace_test {
class FirmwareTraceTest : public TraceTest {};
}  // namespace
using namespace firmware_trace_test;

// Writes one entry of each kind into a single unit, then looks for its fragments in the text. The
// last three header values, 1, 4 and 9, must come out as VersBinaire, IdceBinaire and RelBinaire.
TEST_F(FirmwareTraceTest, TheRecordGoesIntoTheDownloadCommandsUnitByKind)
{
    session->SetOptions(0xFFFF);
    StartDefault();
    CInstruAcqUnit* unit = session->OpenUnit(kTraceUserCommand);
    ASSERT_NE(unit, nullptr);
    unit->TraceStep(kTraceUserCommand, 0);
    CFirmwareTraceUnit trace(unit, 0);
    trace.Parameter("FichFWBase", QStringLiteral("/fw/base.bk7"));
    trace.Result("FWR_FILE", QStringLiteral("/fw/base.bk7"));
    trace.ResultByte("Pos_Extension", 3);
    trace.Header("Header_Firmware_base", DevSectionHeader{0x0102, 7, 2, 1, 4, 9});
    trace.Data("Binaire_Firmware_base", {0xAB, 0xCD, 0xEF});
    trace.Error(QStringLiteral("Echec"));
    trace.Report(1);
    // The text is held in its own string before the unit is closed, so the checks below no longer
    // need the unit.
    const std::string text = unit->GetText();
    session->CloseUnit(unit);
    // Each fragment is searched for separately: this proves presence, not order or nesting.
    for (const char* part : {"<DATA_IN>", "<FichFWBase>/fw/base.bk7</FichFWBase>", "<DATA_OUT>",
                             "<FWR_FILE>/fw/base.bk7</FWR_FILE>", "<Pos_Extension>", "<Header_Firmware_base>",
                             "<VersBinaire>1</VersBinaire>", "<IdceBinaire>4</IdceBinaire>", "<RelBinaire>9</RelBinaire>",
                             "<Binaire_Firmware_base>", "<MESSAGE>", "<ERREUR>Echec</ERREUR>", "CMPT_RDU"})
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;

    // Without a unit nothing is written and nothing fails.
    CFirmwareTraceUnit none(nullptr, 0);
    // No check follows, as returning from both calls is the whole test.
    none.Parameter("FichFWBase", QString());
    none.Report(0);
}
