// What the trace writes reads back unchanged through the DOM loader that the
// scenario readers use, and the loader tells its failures apart.
#include "TraceFixture.h"

#include "instru/InstruXmlDocument.h"
#include "instru/InstruXmlText.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <string_view>

namespace xml_round_trip_test {

class XmlRoundTripTest : public TraceTest {
protected:
    // Binary mode keeps the bytes as given, which the encoding and byte position tests rely on.
    // The stream is a temporary, so the file is complete when the path is returned.
    std::string WriteFile(const std::string& name, const std::string& content)
    {
        const std::string path = Dir() + "/" + name;
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    // The DATA_IN values of the first Log, in order.
    std::vector<QString> Values(const pugi::xml_document& doc)
    {
        std::vector<QString> values;
        // Each DATA_IN section holds one value element here, so its first child is the value.
        // Comments of the Log stand beside the sections and are not picked up.
        for (const pugi::xml_node in : doc.child("OSTRANE").child("LOGS").child("Log").children("DATA_IN"))
            values.push_back(InstruXmlValue(in.first_child()));
        return values;
    }
};

// Values are trimmed on reading, so the carriage return is not the last byte.
const std::string kRecordBytes = "\xE9\x80\xFF\x0Dz";

}  // namespace
using namespace xml_round_trip_test;

TEST_F(XmlRoundTripTest, OddCharactersComeBackUnchanged)
{
    // The characters < and & would be read as markup, and ]]> is not allowed in XML text, so the
    // three stand for what must be escaped.
    const QString markup = QStringLiteral("a<b&c>]]>d");
    const QString wide = QString::fromUtf8("\xE2\x82\xAC\xD0\x96 x\ty\nz");   // "€Ж x<TAB>y<LF>z"
    StartDefault();
    CInstruAcqUnit* unit = session->OpenUnit(kTraceUserCommand);
    ASSERT_NE(unit, nullptr);
    unit->WriteText(kTraceUserCommand, 7, markup, "PK5_FILE");
    // WriteString takes bytes and WriteText takes characters, so this value is turned back with
    // XmlTextToBytes before it is compared, while the texts are compared as they are.
    unit->WriteString(kTraceDataIn, 0, kRecordBytes, "NomProg");
    unit->WriteText(kTraceDataIn, 0, wide, "NomProj");
    // The length 5 takes in the zero and the q, but the text form ends at the zero, so three bytes
    // are expected back.
    unit->WriteBytes(kTraceDataIn, 0, reinterpret_cast<const uint8_t*>("\xFF\xA0z\0q"), 5, "Bin", true);
    unit->WriteLine(QStringLiteral("a -- comment ending in -"), 1);
    session->CloseUnit(unit);
    session->StopRecording();
    EXPECT_EQ(XmlLint(lastPath), 0);

    pugi::xml_document doc;
    const InstruXmlResult loaded = LoadInstruXmlFile(doc, QString::fromStdString(lastPath));
    ASSERT_TRUE(loaded.ok()) << loaded.message.toStdString();
    const auto values = Values(doc);
    // Four writes named a value; the comment line must not add a fifth.
    ASSERT_EQ(values.size(), 4u);
    EXPECT_EQ(values[0], markup);
    EXPECT_EQ(XmlTextToBytes(values[1]), kRecordBytes);
    EXPECT_EQ(values[2], wide);
    EXPECT_EQ(XmlTextToBytes(values[3]), "\xFF\xA0z");
}

TEST_F(XmlRoundTripTest, ControlBytesReadBackThroughTheLoader)
{
    // XML 1.0 has no form for most C0 controls: they travel as the character
    // 0x100 above them, whose low 8 bits the reader keeps.
    const std::string bytes("\xE9\x80\xFF\x0D\x01\x1B", 6);
    StartDefault();
    CInstruAcqUnit* unit = session->OpenUnit(kTraceUserCommand);
    ASSERT_NE(unit, nullptr);
    unit->WriteString(kTraceUserCommand, 1, bytes, "NomProg");
    session->CloseUnit(unit);
    session->StopRecording();
    // The file is ISO-8859-1, so E9, 80 and FF stand as single bytes. A bare carriage return would
    // be read back as a line feed, so it becomes a reference. 0x01 and 0x1B are moved up to 0x101
    // and 0x11B.
    EXPECT_NE(TraceFile().find("<NomProg>\xE9\x80\xFF&#x0D;&#x101;&#x11B;</NomProg>"), std::string::npos);
    EXPECT_EQ(XmlLint(lastPath), 0);

    pugi::xml_document doc;
    ASSERT_TRUE(LoadInstruXmlFile(doc, QString::fromStdString(lastPath)).ok());
    // The low 8 bits of 0x11B are 0x1B again. It is the last character, yet trimming leaves it
    // alone because 0x11B is not white space.
    EXPECT_EQ(XmlTextToBytes(Values(doc).at(0)), bytes);
}

TEST_F(XmlRoundTripTest, TextsXmlCannotHoldLeaveAWellFormedFile)
{
    // The literals are split because a hex escape takes as many digits as follow: "\x01b" would be
    // one character, not a control and a b.
    QString odd = QStringLiteral("a\x01" "b\x1B" "c");
    // 0xFFFE is no character of XML, and 0xDC00 is the second half of a surrogate pair without its
    // first.
    odd += QChar(0xFFFE);
    odd += QChar(0xDC00);
    odd += QStringLiteral("]]>--d");
    StartDefault();
    CInstruAcqUnit* unit = session->OpenUnit(kTraceUserCommand);
    ASSERT_NE(unit, nullptr);
    unit->WriteText(kTraceDataIn, 0, odd, "NomProj");
    // The same text goes through the comment path as well, where the double hyphen is the part
    // that could break the file.
    unit->WriteLine(odd, 1);
    session->CloseUnit(unit);
    session->StopRecording();
    EXPECT_EQ(XmlLint(lastPath), 0);

    pugi::xml_document doc;
    ASSERT_TRUE(LoadInstruXmlFile(doc, QString::fromStdString(lastPath)).ok());
    const QString replaced(QChar(0xFFFD));
    // Text differs from bytes here: a control character is not moved up by 0x100 but replaced, one
    // U+FFFD for each of the four. The original cannot be recovered, but the length and the rest
    // of the text stay.
    EXPECT_EQ(Values(doc).at(0), QStringLiteral("a") + replaced + u'b' + replaced + u'c' + replaced + replaced
                                     + QStringLiteral("]]>--d"));
}

TEST_F(XmlRoundTripTest, CommentsAndInstructionsAreChildrenAndValuesAreTrimmed)
{
    const std::string text = "<X> <!--c--> <?p?> <Y> 5 </Y> </X>";
    pugi::xml_document doc;
    ASSERT_TRUE(LoadInstruXmlBuffer(doc, text.data(), text.size()).ok());
    const pugi::xml_node x = doc.child("X");
    size_t children = 0;
    for (auto it = x.begin(); it != x.end(); ++it)
        ++children;
    // The three are the comment, the instruction and Y. The blanks between them make no nodes, so
    // code that walks the children by position must count comments and instructions but not white
    // space.
    EXPECT_EQ(children, 3u);
    EXPECT_EQ(x.first_child().type(), pugi::node_comment);
    EXPECT_EQ(InstruXmlValue(x.child("Y")), QStringLiteral("5"));
}

TEST_F(XmlRoundTripTest, DeclaredLatin1AndUndeclaredUtf8)
{
    // All three files hold this one character: E9 in Latin-1, C3 A9 in UTF-8. Without a
    // declaration the loader takes the file as UTF-8.
    const QString e = QString::fromUtf8("\xC3\xA9");
    const struct {
        const char* name;
        std::string content;
    } rows[] = {
        {"latin1.xml", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><V>\xE9</V>"},
        {"utf8.xml", "<V>\xC3\xA9</V>"},
        {"utf8-declared.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><V>\xC3\xA9</V>"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        pugi::xml_document doc;
        const InstruXmlResult loaded = LoadInstruXmlFile(doc, QString::fromStdString(WriteFile(row.name, row.content)));
        ASSERT_TRUE(loaded.ok()) << loaded.message.toStdString();
        EXPECT_EQ(InstruXmlValue(doc.child("V")), e);
    }
}

// A document is text of its encoding throughout. A byte that is not (a
// Latin-1 byte in a file read as UTF-8, an overlong form, an encoded or
// unpaired surrogate, a sequence cut short) makes it not well formed, as
// xmllint finds too, and the message says where; UTF-16 files read.
TEST_F(XmlRoundTripTest, BytesThatAreNoTextOfTheEncodingMakeTheDocumentNotWellFormed)
{
    // Splits each unit into two bytes in the order asked for: U+00E9 becomes E9 00 in little
    // endian and 00 E9 in big endian. The leading U+FEFF becomes FF FE or FE FF, the mark that
    // tells a reader the order.
    const auto utf16 = [](std::u16string_view text, bool little) {
        std::string bytes;
        for (const char16_t unit : text) {
            const char low = char(unit & 0xFF);
            const char high = char(unit >> 8);
            bytes += little ? std::string{low, high} : std::string{high, low};
        }
        return bytes;
    };
    const std::u16string accented = u"\uFEFF<?xml version=\"1.0\" encoding=\"UTF-16\"?><V>\u00E9</V>";
    const std::u16string unpaired = u"\uFEFF<V>\xD800</V>";
    const struct {
        const char* name;
        std::string content;
        // Counted from 0 in bytes of the file, to the start of the bad sequence. In cut-short.xml
        // the tag takes 3 bytes and the good character 2, so the broken one starts at 5. In the
        // UTF-16 file the mark takes 2 bytes and the tag 6, which gives 8.
        std::optional<size_t> badByte;  // none: it reads, and V holds é
    } rows[] = {
        {"latin1-comment-declared-utf8.xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><V><!-- r\xE9glage -->\xC3\xA9</V>", 47},
        {"latin1-undeclared.xml", "<V>\xE9</V>", 3},
        {"overlong.xml", "<V>\xC0\xA9</V>", 3},
        {"encoded-surrogate.xml", "<V>\xED\xA0\x80</V>", 3},
        {"cut-short.xml", "<V>\xC3\xA9\xE2\x82</V>", 5},
        {"utf8.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><V>\xC3\xA9</V>", std::nullopt},
        {"utf16le.xml", utf16(accented, true), std::nullopt},
        {"utf16be.xml", utf16(accented, false), std::nullopt},
        {"utf16le-unpaired-surrogate.xml", utf16(unpaired, true), 8},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string path = WriteFile(row.name, row.content);
        pugi::xml_document doc;
        const InstruXmlResult loaded = LoadInstruXmlFile(doc, QString::fromStdString(path));
        std::string complaint;
        // Passing `complaint` keeps XmlLint from failing the test by itself, since for the bad
        // rows a refusal is the expected result.
        const int lint = XmlLint(path, &complaint);
        if (row.badByte) {
            EXPECT_EQ(loaded.outcome, InstruXmlLoad::NotWellFormed);
            EXPECT_TRUE(loaded.message.contains(QStringLiteral("at byte %1:").arg(*row.badByte)))
                << loaded.message.toStdString();
            EXPECT_FALSE(doc.document_element()) << "nothing of it is kept";
            EXPECT_NE(lint, 0) << "xmllint reads it";
        } else {
            ASSERT_TRUE(loaded.ok()) << loaded.message.toStdString();
            EXPECT_EQ(InstruXmlValue(doc.child("V")), QString::fromUtf8("\xC3\xA9"));
            EXPECT_EQ(lint, 0) << complaint;
        }
    }
}

TEST_F(XmlRoundTripTest, FailuresAreToldApart)
{
    const std::string locked = WriteFile("locked.xml", "<V/>");
    ::chmod(locked.c_str(), 0);
    const struct {
        // The files are written while the table is being filled, so they exist before the loop
        // loads the first one.
        std::string path;
        InstruXmlLoad outcome;
    } rows[] = {
        {Dir() + "/missing.xml", InstruXmlLoad::Missing},
        {Dir(), InstruXmlLoad::OtherFailure},
        {WriteFile("broken.xml", "<a><b></a>"), InstruXmlLoad::NotWellFormed},
        {WriteFile("empty.xml", ""), InstruXmlLoad::NotWellFormed},
        {WriteFile("text.xml", "\x01\x02 not xml at all"), InstruXmlLoad::NotWellFormed},
        {locked, ::geteuid() == 0 ? InstruXmlLoad::Loaded : InstruXmlLoad::AccessDenied},
    };
    // The locked file depends on who runs the test: root may read it in spite of mode 0, so it
    // loads there and is refused for others. A folder exists but is no readable file, so it counts
    // as neither missing nor malformed.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        pugi::xml_document doc;
        const InstruXmlResult loaded = LoadInstruXmlFile(doc, QString::fromStdString(row.path));
        EXPECT_EQ(loaded.outcome, row.outcome);
        if (!loaded.ok()) {
            // The message must name the file, so a user can tell which one failed.
            EXPECT_TRUE(loaded.message.contains(QString::fromStdString(row.path)));
        }
    }
}

TEST_F(XmlRoundTripTest, EntitiesOfADoctypeAreNeverExpanded)
{
    const std::string text =
        "<!DOCTYPE x [<!ENTITY e \"boom\"><!ENTITY ext SYSTEM \"file:///etc/passwd\">]><x><a>&e;</a><b>&ext;</b></x>";
    pugi::xml_document doc;
    ASSERT_TRUE(LoadInstruXmlBuffer(doc, text.data(), text.size()).ok());
    // The document still loads, and the reference stays as the plain text that was written, for
    // the inner entity as well as for the one that names a file.
    EXPECT_EQ(InstruXmlValue(doc.child("x").child("a")), QStringLiteral("&e;"));
    EXPECT_EQ(InstruXmlValue(doc.child("x").child("b")), QStringLiteral("&ext;"));
}

TEST(XmlText, EscapesAndComments)
{
    const struct {
        QString in;
        // The form for element text. A character outside Latin-1 becomes one reference per code
        // point, so the surrogate pair of U+1F600 gives a single one.
        std::string value;
        // The form for comments, where references are not recognised: < and & stay as they are,
        // and what cannot be written becomes a question mark per UTF-16 unit, so U+1F600 gives
        // two. In "---" each hyphen gets a space after it, as another hyphen or the end follows.
        std::string comment;
    } rows[] = {
        {QStringLiteral("a<b&c>d"), "a&lt;b&amp;c&gt;d", "a<b&c>d"},
        {QString::fromUtf8("\xE2\x82\xAC"), "&#x20AC;", "?"},
        {QString::fromUtf8("\xF0\x9F\x98\x80"), "&#x1F600;", "??"},
        {QStringLiteral("t\tl\nc\r"), "t\tl\nc&#x0D;", "t\tl\nc?"},
        {QStringLiteral("---"), "---", "- - - "},
        {QStringLiteral("x-"), "x-", "x- "},
        {QString(QChar(0xD800)), "&#xFFFD;", "?"},
        {QStringLiteral("a\x01" "b\x1B"), "a&#xFFFD;b&#xFFFD;", "a?b?"},
        {QString(QChar(0xFFFE)) + QChar(0xFFFF), "&#xFFFD;&#xFFFD;", "??"},
        {QStringLiteral("]]>--"), "]]&gt;--", "]]>- - "},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.in.toStdString());
        // AppendXmlText adds to what the string already holds, so each row starts with an empty
        // one.
        std::string value;
        AppendXmlText(value, row.in);
        EXPECT_EQ(value, row.value);
        EXPECT_EQ(XmlCommentText(row.in), row.comment);
    }
}
