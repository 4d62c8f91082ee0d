// The text of one traced exchange: command headers, sections and value forms.
#include "TraceFixture.h"

#include <functional>

namespace unit_format_test {

class UnitFormatTest : public TraceTest {
protected:
    // The text a unit of `kind` holds after `write`, without its Log lines.
    std::string Trace(int kind, const std::function<void(CInstruAcqUnit&)>& write)
    {
        // With all option bits set, kinds that depend on an option get a unit as well.
        session->SetOptions(0xFFFF);
        // The recording is started once and then shared by later calls in the same test. A test
        // that needs a known start time calls StartDefault itself beforehand.
        if (session->GetState() == CInstruSession::Stopped)
            StartDefault();
        CInstruAcqUnit* unit = session->OpenUnit(kind);
        EXPECT_NE(unit, nullptr);
        if (!unit)
            return {};
        write(*unit);
        // Taken before the close, so the text has no closing Log line, and the expected strings
        // have none either. Line breaks are a bare LF at this stage; the file has CR LF.
        std::string text = unit->GetText();
        session->CloseUnit(unit);
        const std::string logLine = "\n      <Log>";
        EXPECT_TRUE(text.starts_with(logLine));
        return text.substr(logLine.size());
    }

    // The command header at level 1, timing included (the clock does not move).
    static std::string Header(const std::string& family, const std::string& num, const std::string& name)
    {
        // The zeros hold as long as the test leaves the tick alone, because both times are
        // differences of ticks. A test that moves it has to spell out its own timing line.
        return "\n        <!-- TIMESTMP:0 ms, DELTA_T:0 ms -->"
               "\n        <COMMANDE>"
               "\n          <BLOC_DC>" + family + "</BLOC_DC><Num>" + num + "</Num><Nom>" + name + "</Nom>"
               "\n        </COMMANDE>";
    }

    static std::string Section(const std::string& section, const std::string& element)
    {
        return "\n        <" + section + ">\n          " + element + "\n        </" + section + ">";
    }
};

}  // namespace
using namespace unit_format_test;

TEST_F(UnitFormatTest, LoaderOrderWithTwoInputs)
{
    const std::string text = Trace(kTraceLoaderOrder, [](CInstruAcqUnit& unit) {
        // Given the command kind, this call writes the header for code 9 and then its value as an
        // input. The next write names DATA_IN directly and so adds no second header. Each value
        // gets a section of its own, even when two neighbours have the same kind.
        unit.WriteDestChargeur(kTraceLoaderOrder, 9, 2);
        unit.WriteUInt(kTraceDataIn, 0, 4096u, "TailleProg");
    });
    EXPECT_EQ(text, Header("46", "9", "ECRIRE_PROGRAMME") +
                        Section("DATA_IN", "<DEST_CHARGEUR>2</DEST_CHARGEUR>") +
                        Section("DATA_IN", "<TailleProg>4096</TailleProg>"));
}

TEST_F(UnitFormatTest, HeaderFamiliesNumbersAndNames)
{
    const struct {
        int kind;
        int code;
        const char* family;
        // Kept apart from `code` because the two can differ: 0x107 is written as 7, its low byte,
        // and loader call 9 is written as 98 while its name is still that of code 9.
        const char* num;
        const char* name;
    } rows[] = {
        {kTraceCompiler, 2, "42", "2", "RUN_COMPIL_FBD"},
        {kTraceMonitoring, 6, "43", "6", "READ_ECRAN"},
        {kTraceDecompiler, 2, "45", "2", "DECOMPILATION"},
        {kTraceLoaderOrder, 71, "46", "71", "KEEP_ALIVE"},
        {kTraceLoaderOrder, 12, "46", "12", ""},             // a code without a name
        {kTraceUserCommand, 26, "31", "26", "CLOSE_SESSION_COMM"},
        {kTraceUserCommand, 0x107, "31", "7", "SAVE_PROG"},  // the low byte
        {kTraceLoaderCall, 9, "461", "98", "ECRIRE_PROGRAMME"},
    };
    for (const auto& row : rows) {
        // Puts kind and code in one number, so a failure message names its row.
        SCOPED_TRACE(row.kind * 1000 + row.code);
        const std::string text = Trace(row.kind, [&](CInstruAcqUnit& unit) { unit.TraceStep(row.kind, row.code); });
        EXPECT_EQ(text, Header(row.family, row.num, row.name));
    }
}

TEST_F(UnitFormatTest, ReportThenOutputsAndMessage)
{
    const std::string text = Trace(kTraceCompiler, [](CInstruAcqUnit& unit) {
        unit.TraceStep(kTraceCompiler, 2);
        // A report kind with a value does two things: it writes the report line with the low byte
        // of the code, 0x105 giving 5, and then puts the value in DATA_OUT. TraceStep with the
        // same kind, at the end, writes the line alone.
        unit.WriteUInt(kTraceReport, 0x105, 12u, "NB_BOUCLE_COMP");
        unit.WriteInt(kTraceDataOut, 0, -3, "Derive");
        unit.WriteString(kTraceMessage, 0, "Erreur", "ERREUR");
        unit.TraceStep(kTraceReport, 255);
    });
    EXPECT_EQ(text, Header("42", "2", "RUN_COMPIL_FBD") +
                        "\n        <CMPT_RDU>5</CMPT_RDU>" +
                        Section("DATA_OUT", "<NB_BOUCLE_COMP>12</NB_BOUCLE_COMP>") +
                        Section("DATA_OUT", "<Derive>-3</Derive>") +
                        Section("MESSAGE", "<ERREUR>Erreur</ERREUR>") +
                        "\n        <CMPT_RDU>255</CMPT_RDU>");
}

TEST_F(UnitFormatTest, ValueForms)
{
    const uint8_t bytes[] = {0x0A, 0x0B, 0x0C};
    const uint16_t words[] = {0x1, 0xBEEF};
    const uint32_t dwords[] = {0x12, 0xDEADBEEF};
    // The zero in the middle ends the array when it is written as text, so the c after it must not
    // appear although the length is 4.
    const uint8_t text[] = {'a', 'b', 0, 'c'};
    // Signed values carry a sign, even +0, and unsigned ones do not. Array items are padded to the
    // width of their type, so the word 0x1 becomes 0001, and each is followed by a space unless
    // the compact form is asked for. A null or empty array still leaves its element, with nothing
    // in it.
    const struct {
        const char* label;
        std::function<void(CInstruAcqUnit&)> write;
        const char* value;
    } rows[] = {
        {"signed zero", [](CInstruAcqUnit& u) { u.WriteSByte(6, 0, 0, "V"); }, "+0"},
        {"signed short", [](CInstruAcqUnit& u) { u.WriteShort(6, 0, -32768, "V"); }, "-32768"},
        {"signed int", [](CInstruAcqUnit& u) { u.WriteInt(6, 0, 17, "V"); }, "+17"},
        {"byte 255", [](CInstruAcqUnit& u) { u.WriteByte(6, 0, 255, "V"); }, "255"},
        {"ushort", [](CInstruAcqUnit& u) { u.WriteUShort(6, 0, 65535, "V"); }, "65535"},
        {"uint", [](CInstruAcqUnit& u) { u.WriteUInt(6, 0, 4294967295u, "V"); }, "4294967295"},
        {"bytes", [&](CInstruAcqUnit& u) { u.WriteBytes(6, 0, bytes, 3, "V"); }, "0A 0B 0C "},
        {"bytes compact", [&](CInstruAcqUnit& u) { u.WriteBytes(6, 0, bytes, 3, "V", false, true); }, "0A0B0C"},
        {"words", [&](CInstruAcqUnit& u) { u.WriteWords(6, 0, words, 2, "V"); }, "0001 BEEF "},
        {"words compact", [&](CInstruAcqUnit& u) { u.WriteWords(6, 0, words, 2, "V", true); }, "0001BEEF"},
        {"dwords", [&](CInstruAcqUnit& u) { u.WriteDWords(6, 0, dwords, 2, "V"); }, "00000012 DEADBEEF "},
        {"bytes as text", [&](CInstruAcqUnit& u) { u.WriteBytes(6, 0, text, 4, "V", true); }, "ab"},
        {"null array", [](CInstruAcqUnit& u) { u.WriteBytes(6, 0, nullptr, 3, "V"); }, ""},
        {"empty array", [&](CInstruAcqUnit& u) { u.WriteBytes(6, 0, bytes, 0, "V"); }, ""},
        {"markup", [](CInstruAcqUnit& u) { u.WriteText(6, 0, QStringLiteral("a<b&c>"), "V"); }, "a&lt;b&amp;c&gt;"},
        {"masked", [](CInstruAcqUnit& u) { u.WriteMasked(6, 0, "V"); }, "********"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        // The rows write to section kind 6 without a step before it, so the expected text is a
        // DATA_IN section with no command header.
        EXPECT_EQ(Trace(kTraceUserCommand, row.write),
                  Section("DATA_IN", std::string("<V>") + row.value + "</V>"));
    }
}

TEST_F(UnitFormatTest, NamelessValueAndElementsInsideAnOpenOne)
{
    const std::string text = Trace(kTraceLoaderOrder, [](CInstruAcqUnit& unit) {
        // Without a name there is no element around the value; it stands directly in the section.
        unit.WriteUInt(kTraceDataIn, 0, 7u, nullptr);
        // An element writer: a section of its own, then elements inside.
        int kind = kTraceDataOut;
        // BeginItem opens the section and the element, and EndItem must get the same kind and name
        // to close both. Between them, kTraceInside adds elements without line breaks or
        // indentation. ASSERT leaves just the lambda, so the comparison below still runs.
        ASSERT_EQ(unit.BeginItem(kind, 0, true, "HORLOGE"), 2);
        unit.WriteByte(kTraceInside, 0, 30, "Sec");
        unit.WriteByte(kTraceInside, 0, 5, "Min");
        unit.EndItem(kind, "HORLOGE");
    });
    EXPECT_EQ(text, Section("DATA_IN", "7") + Section("DATA_OUT", "<HORLOGE><Sec>30</Sec><Min>5</Min></HORLOGE>"));
}

TEST_F(UnitFormatTest, UserCommandWithCommentAndTiming)
{
    // The start is at tick 1040, not 1000, so times counted from zero or from the creation of the
    // session would show up as wrong.
    tick += 40;
    StartDefault();
    tick += 1500;
    const std::string text = Trace(kTraceComment, [](CInstruAcqUnit& unit) {
        unit.SetIndent(0, false);  // the writer indents a free comment itself
        unit.WriteLine(QStringLiteral("step -- two-"), 1);
    });
    // XML allows no double hyphen in a comment and no hyphen right before its end. A space is
    // therefore put after the first hyphen of "--" and after the last one, which gives two spaces
    // before the closing mark.
    EXPECT_EQ(text, "\n\n        <!-- step - - two-  -->");
    const std::string timed = Trace(kTraceUserCommand, [&](CInstruAcqUnit& unit) {
        tick += 20;
        unit.TraceStep(kTraceUserCommand, 2);
        tick += 30;
        unit.TraceStep(kTraceUserCommand, 3);
    });
    // The step is at tick 1000 + 40 + 1500 + 20 = 2560, which is 1520 after the start at 1040. The
    // delta is also 1520, so the comment traced before did not count as a step. The next step, 30
    // ticks later, has 1550 and a delta of 30. The 52 characters are exactly this line with both
    // line breaks.
    EXPECT_EQ(timed.substr(0, 52), "\n        <!-- TIMESTMP:1520 ms, DELTA_T:1520 ms -->\n");
    EXPECT_NE(timed.find("<!-- TIMESTMP:1550 ms, DELTA_T:30 ms -->"), std::string::npos);
}
