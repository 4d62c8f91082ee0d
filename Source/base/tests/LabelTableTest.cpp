// The network label table: sections, blank records, stream versions and the
// label file beside the project.
#include "FakeAppState.h"
#include "base/BaseBuffer.h"
#include "base/BaseFile.h"
#include "base/FctLabelTable.h"
#include "base/FctLabelXMLFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Hands the table the project path from which it derives its label file name. The path is a plain
// member, so a test sets it before the table first writes.
struct Owner : ILabelTableOwner {
    QString path;
    QString GetLabelOwnerPath() const override { return path; }
};

// Record i gets the label prefix plus i + 1, default value i, unit mA and one decimal, so a label
// read back tells which record it came from: L4 is index 3.
std::vector<LABEL_RECORD> Records(int count, const QString& prefix = QStringLiteral("L"))
{
    std::vector<LABEL_RECORD> records(count);
    for (int i = 0; i < count; ++i)
        TextToLabelRecord({prefix + QString::number(i + 1), static_cast<int16_t>(i), QStringLiteral("mA"), 1},
                          records[i]);
    return records;
}

// A blank record is not all zeros, because its last five bytes hold 0xFF, so each one has to go
// through InitLabelRecord.
std::vector<LABEL_RECORD> Blank(int count)
{
    std::vector<LABEL_RECORD> records(count);
    for (auto& r : records)
        InitLabelRecord(r);
    return records;
}

class LabelTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The folder is only named here, not created, so a test that expects no label file can
        // check that the folder itself did not appear.
        m_state.userFolder = m_dir.path() + QStringLiteral("/K7User/");
        SetBaseAppState(&m_state);
    }
    // The global state points into this fixture, so it has to be cleared before m_state is
    // destroyed.
    void TearDown() override { SetBaseAppState(nullptr); }

    QString UserFile(const QString& name) const { return m_state.userFolder + name; }

    // ASSERT macros need a function that returns void, so a failed load is only recorded here and
    // the test goes on. Lookups in an empty document give null nodes and empty strings rather than
    // a crash.
    pugi::xml_document Load(const QString& path)
    {
        pugi::xml_document doc;
        EXPECT_TRUE(doc.load_file(QFile::encodeName(path).constData()));
        return doc;
    }

    QTemporaryDir m_dir;
    FakeAppState m_state;
};

// The 0xFF bytes mark a record as unused. They separate it from a record written with empty texts,
// whose Blank bytes are zero.
TEST_F(LabelTableTest, BlankRecordIsExactly32ZerosThenFiveFF)
{
    LABEL_RECORD r;
    InitLabelRecord(r);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&r);
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(bytes[i], 0) << i;
    for (int i = 32; i < 37; ++i)
        EXPECT_EQ(bytes[i], 0xFF) << i;
    EXPECT_TRUE(IsLabelRecordBlank(r));
    // One changed marker byte is enough for the record to count as used, though its other 36 bytes
    // are untouched.
    r.Blank[4] = 0;
    EXPECT_FALSE(IsLabelRecordBlank(r));
}

// A label fills its 24 bytes and a unit its 5, shorter ones zero-filled; a
// record padded with blanks reads the same.
TEST_F(LabelTableTest, TextsFillTheirWholeFieldsAndReadBackTrimmed)
{
    struct Case {
        QString label, unit;
        QByteArray labelBytes;  // 24 bytes
        QByteArray unitBytes;   // 5 bytes
        QString labelRead, unitRead;
    };
    // The first case fills both fields to the last byte, which leaves no room for a terminating
    // zero. The second is too long and gets cut: 30 letters to 24, and litres to litre. The last
    // one has no text at all.
    const Case cases[] = {
        {QStringLiteral("LabelABCDEFGHIJKLMNOPQRS"), QStringLiteral("volts"), "LabelABCDEFGHIJKLMNOPQRS", "volts",
         QStringLiteral("LabelABCDEFGHIJKLMNOPQRS"), QStringLiteral("volts")},
        {QString(30, u'x'), QStringLiteral("litres"), "xxxxxxxxxxxxxxxxxxxxxxxx", "litre", QString(24, u'x'),
         QStringLiteral("litre")},
        {QStringLiteral("L1"), QStringLiteral("mA"), QByteArray("L1").leftJustified(24, '\0'),
         QByteArray("mA").leftJustified(5, '\0'), QStringLiteral("L1"), QStringLiteral("mA")},
        {QString(), QString(), QByteArray(24, '\0'), QByteArray(5, '\0'), QString(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label.toStdString());
        LABEL_RECORD r;
        InitLabelRecord(r);
        TextToLabelRecord({c.label, -5, c.unit, 2}, r);
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(r.Label), sizeof r.Label), c.labelBytes);
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(r.Unit), sizeof r.Unit), c.unitBytes);
        // Writing texts clears the 0xFF marker even when both texts are empty, so the record no
        // longer counts as blank.
        EXPECT_EQ(std::memcmp(r.Blank, "\0\0\0\0\0", 5), 0);
        const LabelText text = LabelRecordToText(r);
        EXPECT_EQ(text.label, c.labelRead);
        EXPECT_EQ(text.unit, c.unitRead);
        EXPECT_EQ(text.defaultValue, -5);
        EXPECT_EQ(text.decimals, 2);

        // The same texts padded with blanks, as a unit may be.
        LABEL_RECORD older = r;
        std::memset(older.Label, ' ', sizeof older.Label);
        std::memset(older.Unit, ' ', sizeof older.Unit);
        const QByteArray label = c.labelRead.toLatin1();
        const QByteArray unit = c.unitRead.toLatin1();
        // The sizes stay within the fields because these are the texts as read back, already cut
        // to 24 and 5 bytes. The spaces after them must be trimmed on reading just as the zeros
        // were.
        std::memcpy(older.Label, label.constData(), static_cast<std::size_t>(label.size()));
        std::memcpy(older.Unit, unit.constData(), static_cast<std::size_t>(unit.size()));
        EXPECT_EQ(LabelRecordToText(older), text);
    }

    // Windows-1252 both ways.
    LABEL_RECORD r;
    InitLabelRecord(r);
    TextToLabelRecord({QStringLiteral("Débit €"), 0, QStringLiteral("m³"), 0}, r);
    EXPECT_EQ(LabelRecordToText(r).label, QStringLiteral("Débit €"));
    EXPECT_EQ(LabelRecordToText(r).unit, QStringLiteral("m³"));
    // Windows-1252 stores the euro sign as the single byte 0x80. It lands at index 6 only if é
    // before it also took one byte; in UTF-8 that letter would take two.
    EXPECT_EQ(r.Label[6], static_cast<uint8_t>(0x80));
}

TEST_F(LabelTableTest, SectionColumns)
{
    struct Row {
        int type;
        int size;
        const char* name;
        bool output, bit;
        int offset, function;
    };
    // The port number 2 is appended to the port sections only; DATALOG and EVENT have none. The
    // last column is the Modbus function code: 1 and 3 read coils and holding registers, 15 and 16
    // write them, and 0 stands on the sections that are not Modbus.
    const Row rows[] = {
        {0, 24, "DATALOG", true, false, 0, 0},     {1, 24, "EVENT", true, false, 0, 0},
        {2, 16, "XBINCOM2", false, true, 0, 0},    {3, 24, "XWINCOM2", false, false, 0, 0},
        {4, 16, "XBOUTCOM2", true, true, 0, 0},    {5, 24, "XWOUTCOM2", true, false, 0, 0},
        {6, 128, "MBINCOM2", false, true, 16, 1},  {7, 128, "MWINCOM2", false, false, 0, 3},
        {8, 128, "MBOUTCOM2", true, true, 48, 15}, {9, 128, "MWOUTCOM2", true, false, 32, 16},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        EXPECT_EQ(GetLabelSectionSize(row.type), row.size);
        EXPECT_EQ(FormatLabelSectionName(row.type, 2), QString::fromLatin1(row.name));
        EXPECT_EQ(IsOutputLabelSection(row.type), row.output);
        EXPECT_EQ(IsBitLabelSection(row.type), row.bit);
        EXPECT_EQ(GetModbusSectionOffset(row.type), row.offset);
        EXPECT_EQ(GetModbusFunctionCode(row.type), row.function);
    }
}

// The last argument of GetSection decides what a blank section yields: the raw blank records when
// false, or records ready for editing when true.
TEST_F(LabelTableTest, NewTableIsBlankAndDefaultsFillABlankSection)
{
    CFctLabelTable table;
    std::vector<LABEL_RECORD> buffer(24);
    table.GetSection(kLabelXWin, 1, buffer.data(), false);
    for (const auto& r : buffer)
        EXPECT_TRUE(IsLabelRecordBlank(r));
    table.GetSection(kLabelXWin, 1, buffer.data(), true);
    for (const auto& r : buffer) {
        const LabelText t = LabelRecordToText(r);
        EXPECT_TRUE(t.label.isEmpty());
        EXPECT_EQ(t.defaultValue, 0);
        // The default unit is five spaces, not the zeros that TextToLabelRecord pads with. The raw
        // bytes are compared because LabelRecordToText trims both to the same empty text.
        EXPECT_EQ(std::memcmp(r.Unit, "     ", 5), 0);
        EXPECT_EQ(r.Decimals, 0);
        EXPECT_EQ(std::memcmp(r.Blank, "\0\0\0\0\0", 5), 0);
    }
    // EVENT holds 24 entries of three records each, so entry i starts at index 3 * i. Index 69 is
    // the head of the last entry and gets the default label, while index 70 is its first data
    // record and stays empty.
    std::vector<LABEL_RECORD> events(72);
    table.GetEventSection(kLabelEvent, 0, events.data(), true);
    EXPECT_EQ(LabelRecordToText(events[0]).label, QStringLiteral("Label"));
    EXPECT_EQ(LabelRecordToText(events[70]).label, QString());
    EXPECT_EQ(LabelRecordToText(events[69]).label, QStringLiteral("Label"));
}

TEST_F(LabelTableTest, SectionsLandAtTheirOffsetsAndBadRequestsChangeNothing)
{
    CFctLabelTable table;
    // 128 records are enough for the largest section, so this one buffer serves every section
    // below.
    const auto records = Records(128);
    struct Where {
        int type;
        unsigned port;
        size_t offset;
    };
    // A record takes 37 bytes. DATALOG follows 72 EVENT records, at 72 * 37 = 2664, and its 24
    // records end at 3552, where port 0 begins. A port takes 80 records, 2960 bytes, in the order
    // XBIN, XBOUT, XWIN, XWOUT, so XWOUT lies 56 * 37 = 2072 bytes into its port. The Modbus
    // sections take 128 * 37 = 4736 bytes each; those of port 3 end at 34336, and those of port 0
    // begin two bytes later, after the word.
    const Where places[] = {
        {kLabelDatalog, 0, 2664},          {kLabelXBin, 0, 3552},
        {kLabelXBout, 1, 3552 + 2960 + 592}, {kLabelXWin, 2, 3552 + 2 * 2960 + 1184},
        {kLabelXWout, 3, 3552 + 3 * 2960 + 2072}, {kLabelMBin, 3, 15392},
        {kLabelMBout, 3, 20128},           {kLabelMWin, 3, 24864},
        {kLabelMWout, 3, 29600},           {kLabelMBin, 0, 34338},
        {kLabelMWout, 0, 48546},
    };
    for (const Where& w : places) {
        SCOPED_TRACE(FormatLabelSectionName(w.type, w.port).toStdString());
        // A fresh table for each place: the same records are written every time, so what an
        // earlier pass left behind could hide a wrong offset.
        CFctLabelTable t;
        t.SetSection(w.type, w.port, records.data(), false);
        EXPECT_EQ(std::memcmp(t.GetData() + w.offset, records.data(), 37), 0);
    }

    const std::vector<uint8_t> before(table.GetData(), table.GetData() + CFctLabelTable::kSize);
    // The X sections exist for ports 0 to 3 and the Modbus ones for ports 0 and 3 only. A request
    // outside these is ignored without any error, so the whole table must stay as it was.
    table.SetSection(kLabelXWin, 4, records.data(), false);
    table.SetSection(kLabelMBin, 1, records.data(), false);
    table.SetSection(kLabelMWout, 2, records.data(), false);
    table.SetSection(kLabelEvent, 0, records.data(), false);  // EVENT only through its own operation
    EXPECT_EQ(std::memcmp(before.data(), table.GetData(), CFctLabelTable::kSize), 0);
    // The output is filled beforehand because a refused read must leave the caller's buffer alone,
    // even when defaults are asked for.
    std::vector<LABEL_RECORD> out = Records(128, QStringLiteral("keep"));
    table.GetSection(kLabelMBin, 2, out.data(), true);
    EXPECT_EQ(LabelRecordToText(out[0]).label, QStringLiteral("keep1"));
}

TEST_F(LabelTableTest, StreamSizesByFormatVersionAndRoundTrip)
{
    CFctLabelTable table;
    table.SetSection(kLabelXWin, 1, Records(24).data(), false);
    table.SetSection(kLabelDatalog, 0, Records(24).data(), false);
    table.SetEventSection(kLabelEvent, 0, Records(72).data(), false);
    table.SetSection(kLabelMWout, 3, Records(128).data(), false);
    table.SetSection(kLabelMWout, 0, Records(128).data(), false);  // not in the stream
    table.SetWord(7);                                              // not in the stream

    std::vector<uint8_t> bytes(40000);
    CBaseBuffer out(true, 0);
    out.Attach(bytes.data(), static_cast<uint32_t>(bytes.size()));
    out.SetFormatVersion(71);
    table.Serialize(out);
    ASSERT_EQ(out.GetPosition(), 34336u);
    bytes.resize(34336);
    // A stream without a file name (an undo snapshot) writes no label file.
    EXPECT_FALSE(QDir(m_state.userFolder).exists());

    CBaseBuffer load(false, 0);
    load.Attach(bytes.data(), static_cast<uint32_t>(bytes.size()));
    load.SetFormatVersion(71);
    CFctLabelTable copy;
    copy.Serialize(load);
    EXPECT_TRUE(load.IsEnd());
    // The comparison stops at the word, because from there on the copy kept its own blank values.
    EXPECT_EQ(std::memcmp(copy.GetData(), table.GetData(), CFctLabelTable::kWordOffset), 0);

    // Written again, byte for byte the same.
    std::vector<uint8_t> second(34336);
    CBaseBuffer again(true, 0);
    again.Attach(second.data(), static_cast<uint32_t>(second.size()));
    again.SetFormatVersion(71);
    copy.Serialize(again);
    EXPECT_EQ(bytes, second);

    // Older formats: no Modbus before 'D', single EVENT records up to '8'.
    struct Old {
        uint8_t version;
        uint32_t size;
        bool eventsKept;
    };
    // Format 60 lies between '8' (56) and 'D' (68), so it has all 72 EVENT records but ends where
    // Modbus begins, at 15392. Format 56 has 24 EVENT records instead of 72, which is 48 * 37 =
    // 1776 bytes less: 13616. Those old events are read past and the section stays blank.
    for (const Old& old : {Old{60, 15392, true}, Old{56, 13616, false}}) {
        SCOPED_TRACE(old.version);
        CBaseBuffer oldLoad(false, 0);
        // The bytes are merely the start of the newer stream. For format 56 the sections after
        // EVENT are therefore shifted, and only the amount read and the blank sections are
        // checked.
        oldLoad.Attach(bytes.data(), old.size);
        oldLoad.SetFormatVersion(old.version);
        CFctLabelTable t;
        t.Serialize(oldLoad);
        EXPECT_TRUE(oldLoad.IsEnd());
        std::vector<LABEL_RECORD> events(72);
        t.GetEventSection(kLabelEvent, 0, events.data(), false);
        EXPECT_EQ(!AreLabelRecordsBlank(events.data(), 72), old.eventsKept);
        std::vector<LABEL_RECORD> modbus(128);
        t.GetSection(kLabelMWout, 3, modbus.data(), false);
        EXPECT_TRUE(AreLabelRecordsBlank(modbus.data(), 128));
    }
}

TEST_F(LabelTableTest, CopyFromKeepsPort0ModbusAndCompareIgnoresTheWordWithoutWriting)
{
    CFctLabelTable source;
    source.SetSection(kLabelMBin, 0, Records(128).data(), false);
    source.SetSection(kLabelMBin, 3, Records(128).data(), false);
    source.SetSection(kLabelXWout, 2, Records(24).data(), false);
    source.SetWord(42);

    CFctLabelTable target;
    // The own prefix tells the target's port 0 records from the source's, which start with L.
    const auto port0 = Records(128, QStringLiteral("own"));
    target.SetSection(kLabelMBin, 0, port0.data(), false);
    target.CopyFrom(source);
    std::vector<LABEL_RECORD> out(128);
    target.GetSection(kLabelMBin, 0, out.data(), false);
    EXPECT_EQ(std::memcmp(out.data(), port0.data(), 128 * 37), 0);
    target.GetSection(kLabelMBin, 3, out.data(), false);
    EXPECT_EQ(LabelRecordToText(out[0]).label, QStringLiteral("L1"));
    // The word is copied, although the stream leaves it out.
    EXPECT_EQ(target.GetWord(), 42);

    CFctLabelTable a, b;
    a.SetWord(1);
    b.SetWord(2);
    // The two words differ and still compare equal, and reading them afterwards shows that Compare
    // did not change either table to get there.
    EXPECT_EQ(a.Compare(b), 0);
    EXPECT_EQ(a.GetWord(), 1);
    EXPECT_EQ(b.GetWord(), 2);
    // Port 0 Modbus counts in a comparison although CopyFrom skips it, so a table can still differ
    // from the one it was just copied from.
    b.SetSection(kLabelMWout, 0, Records(128).data(), false);
    EXPECT_EQ(a.Compare(b), -1);
}

TEST_F(LabelTableTest, LabelFileNameUsesOnlyTheBaseName)
{
    EXPECT_EQ(GetLabelFileNameForPath(QStringLiteral("/data/proj/Pump.pk7")), UserFile("vexa_Pump_label.xml"));
    // Backslashes separate folders on every platform here, so a path stored on Windows gives the
    // same name elsewhere.
    EXPECT_EQ(GetLabelFileNameForPath(QStringLiteral("C:\\x\\..\\Tank.pk5")), UserFile("vexa_Tank_label.xml"));
    EXPECT_EQ(GetLabelFileNameForPath(QString()), UserFile("vexa_Default_label.xml"));
    // A path that ends in a slash has no base name and falls back to Default. The folder parts are
    // dropped, so dots and slashes cannot lead the label file out of the user folder.
    EXPECT_EQ(GetLabelFileNameForPath(QStringLiteral("../../etc/")), UserFile("vexa_Default_label.xml"));
    // Without a user folder there is no place for the file, and the name comes back empty.
    m_state.userFolder.clear();
    EXPECT_TRUE(GetLabelFileNameForPath(QStringLiteral("Pump.pk7")).isEmpty());
}

TEST_F(LabelTableTest, SavingWritesTheProjectsLabelFile)
{
    CFctLabelTable table;
    auto records = Records(24);
    TextToLabelRecord({QStringLiteral("Pression"), -5, QStringLiteral("bar"), 2}, records[0]);
    table.SetSection(kLabelDatalog, 0, records.data(), false);

    const QString project = m_dir.path() + QStringLiteral("/Pump.pk7");
    CBaseFile file(true);
    ASSERT_TRUE(file.Create(project));
    file.SetFormatVersion(71);
    // The table has no owner here. The label file takes its name from the project file being
    // written, and is produced as a side effect of storing.
    table.Serialize(file);
    file.Close();

    const QString labels = UserFile("vexa_Pump_label.xml");
    ASSERT_TRUE(QFile::exists(labels));
    EXPECT_EQ(QFile::permissions(m_state.userFolder) & (QFile::ReadOther | QFile::ReadGroup), 0);
    pugi::xml_document doc = Load(labels);
    pugi::xml_node root = doc.document_element();
    EXPECT_STREQ(root.name(), "Labels");
    pugi::xml_node datalog = root.child("DATALOG");
    ASSERT_TRUE(datalog);
    // Elements are numbered from 1, so 24 records run from DATALOG_1 to DATALOG_24.
    EXPECT_EQ(std::distance(datalog.begin(), datalog.end()), 24);
    EXPECT_TRUE(datalog.child("DATALOG_24"));
    pugi::xml_node first = datalog.child("DATALOG_1");
    EXPECT_STREQ(first.child_value("Label"), "Pression");
    EXPECT_STREQ(first.child_value("Default_Value"), "-5");
    EXPECT_STREQ(first.child_value("unite"), "bar");
    EXPECT_STREQ(first.child_value("Decimal"), "1/100");
    // Only non-blank sections have elements.
    EXPECT_FALSE(root.child("XWINCOM0"));
    EXPECT_FALSE(root.child("EVENT"));

    // One element per line, indented.
    QFile raw(labels);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    // The raw text is read because a parser would hide the layout: two more spaces for each level.
    EXPECT_TRUE(raw.readAll().contains("\n    <DATALOG_1>\n      <Label>Pression</Label>\n"));
}

TEST_F(LabelTableTest, TheLabelFileIsWellFormedAndTheUsersAlone)
{
    // The literals are split because a hex escape takes in every hex digit that follows: without
    // the break, \x01 and b would become the single character \x01b.
    QString odd = QStringLiteral("a\x01" "b\x1B" "c");
    // U+FFFE and a surrogate without its partner are not allowed in XML, any more than the two
    // control characters above.
    odd += QChar(0xFFFE);
    odd += QChar(0xD800);
    odd += QStringLiteral("]]>--d\t");
    odd += QString::fromUtf8("\xF0\x9F\x98\x80");  // a pair stays
    const QString path = UserFile("odd_label.xml");
    QDir().mkpath(m_state.userFolder);
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("<Labels/>");
    }
    // The file already exists and can be read by everyone, so the write has to tighten its
    // permissions, not just create new files with narrow ones.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);

    CFctLabelXMLFile file;
    ASSERT_TRUE(file.WriteSection(path, QStringLiteral("DATALOG"), {{odd, 1, odd, 0}}));
    EXPECT_EQ(QFile::permissions(path) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther), 0);
    // The external check runs only where xmllint is installed; elsewhere the test prints a notice
    // and goes on with pugixml alone.
    if (std::system("xmllint --version >/dev/null 2>&1") == 0) {
        const QByteArray command = "xmllint --noout '" + QFile::encodeName(path) + "'";
        EXPECT_EQ(std::system(command.constData()), 0) << "xmllint accepts the label file";
    } else {
        std::fprintf(stderr, "xmllint is missing (package libxml2-utils): the file is not checked by it\n");
    }
    pugi::xml_document doc = Load(path);
    const QString replaced(QChar(QChar::ReplacementCharacter));
    // Each of the four forbidden characters turns into one U+FFFD, while the tab, the CDATA end
    // mark and the surrogate pair come back unchanged.
    const QString expected = QStringLiteral("a") + replaced + u'b' + replaced + u'c' + replaced + replaced
                             + QStringLiteral("]]>--d\t") + QString::fromUtf8("\xF0\x9F\x98\x80");
    EXPECT_EQ(QString::fromUtf8(doc.document_element().child("DATALOG").child("DATALOG_1").child_value("Label")),
              expected);
    EXPECT_FALSE(IsLabelCharacter(0x01));
    EXPECT_TRUE(IsLabelCharacter(u'\t'));
}

TEST_F(LabelTableTest, OwnerFileRewriteMovesLastAndBlankSectionsLeave)
{
    Owner owner;
    owner.path = QStringLiteral("/somewhere/Tank.pk7");
    CFctLabelTable table;
    table.SetOwner(&owner);
    const QString labels = UserFile("vexa_Tank_label.xml");

    table.SetSection(kLabelXWin, 0, Records(24).data(), true);
    table.SetSection(kLabelDatalog, 0, Records(24).data(), true);
    // Writing a section again removes its element and appends the new one at the end. XWINCOM0 was
    // written first, yet after this call it follows DATALOG.
    table.SetSection(kLabelXWin, 0, Records(24, QStringLiteral("new")).data(), true);
    {
        pugi::xml_document doc = Load(labels);
        pugi::xml_node root = doc.document_element();
        EXPECT_STREQ(root.first_child().name(), "DATALOG");
        EXPECT_STREQ(root.last_child().name(), "XWINCOM0");
        EXPECT_STREQ(root.last_child().child("XWINCOM0_1").child_value("Label"), "new1");
    }
    // The second EVENT entry starts at index 3, so its own label is L4 and its first data record
    // is L5.
    std::vector<LABEL_RECORD> events = Records(72);
    table.SetEventSection(kLabelEvent, 0, events.data(), true);
    {
        pugi::xml_document doc = Load(labels);
        pugi::xml_node entry = doc.document_element().child("EVENT").child("EVENT_2");
        EXPECT_STREQ(entry.child_value("Label"), "L4");
        EXPECT_STREQ(entry.child("EVENT_DATA_1").child_value("Label"), "L5");
        EXPECT_STREQ(entry.child("EVENT_DATA_2").child_value("Decimal"), "1/10");
    }

    // Storing blank records takes the section's element out. EVENT is still there, so the file
    // stays until the reset below removes the last section, and then the file itself is deleted.
    table.SetSection(kLabelXWin, 0, Blank(24).data(), true);
    table.SetSection(kLabelDatalog, 0, Blank(24).data(), true);
    ASSERT_TRUE(QFile::exists(labels));
    EXPECT_FALSE(Load(labels).document_element().child("DATALOG"));
    table.ResetEventSection(kLabelEvent, 0);
    EXPECT_FALSE(QFile::exists(labels));
}

TEST_F(LabelTableTest, AnotherRootOrUnreadableFileIsLeftUntouched)
{
    Owner owner;
    owner.path = QStringLiteral("Other.pk7");
    CFctLabelTable table;
    table.SetOwner(&owner);
    const QString labels = UserFile("vexa_Other_label.xml");
    QDir().mkpath(m_state.userFolder);
    // The first content is valid XML with a foreign root, the second does not parse. The table
    // stores a filled and then a blank section, so both adding and removing must leave such a file
    // byte for byte as it was.
    for (const QByteArray& content : {QByteArray("<Other><DATALOG/></Other>\n"), QByteArray("<Labels><oops")}) {
        QFile f(labels);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
        f.close();
        table.SetSection(kLabelDatalog, 0, Records(24).data(), true);
        table.SetSection(kLabelDatalog, 0, Blank(24).data(), true);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), content);
    }
}

TEST_F(LabelTableTest, TablesWithoutOwnerWriteNoFileAndTwoOwnersKeepTheirOwn)
{
    CFctLabelTable orphan;
    orphan.SetSection(kLabelDatalog, 0, Records(24).data(), true);
    orphan.ResetAll();
    // The folder may exist as long as nothing is in it; asking for a write without an owner must
    // not leave a file.
    EXPECT_FALSE(QDir(m_state.userFolder).exists() && !QDir(m_state.userFolder).isEmpty());

    Owner first, second;
    first.path = QStringLiteral("A.pk7");
    second.path = QStringLiteral("B.pk7");
    // Both tables write the same section into the same folder, and only their owners' paths keep
    // the files apart.
    CFctLabelTable a, b;
    a.SetOwner(&first);
    b.SetOwner(&second);
    a.SetSection(kLabelDatalog, 0, Records(24, QStringLiteral("a")).data(), true);
    b.SetSection(kLabelDatalog, 0, Records(24, QStringLiteral("b")).data(), true);
    EXPECT_STREQ(Load(UserFile("vexa_A_label.xml")).document_element().child("DATALOG").child("DATALOG_1").child_value("Label"), "a1");
    EXPECT_STREQ(Load(UserFile("vexa_B_label.xml")).document_element().child("DATALOG").child("DATALOG_1").child_value("Label"), "b1");
}

TEST_F(LabelTableTest, DecimalsFormatDoesNotOverflow)
{
    EXPECT_EQ(FormatLabelDecimals(0), QStringLiteral("1/1"));
    EXPECT_EQ(FormatLabelDecimals(3), QStringLiteral("1/1000"));
    // Ten to the power 12 no longer fits 32 bits, and 255 decimals fit no integer type, so the
    // zeros have to be built as text. The length is then 3 for 1/1 plus 255 zeros, 258.
    EXPECT_EQ(FormatLabelDecimals(12), QStringLiteral("1/1000000000000"));
    EXPECT_EQ(FormatLabelDecimals(255).size(), 258);
}

}  // namespace
