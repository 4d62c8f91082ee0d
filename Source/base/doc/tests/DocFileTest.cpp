// Project files: header, body sections, older layouts, open and save flows,
// the label file and the files written beside the project.
#include "DocFileTestSupport.h"

#include "base/BaseFile.h"
#include "base/BaseHisto.h"
#include "base/BaseLoader.h"
#include "doc/DocDerivedFiles.h"
#include "doc/DocFileText.h"
#include "fct/FctGestFonction.h"

#include "FileSizeLimit.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <random>

#include <unistd.h>

namespace {

// These are the 72 bytes that follow the tag in a saved header: 2 + 9 given bytes and 61 zeros.
// With the 23 bytes of the tag the header is 95 bytes long. The byte 0x47 is the format version,
// 71, and stands at file offset 23 + 5 = 28, the offset the rejection tests patch.
const QByteArray kHeaderTail = QByteArray::fromHex("0200" "000004470000010004") + QByteArray(61, '\0');

// Builds a header tag as it lies in the file: one 0xFF byte, then each character widened to two
// bytes by a zero, then a two-byte zero end. Ten characters give 1 + 2 * 10 + 2 = 23 bytes, so
// another tag of ten characters can replace the saved one without moving what follows.
QByteArray Tag(const char* text)
{
    // The explicit length makes this a one-byte array; the zeros appended below count as content,
    // since QByteArray keeps embedded zeros.
    QByteArray bytes("\xFF", 1);
    for (const char* c = text; *c; ++c)
        bytes.append(*c).append('\0');
    return bytes.append(2, '\0');
}

// Gives a document a distinct value in each of several sections, so that a section read from the
// wrong place or skipped shows up in a comparison. The casts below need a document whose graph is
// a FileGraph and whose sections are TaggedSection, as NewFileDocument makes them here.
void Populate(CIhmProjetDoc& doc)
{
    doc.SetComment(QStringLiteral("Station de pompage"));
    doc.GetHisto().Add(new CBaseHisto(1, {QStringLiteral("12/12/26"), QStringLiteral("A. B."), QStringLiteral("1.1"),
                                          QStringLiteral("création")}));
    MarkLabels(*doc.GetLabelTable());
    // Record 9 gets three values and the flag, record 2 one value and no flag. The reader must
    // therefore keep both length and flag per record: the test expects flag 1 for key 9 and 0 for
    // key 2.
    doc.GetMetierVariables(9, 3).values = {7, 8, 9};
    doc.SetMetierVariableFlag(9, 1);
    doc.GetMetierVariables(2, 1).values = {0xDEADBEEF};
    doc.SetNextMetierKey(12);
    // The graph's marker and macro numbers stand for the program. The marker is what later tests
    // look at to see that reading reached the graph still aligned with the bytes.
    auto* graph = static_cast<FileGraph*>(doc.GetDocGraph());
    graph->record.marker = 0xC0FFEE;
    graph->record.macroNumbers = {0xFB01, 0xFB02};
    static_cast<TaggedSection*>(doc.GetFileSection(DocSection::kCarteFille))->text = QStringLiteral("GPRS");
    static_cast<TaggedSection*>(doc.GetFileSection(DocSection::kPrintInfo))->text = QStringLiteral("A4");
    static_cast<TaggedSection*>(doc.GetFileSection(DocSection::kPictures))->text = QStringLiteral("bmp");
}

}  // namespace

// Checks the current format in both directions: the header's exact bytes, then each populated
// value after reading, then a second save that must equal the first. The last comparison also
// catches a field that is read but not written back, or written in another order.
TEST_F(DocFileTest, SavedFileStartsWithTheHeaderAndReadsBackByteForByte)
{
    // Records carry the ids of live objects: both documents number theirs
    // from the same start, the first one gone before the second is read
    // (a new object never takes the id of a live one).
    ResetObjectIdsForTests();
    auto doc = NewFileDocument();
    Populate(*doc);
    const QString first = PathOf(QStringLiteral("Essai.pk7"));
    ASSERT_TRUE(doc->OnSaveDocument(first));
    const QByteArray bytes = ReadAll(first);
    // The two slices below need 23 + 72 = 95 bytes; a shorter file stops the test here.
    ASSERT_GE(bytes.size(), 95);
    EXPECT_EQ(bytes.left(23), Tag("HALVORN_K7"));
    EXPECT_EQ(bytes.mid(23, 72), kHeaderTail);

    // The first document has to go before the ids restart. While its objects live, their ids are
    // taken, the read document would be numbered differently and the final byte comparison would
    // fail.
    doc.reset();
    ResetObjectIdsForTests();
    auto [read, opened] = Open(first);
    ASSERT_TRUE(opened);
    EXPECT_EQ(read->GetComment(), QStringLiteral("Station de pompage"));
    EXPECT_EQ(read->GetHisto().GetCount(), 1);
    EXPECT_TRUE(HasLabelMark(*read->GetLabelTable()));
    // Asking with a count of 0 is expected to return the record as it was read, with its three
    // values, not to shorten it.
    EXPECT_EQ(read->GetMetierVariables(9, 0).values, (std::vector<std::uint32_t>{7, 8, 9}));
    EXPECT_EQ(read->GetMetierVariableFlag(9), 1u);
    EXPECT_EQ(read->GetMetierVariableFlag(2), 0u);
    EXPECT_EQ(read->GetNextMetierKey(), 12u);
    EXPECT_EQ(read->GetCompileOption(), 2u);
    EXPECT_EQ(read->GetSummerTime(), (std::array<std::uint8_t, 6>{0, 0, 3, 5, 10, 5}));
    EXPECT_EQ(Graph(*read).record.marker, 0xC0FFEEu);
    EXPECT_EQ(Section(*read, DocSection::kCarteFille).text, QStringLiteral("GPRS"));
    EXPECT_EQ(Section(*read, DocSection::kPictures).text, QStringLiteral("bmp"));
    EXPECT_EQ(read->GetFileVersion(), 71);
    EXPECT_EQ(read->GetSaveWarning(), 0u);
    EXPECT_EQ(read->GetFileDateStatus(), kDocFileDateValid);
    // Opening has to build the graph's inner links exactly once, after its record has been read; a
    // count of 0 or 2 fails here.
    EXPECT_EQ(Graph(*read).innerLinkBuilds, 1);
    EXPECT_TRUE(ui.boxes.empty());

    const QString second = PathOf(QStringLiteral("Copie.pk7"));
    // This save goes to another name, so that the first file stays as it was; its bytes are
    // already held in memory for the comparison.
    ASSERT_TRUE(read->OnSaveDocument(second));
    EXPECT_EQ(ReadAll(second), bytes);
}

// Takes the path of an in-memory copy: one CBaseFile is opened for storing, its bytes are handed
// to a second one opened for loading, and SerializeDocument runs on both. No file on disk takes
// part.
TEST_F(DocFileTest, HeaderlessSnapshotCarriesNoHeaderNorPicturesAndReadsAsCurrent)
{
    auto doc = NewFileDocument();
    Populate(*doc);
    CBaseFile store(true, true);
    store.CreateFileObject(CBaseFile::kDefaultGrowth);
    // Both sides have to be told that there is no header. The loading side cannot find this out
    // from the bytes, which begin directly with the body.
    store.SetHeaderless(true);
    ASSERT_TRUE(doc->SerializeDocument(store, false));
    const QByteArray bytes = store.GetMemFile()->GetBytes();
    EXPECT_FALSE(bytes.startsWith(Tag("HALVORN_K7")));
    // The write counter shows that the pictures section was not even called, which is stronger
    // than finding its text absent from the bytes.
    EXPECT_EQ(Section(*doc, DocSection::kPictures).writes, 0);

    auto copy = NewFileDocument();
    CBaseFile load(false, true);
    load.CreateFileObject(CBaseFile::kDefaultGrowth);
    load.GetMemFile()->SetBytes(bytes);
    load.SetHeaderless(true);
    ASSERT_TRUE(copy->SerializeDocument(load, true));
    // With no header to read, the file object must report the current values by itself: family 4,
    // version 71, release 1.4. Readers of the sections choose their layout by these, so a zero
    // version here would send them down the branches for old files.
    EXPECT_EQ(load.GetFamily(), 4);
    EXPECT_EQ(load.GetFormatVersion(), 71);
    EXPECT_EQ(load.GetReleaseMajor(), 1);
    EXPECT_EQ(load.GetReleaseMinor(), 4);
    EXPECT_EQ(copy->GetSaveWarning(), 0u);
    EXPECT_EQ(copy->GetComment(), doc->GetComment());
    EXPECT_EQ(Graph(*copy).record.marker, 0xC0FFEEu);
    EXPECT_TRUE(ui.boxes.empty());
}

// Saves one good file, then spoils one property of its header per case and opens the result. Each
// case lists the exact messages in order, and an empty list means that the file is refused without
// a box.
TEST_F(DocFileTest, HeaderRejections)
{
    auto doc = NewFileDocument();
    const QString good = PathOf(QStringLiteral("good.pk7"));
    ASSERT_TRUE(doc->OnSaveDocument(good));
    const QByteArray bytes = ReadAll(good);
    struct Case {
        const char* name;
        std::function<void(QByteArray&)> patch;
        std::vector<int> messages;
    };
    // The tag is compared with case, so its lower-case form is refused like a different tag.
    // Version 72 is one above the current 71 and gives two messages. Versions 25 and 45 are
    // refused in silence; this is no simple lower limit, since the test of older layouts opens
    // versions 19 and 50. A cut at 40 bytes leaves the 23-byte tag whole and breaks off in the
    // remaining 72 bytes.
    const Case cases[] = {
        {"K3 tag", [](QByteArray& b) { b.replace(0, 23, Tag("HALVORN_K3")); }, {37014}},
        {"QU2 tag", [](QByteArray& b) { b.replace(0, 23, Tag("halvorn_k7")); }, {37014}},
        {"version 72", [](QByteArray& b) { b[28] = 72; }, {37188, 37015}},
        {"ladder", [](QByteArray& b) { b[23] = 3; }, {41808}},
        {"version 25", [](QByteArray& b) { b[28] = 25; }, {}},
        {"version 45", [](QByteArray& b) { b[28] = 45; }, {}},
        {"header cut", [](QByteArray& b) { b.truncate(40); }, {37201}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case patches its own copy, so that changes do not add up from one case to the next.
        QByteArray patched = bytes;
        c.patch(patched);
        const QString path = PathOf(QStringLiteral("bad.pk7"));
        WriteAll(path, patched);
        // The boxes are emptied before each open, because the comparison below covers the whole
        // list shown since then.
        ui.boxes.clear();
        auto [read, opened] = Open(path);
        EXPECT_FALSE(opened);
        EXPECT_EQ(ui.Numbers(), c.messages);
        // A look at the header held quiet says nothing of it.
        ui.boxes.clear();
        {
            // The hold on messages lasts as long as this object. The inner block ends it before
            // the next case, whose open must be able to show its boxes again.
            const CBaseQuietMessages quiet;
            CIhmProjetDoc::ReadProjectFileHeader(path);
        }
        EXPECT_TRUE(ui.boxes.empty());
    }
    // The header look gives 2 for the file just saved and 0 for a path with no file, so 0 can tell
    // a caller that there is nothing to go on.
    EXPECT_EQ(CIhmProjetDoc::ReadProjectFileHeader(good), 2u);
    EXPECT_EQ(CIhmProjetDoc::ReadProjectFileHeader(PathOf(QStringLiteral("absent.pk7"))), 0u);
}

// A file refused for its header says why, its reason alone: a batch
// compilation heads its messages with the project's path already.
TEST_F(DocFileTest, AFileRefusedForItsHeaderSaysWhyWithoutItsPath)
{
    // Compares the whole text of the last box with the bare message number, which is what the
    // test's message catalogue gives for a number without a text of its own. A path added before
    // or after the reason would make the comparison fail.
    auto doc = NewFileDocument();
    const QString good = PathOf(QStringLiteral("good.pk7"));
    ASSERT_TRUE(doc->OnSaveDocument(good));
    const QByteArray bytes = ReadAll(good);
    QByteArray noise(4000, '\0');
    // The fixed seed makes the 4000 bytes the same on each run, since the standard defines the
    // sequence of mt19937.
    std::mt19937 draw(52);
    for (char& byte : noise)
        byte = static_cast<char>(draw() & 0xFF);
    QByteArray newer = bytes;
    newer[28] = 72;
    const struct {
        const char* name;
        QByteArray content;
        const char* reason;
    } cases[] = {
        {"random bytes", noise, "37014"},
        // No byte of it is zero: read as one string, the tag would run to the end.
        {"text file", QByteArrayLiteral("Liste des entrees\nI1 marche\nI2 arret\n"), "37014"},
        {"header cut", bytes.left(40), "37201"},
        {"newer version", newer, "37015"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = PathOf(QStringLiteral("refused.pk7"));
        WriteAll(path, c.content);
        ui.boxes.clear();
        auto [read, opened] = Open(path);
        EXPECT_FALSE(opened);
        ASSERT_FALSE(ui.boxes.empty());
        // The last box is the one that counts: a newer version shows 37188 first and its reason,
        // 37015, after it.
        EXPECT_EQ(ui.boxes.back().text, QString::fromLatin1(c.reason));
    }
}

// A file cut short in its body is refused with one message that names the
// file and says what was wrong, and nothing of it stays loaded.
TEST_F(DocFileTest, AFileCutInItsBodyNamesItselfAndItsFault)
{
    // Here the header is whole and the fault lies behind it, so the message has two parts: the
    // line that names the file and, below it, the reason. A file cut within its header gives the
    // reason alone.
    auto doc = NewFileDocument();
    const QString good = PathOf(QStringLiteral("good.pk7"));
    ASSERT_TRUE(doc->OnSaveDocument(good));
    const QByteArray bytes = ReadAll(good);
    // The reason gets a text of its own, so that the test can see it set under the first line as a
    // full sentence and not just as a number.
    ui.texts[37201] = QStringLiteral("37201 Unexpected data");
    // One cut loses a single byte at the very end, the other half of the file. The first shows
    // that a load which got nearly everything still counts as failed.
    for (int kept : {int(bytes.size()) - 1, int(bytes.size()) / 2}) {
        SCOPED_TRACE(kept);
        const QString path = PathOf(QStringLiteral("cut.pk7"));
        WriteAll(path, bytes.left(kept));
        ui.boxes.clear();
        auto [read, opened] = Open(path);
        EXPECT_FALSE(opened);
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_EQ(ui.boxes[0].text, QStringLiteral("37095 %1\n37201 Unexpected data").arg(path));
        // The graph must be gone too, even when the cut came after most of the file had been read.
        EXPECT_EQ(read->GetGraphe(), nullptr);
    }
}

// Builds a file in the layout of each old version and opens it in a document that already holds
// known values. A check can then tell three outcomes apart: a value read from the file, a value
// the document held before, and a default.
TEST_F(DocFileTest, OlderFormatVersionsReadThroughTheirOwnLayouts)
{
    struct Case {
        const char* name;
        LegacyBody body;
        std::function<void(CIhmProjetDoc&)> check;
    };
    LegacyBody v53;
    v53.version = 53;
    // Each entry is a key, its values and its flag. Version 53 has no place for flags, so key 4
    // reads back with flag 0 although the body asks for one; version 54, which copies these
    // entries, reads it back as 1.
    v53.metiers = {{4, {1, 2}, true}, {8, {3}, false}};
    LegacyBody v54 = v53;
    v54.version = 54;
    // Version 54 is the first tested here that carries the next key: 40 replaces the 77 set in the
    // document, while version 53 leaves the 77 alone.
    v54.nextMetierKey = 40;
    LegacyBody v50;
    v50.version = 50;
    LegacyBody v31;
    v31.version = 31;
    LegacyBody v30image;
    v30image.version = 30;
    // An image block of exactly the expected size is kept. The check looks at its first and last
    // byte, so a partial copy would be noticed.
    v30image.imageBlock = kDocImageSize;
    v30image.imageFill = 0x3C;
    LegacyBody v30other = v30image;
    // The fill byte stays 0x3C but the block has only 100 bytes. The reader must step over them
    // and leave the document's image at 0; taking them would show 0x3C in the first byte.
    v30other.imageBlock = 100;
    LegacyBody v35;
    v35.version = 35;
    // Two recipients per directory give the reader something of variable length to step over. If
    // it missed by one byte, the comment that the check expects would be garbled.
    v35.recipientsPerDirectory = 2;
    LegacyBody v19 = v35;
    v19.version = 19;
    // Empty directories are the other limit: their counts are still read, but no recipient
    // follows. The history entry shows that reading went on in the right place.
    v19.recipientsPerDirectory = 0;
    LegacyBody v56;
    v56.version = 56;
    // Nine bytes are no known size for this record, so the summer-time settings remain the
    // defaults 0, 0, 3, 5, 10, 5.
    v56.summerTimeSize = 9;  // an unknown size is skipped whole
    LegacyBody k5;
    k5.family = 3;
    k5.version = 40;

    // Each check sees only what is particular to its version; what holds for all of them is tested
    // once in the loop below.
    const Case cases[] = {
        {"v53 records without flags, key kept", v53,
         [](CIhmProjetDoc& d) {
             EXPECT_EQ(d.GetMetierVariables(4, 0).values, (std::vector<std::uint32_t>{1, 2}));
             EXPECT_EQ(d.GetMetierVariableFlag(4), 0u);
             EXPECT_EQ(d.GetNextMetierKey(), 77u);
         }},
        {"v54 records with flags and key", v54,
         [](CIhmProjetDoc& d) {
             EXPECT_EQ(d.GetMetierVariableFlag(4), 1u);
             EXPECT_EQ(d.GetMetierVariableFlag(8), 0u);
             EXPECT_EQ(d.GetNextMetierKey(), 40u);
         }},
        {"v50 has no plug-in records", v50,
         [](CIhmProjetDoc& d) {
             EXPECT_EQ(d.GetAllMetierVariables().size(), 1u);  // what the document held stays
             EXPECT_EQ(d.GetCompileOption(), 1u);
         }},
        {"v31 sets compile option 0", v31, [](CIhmProjetDoc& d) { EXPECT_EQ(d.GetCompileOption(), 0u); }},
        {"v30 keeps a whole image", v30image,
         [](CIhmProjetDoc& d) {
             EXPECT_EQ(d.GetImage()[0], 0x3C);
             EXPECT_EQ(d.GetImage()[kDocImageSize - 1], 0x3C);
         }},
        {"v30 skips another size", v30other, [](CIhmProjetDoc& d) { EXPECT_EQ(d.GetImage()[0], 0); }},
        {"v35 reads past the old directories", v35,
         [](CIhmProjetDoc& d) { EXPECT_EQ(d.GetComment(), QStringLiteral("old comment")); }},
        {"v19 with empty old directories", v19, [](CIhmProjetDoc& d) { EXPECT_EQ(d.GetHisto().GetCount(), 1); }},
        {"v56 labels, odd summer-time size", v56,
         [](CIhmProjetDoc& d) {
             EXPECT_TRUE(HasLabelMark(*d.GetLabelTable()));
             EXPECT_EQ(d.GetSummerTime(), (std::array<std::uint8_t, 6>{0, 0, 3, 5, 10, 5}));
         }},
        {"family 3", k5, [](CIhmProjetDoc& d) { EXPECT_EQ(d.GetSaveWarning(), 37649u); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = PathOf(QStringLiteral("old.pk7"));
        WriteAll(path, BuildLegacyFile(c.body));
        auto doc = std::make_unique<CIhmProjetDoc>(std::make_unique<FileGraph>(), std::make_unique<FakeUndo>());
        // These two values are planted before the open. Record 99 shows whether the plug-in
        // records were replaced, and the next key 77 shows whether the file brought a key of its
        // own.
        doc->GetMetierVariables(99, 1);
        doc->SetNextMetierKey(77);
        ui.boxes.clear();
        ASSERT_TRUE(doc->OnOpenDocument(path)) << ui.Numbers().size() << " " << (ui.boxes.empty() ? QString() : ui.boxes[0].text).toStdString();
        // The graph is read after the other sections, so a correct marker also means that none of
        // the older layouts before it took too many or too few bytes.
        EXPECT_EQ(Graph(*doc).record.marker, 0x600Du);
        // Above version 50 the file has plug-in records and they replace the document's, so 99
        // must be gone. Up to version 50 nothing is read for them and 99 may stay.
        EXPECT_FALSE(doc->GetAllMetierVariables().count(99) && c.body.version > 50);
        // Older files of family 4 share the warning 37223. Family 3 has its own, 37649, which its
        // case checks.
        if (c.body.family == 4) {
            EXPECT_EQ(doc->GetSaveWarning(), 37223u);
        }
        // The warning is shown (older controller records are blank: the
        // catalogue questions come on top).
        const std::vector<int> shown = ui.Numbers();
        EXPECT_NE(std::find(shown.begin(), shown.end(), static_cast<int>(doc->GetSaveWarning())), shown.end());
        c.check(*doc);
    }
}

// Follows the warning of an older file through its life: set by opening, kept across an undo
// snapshot, cleared by a save in the current format and absent when that file is opened again.
TEST_F(DocFileTest, OlderFileSavedAgainIsCurrentWithoutWarning)
{
    LegacyBody k5;
    k5.family = 3;
    k5.version = 56;
    const QString path = PathOf(QStringLiteral("ancien.pk5"));
    WriteAll(path, BuildLegacyFile(k5));
    auto [doc, opened] = Open(path);
    ASSERT_TRUE(opened);
    EXPECT_EQ(doc->GetSaveWarning(), 37649u);
    // An undo reads a snapshot back: the program still comes from the older
    // file and its save still warns.
    CBaseFile store(true, true);
    store.CreateFileObject(CBaseFile::kDefaultGrowth);
    store.SetHeaderless(true);
    ASSERT_TRUE(doc->SerializeDocument(store, false));
    CBaseFile load(false, true);
    load.CreateFileObject(CBaseFile::kDefaultGrowth);
    load.GetMemFile()->SetBytes(store.GetMemFile()->GetBytes());
    load.SetHeaderless(true);
    // The snapshot is headerless and so reads as current format. If loading it set the warning
    // anew, it would become 0 and the next save would no longer tell the user that the file
    // changes format.
    ASSERT_TRUE(doc->SerializeDocument(load, false));
    EXPECT_EQ(doc->GetSaveWarning(), 37649u);
    const QString saved = PathOf(QStringLiteral("ancien.pk7"));
    // Saving writes the current tag and version whatever the document was read from; the header is
    // not carried over from the old file.
    ASSERT_TRUE(doc->OnSaveDocument(saved));
    EXPECT_EQ(doc->GetSaveWarning(), 0u);
    const QByteArray bytes = ReadAll(saved);
    EXPECT_EQ(bytes.left(23), Tag("HALVORN_K7"));
    EXPECT_EQ(bytes.mid(23, 72), kHeaderTail);
    auto [again, reopened] = Open(saved);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(again->GetSaveWarning(), 0u);
}

// Covers the question asked before a modified document is left, then the warning that stands
// before a save over an older file. The answers are queued beforehand and the boxes are read
// afterwards.
TEST_F(DocFileTest, SaveQuestionsAndWarnings)
{
    struct Case {
        const char* name;
        QString path;
        bool modified;
        int silent;
        std::deque<int> answers;
        bool result;
        std::vector<int> asked;
        bool saved;
    };
    const QString essai = PathOf(QStringLiteral("Essai.pk5"));
    // Without a path the question is 41970, with one it is 41969. SaveModified returns true when
    // the caller may go on, so No gives true without a save and Cancel gives false. In silent mode
    // a modified document is neither asked about nor saved, and the result is true.
    const Case cases[] = {
        {"unmodified", essai, false, 0, {}, true, {}, false},
        {"no path, cancel", {}, true, 0, {kBaseIdCancel}, false, {41970}, false},
        {"path, no", essai, true, 0, {kBaseIdNo}, true, {41969}, false},
        {"path, yes", essai, true, 0, {kBaseIdYes}, true, {41969}, true},
        {"silent", essai, true, 1, {}, true, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A file from the case before would make the check for a saved file pass or fail wrongly.
        QFile::remove(PathOf(QStringLiteral("Essai.pk7")));
        auto doc = NewFileDocument();
        if (!c.path.isEmpty())
            doc->SetPathName(c.path);
        doc->SetModifiedFlag(c.modified);
        ui.boxes.clear();
        ui.answers = c.answers;
        if (c.silent)
            ui.AppPushSilentMode(c.silent);
        EXPECT_EQ(doc->SaveModified(), c.result);
        if (c.silent)
            ui.AppPopSilentMode();
        std::vector<int> asked = ui.Numbers();
        // Message 41978 reports trouble with the files derived from a project. It may follow a
        // save but is not a question, so it is left out of the comparison.
        asked.erase(std::remove(asked.begin(), asked.end(), 41978), asked.end());
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(QFile::exists(PathOf(QStringLiteral("Essai.pk7"))), c.saved);
        if (c.asked == std::vector<int>{41969}) {
            // The path given was Essai.pk5, yet the question names Essai.pk7: it speaks of the
            // file that a save would write.
            EXPECT_EQ(ui.boxes[0].text, QStringLiteral("41969 Essai.pk7"));
        }
    }

    // A pending warning turns Save into Save As, which asks first.
    LegacyBody older;
    older.version = 60;
    const QString old = PathOf(QStringLiteral("old.pk7"));
    WriteAll(old, BuildLegacyFile(older));
    auto [doc, opened] = Open(old);
    ASSERT_TRUE(opened);
    ASSERT_EQ(doc->GetSaveWarning(), 37223u);
    // Given texts of their own, the two messages can be seen joined in one box, the warning above
    // the question.
    ui.texts[37223] = QStringLiteral("older");
    ui.texts[38021] = QStringLiteral("continue?");
    ui.boxes.clear();
    ui.answers = {kBaseIdNo};
    const QByteArray before = ReadAll(old);
    doc->OnSaveCommand();
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, QStringLiteral("older\ncontinue?"));
    EXPECT_EQ(ui.boxes[0].type, kBaseMbYesNo | kBaseMbIconWarning);
    // After No the user is not asked for a name and the old file keeps its bytes.
    EXPECT_TRUE(saveHost.asked.isEmpty());
    EXPECT_EQ(ReadAll(old), before);

    ui.answers = {kBaseIdYes};
    saveHost.path = PathOf(QStringLiteral("new.pk7"));
    doc->SetModifiedFlag(true);
    doc->OnSaveCommand();
    // After Yes the old path is passed along with the request for a name, and the document takes
    // the name that comes back. The warning and the modified flag are then both cleared.
    EXPECT_EQ(saveHost.asked, QStringList{old});
    EXPECT_EQ(doc->GetPathName(), *saveHost.path);
    EXPECT_EQ(doc->GetSaveWarning(), 0u);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_GE(saveHost.recentWrites, 1);
}

// Makes a save fail at different points and checks the same things each time: the earlier file
// keeps its bytes, the document stays modified, one message appears and nothing else is left in
// the folder.
TEST_F(DocFileTest, FailedSaveKeepsTheOldFile)
{
    auto doc = NewFileDocument();
    const QString path = PathOf(QStringLiteral("Essai.pk7"));
    ASSERT_TRUE(doc->OnSaveDocument(path));
    const QByteArray before = ReadAll(path);
    // The first save wrote this derived file. It is removed so that finding it later would mean
    // that a failed save had produced it again.
    QFile::remove(CIhmProjetDoc::GetDerivedXmlPath(path));

    struct Case {
        const char* name;
        std::function<void(CIhmProjetDoc&)> spoil;
        std::function<void()> restore;
        int message;
    };
    // An exception in a section or in the graph gives 37199. A graph that offers no file part at
    // all makes the save fail with the general message 37095.
    const Case cases[] = {
        {"section throws", [](CIhmProjetDoc& d) { static_cast<TaggedSection*>(d.GetFileSection(DocSection::kPrintInfo))->throwOnStore = true; },
         [] {}, 37199},
        {"graph throws", [](CIhmProjetDoc& d) { static_cast<FileGraph*>(d.GetDocGraph())->record.throwOnStore = true; },
         [] {}, 37199},
        {"section missing", [](CIhmProjetDoc& d) { static_cast<FileGraph*>(d.GetDocGraph())->withFile = false; },
         [] {}, 37095},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto other = NewFileDocument();
        other->SetComment(QStringLiteral("changed"));
        other->SetModifiedFlag(true);
        c.spoil(*other);
        ui.boxes.clear();
        EXPECT_FALSE(other->OnSaveDocument(path));
        c.restore();
        EXPECT_EQ(ReadAll(path), before);
        EXPECT_EQ(ui.Numbers(), std::vector<int>{c.message});
        EXPECT_TRUE(other->IsModified());
        EXPECT_FALSE(QFile::exists(CIhmProjetDoc::GetDerivedXmlPath(path)));
        // The folder must hold the project alone, which also rules out a temporary copy left by
        // the failed save.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{QStringLiteral("Essai.pk7")}));
    }

    // A folder that cannot take the file.
    ui.boxes.clear();
    auto elsewhere = NewFileDocument();
    const QString missing = PathOf(QStringLiteral("absent/Essai.pk7"));
    EXPECT_FALSE(elsewhere->OnSaveDocument(missing));
    EXPECT_EQ(ui.Numbers(), std::vector<int>{37222});
    EXPECT_TRUE(ui.boxes[0].text.contains(missing));

    // A disk that fills while the file is written: the system's reason, not
    // rights that would mend nothing; the file that was there stays.
    ui.boxes.clear();
    auto large = NewFileDocument();
    {
        // Half the size of the earlier save is too little for the same content, so writing breaks
        // off partway with EFBIG. The limit ends with the block, and the reads after it are not
        // affected.
        FileSizeLimit fullDisk(static_cast<rlim_t>(before.size() / 2));
        EXPECT_FALSE(large->OnSaveDocument(path));
    }
    EXPECT_EQ(ReadAll(path), before);
    ASSERT_EQ(ui.boxes.size(), 1u);
    // The 0 means that the box does not start with a catalogue number: its text holds the path and
    // the system's own reason.
    EXPECT_EQ(ui.Numbers(), std::vector<int>{0}) << ui.boxes[0].text.toStdString();
    EXPECT_TRUE(ui.boxes[0].text.contains(path)) << ui.boxes[0].text.toStdString();
    EXPECT_TRUE(ui.boxes[0].text.contains(qt_error_string(EFBIG))) << ui.boxes[0].text.toStdString();

    // Silent: the same failure shows nothing.
    auto quiet = NewFileDocument();
    // This is the fault of the first case again, so the only difference is silent mode, and the
    // missing box is due to that.
    static_cast<TaggedSection*>(quiet->GetFileSection(DocSection::kPrintInfo))->throwOnStore = true;
    ui.boxes.clear();
    ui.AppPushSilentMode(1);
    EXPECT_FALSE(quiet->OnSaveDocument(path));
    ui.AppPopSilentMode();
    EXPECT_TRUE(ui.boxes.empty());
}

// A save killed between its full copy and the rename left the copy beside
// the project: the next save of the project removes it.
TEST_F(DocFileTest, ACopyLeftByAKilledSaveGoesAtTheNextSave)
{
    auto doc = NewFileDocument();
    const QString path = PathOf(QStringLiteral("Essai.pk7"));
    ASSERT_TRUE(doc->OnSaveDocument(path));
    // The name follows the pattern of the full copy: the project's name, a fixed mark, a process
    // id and six characters. The cleanup goes by this pattern, so a change to how a save names its
    // copy has to be made here too.
    const QString copy = path + QStringLiteral(".k52new-%1-Ab12Cd").arg(::getpid());
    {
        QFile left(copy);
        ASSERT_TRUE(left.open(QIODevice::WriteOnly));
        left.write(ReadAll(path));
    }
    // This name also begins with the project's file name. It shows that the cleanup must match the
    // whole pattern and not just the beginning, or it would delete a user's own files.
    const QString unrelated = path + QStringLiteral(".backup");
    QFile::copy(path, unrelated);
    ASSERT_TRUE(doc->OnSaveDocument(path));
    EXPECT_FALSE(QFile::exists(copy));
    EXPECT_TRUE(QFile::exists(unrelated));
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("*.k52new-*")}, QDir::Files).isEmpty());
}

// A project save also writes an XML file and, in automation mode, an image file. Their failure
// does not undo the save: OnSaveDocument still returns true and the project file exists, while the
// message 41978 names the project concerned.
TEST_F(DocFileTest, DerivedFilesBesideTheProject)
{
    struct Case {
        const char* name;
        bool automation;
        int compileResult;
        bool binariesOk;
        bool xml;
        bool image;
        std::vector<int> messages;
    };
    // In edition mode an image that is already there stays untouched. When the compile fails in
    // automation mode, both derived files go, since stale ones would no longer match the project
    // just saved.
    const Case cases[] = {
        {"edition", false, 0, true, true, false, {}},
        {"automation", true, 0, true, true, true, {}},
        {"compile fails", true, 1, true, false, false, {41978}},
        {"bad plug-in binary", false, 0, false, false, false, {41978}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = PathOf(QStringLiteral("Essai.pk7"));
        const QString xml = PathOf(QStringLiteral("Essai.rpk7"));
        const QString image = PathOf(QStringLiteral("Essai.gprs"));
        // Stale files of an earlier save are replaced or removed.
        WriteAll(xml, "stale");
        WriteAll(image, "stale");
        state.automation = c.automation;
        derivedHost.compileResult = c.compileResult;
        derivedHost.binariesOk = c.binariesOk;
        derivedHost.calls.clear();
        ui.boxes.clear();
        auto doc = NewFileDocument();
        ASSERT_TRUE(doc->OnSaveDocument(path));
        EXPECT_TRUE(QFile::exists(path));
        EXPECT_EQ(ui.Numbers(), c.messages);
        if (!c.messages.empty()) {
            EXPECT_EQ(ui.boxes.back().text.toStdString(), (ui.texts[41978] + u'\n' + path).toStdString())
                << "the project the file belongs to";
        }
        // On success the file holds what the test host wrote, "7", and no longer "stale", so it
        // was replaced and not merely left in place.
        EXPECT_EQ(c.xml ? ReadAll(xml) : QByteArray(), c.xml ? QByteArray("7") : QByteArray());
        EXPECT_EQ(QFile::exists(xml), c.xml);
        // Outside automation mode an image file is not this save's business.
        EXPECT_EQ(QFile::exists(image), c.automation ? c.image : true);
        EXPECT_TRUE(derivedHost.silentDuringCompile);
        // The compile runs in silent mode, and the level must be back at 0 afterwards, also in the
        // cases that fail; otherwise later messages would be swallowed.
        EXPECT_EQ(BaseIsSilentMode(), 0);
        QFile::remove(image);
    }
    EXPECT_EQ(derivedHost.calls.first(), QStringLiteral("compile 32812"));

    state.automation = false;
    derivedHost.compileResult = 0;
    derivedHost.binariesOk = true;
    derivedHost.calls.clear();
    auto doc = NewFileDocument();
    ASSERT_TRUE(doc->OnSaveDocument(PathOf(QStringLiteral("Essai.pk7"))));
    // The order matters: the compile comes first, the parts follow under the same number 7, and
    // the save comes last, when everything has been added.
    EXPECT_EQ(derivedHost.calls, (QStringList{QStringLiteral("compile 32812"), QStringLiteral("metier 7"),
                                              QStringLiteral("programme 7 0"), QStringLiteral("summer 7"),
                                              QStringLiteral("language 7 3"), QStringLiteral("save 7")}));
    // The record has 14 bytes: seven of 0xFF, then the six default summer-time values 0, 0, 3, 5,
    // 10, 5 (10 is 0A), then one more 0xFF.
    EXPECT_EQ(derivedHost.summerRecord, QByteArray::fromHex("FFFFFFFFFFFFFF000003050A05FF"));
    // The image begins with the project's full path in capitals, folders included, as Latin-1
    // bytes.
    EXPECT_TRUE(derivedHost.imageHead.startsWith(PathOf(QStringLiteral("ESSAI.PK7")).toUpper().toLatin1()));
    EXPECT_EQ(derivedHost.metierCount, 0);
}

// Labels live in a file of their own whose name is derived from the project's path, so each change
// of name has to bring them along. Save As copies them, because the old project still needs its
// own; the first save of an unnamed document moves them.
TEST_F(DocFileTest, LabelFileFollowsTheProjectName)
{
    auto doc = NewFileDocument();
    const QString a = PathOf(QStringLiteral("A.pk7"));
    ASSERT_TRUE(doc->OnSaveDocument(a));
    // The label file is found through the document's path, so the document must be named A before
    // Save As can copy A's labels.
    doc->SetPathName(a);
    const QString labelA = GetLabelFileNameForPath(a);
    const QString labelB = GetLabelFileNameForPath(PathOf(QStringLiteral("B.pk7")));
    const QString labelC = GetLabelFileNameForPath(PathOf(QStringLiteral("C.pk7")));
    QDir().mkpath(QFileInfo(labelA).path());
    WriteAll(labelA, "<Labels>A</Labels>");

    // "Enregistrer sous": A's labels are copied to B's name.
    saveHost.path = PathOf(QStringLiteral("B.pk7"));
    doc->OnSaveAsCommand();
    EXPECT_EQ(doc->GetPathName(), *saveHost.path);
    EXPECT_EQ(ReadAll(labelB), QByteArray("<Labels>A</Labels>"));
    EXPECT_TRUE(QFile::exists(labelA));

    // "Enregistrer" of a document that takes a name: its labels move.
    auto fresh = NewFileDocument();
    // An empty path gives the name under which a document without a name keeps its labels.
    const QString labelDefault = GetLabelFileNameForPath({});
    WriteAll(labelDefault, "<Labels>new</Labels>");
    // A label file already exists under the new name; the labels of the document being saved must
    // replace it.
    WriteAll(labelC, "old C");
    saveHost.path = PathOf(QStringLiteral("C.pk7"));
    fresh->OnSaveCommand();
    EXPECT_EQ(fresh->GetPathName(), *saveHost.path);
    EXPECT_EQ(ReadAll(labelC), QByteArray("<Labels>new</Labels>"));
    EXPECT_FALSE(QFile::exists(labelDefault));

    // A copy that fails (a full disk) leaves the file that had the new name.
    const QString labelD = GetLabelFileNameForPath(PathOf(QStringLiteral("D.pk7")));
    // Measured while the host's path is still C.pk7, the project just saved. The size sets the
    // limit further down.
    const qint64 projectSize = QFileInfo(*saveHost.path).size();
    // The limit applies to each file by itself and must fall between the two. For a project of
    // 1000 bytes the labels have 104000 and the limit is 52000: the project can be written, the
    // label copy cannot.
    WriteAll(labelC, QByteArray(projectSize * 4 + 100000, 'L'));
    WriteAll(labelD, "old D");
    saveHost.path = PathOf(QStringLiteral("D.pk7"));
    {
        FileSizeLimit fullDisk(static_cast<rlim_t>(projectSize * 2 + 50000));
        fresh->OnSaveAsCommand();
    }
    // The project itself was saved, so the document takes its new name even though the labels
    // could not follow.
    EXPECT_EQ(fresh->GetPathName(), *saveHost.path);
    EXPECT_EQ(ReadAll(labelD), QByteArray("old D"));
}

// A name chosen with another extension saves a program the workshop can
// open again: under the project's extension.
TEST_F(DocFileTest, SaveAsUnderAnotherExtensionSavesAProgramFile)
{
    auto doc = NewFileDocument();
    saveHost.path = PathOf(QStringLiteral("notes.txt"));
    doc->OnSaveAsCommand();
    // The extension is replaced, not added to: notes.txt becomes notes.pk7 and not notes.txt.pk7.
    EXPECT_EQ(doc->GetPathName(), PathOf(QStringLiteral("notes.pk7")));
    EXPECT_TRUE(QFile::exists(PathOf(QStringLiteral("notes.pk7"))));
    EXPECT_FALSE(QFile::exists(PathOf(QStringLiteral("notes.txt"))));
}

TEST_F(DocFileTest, OpenFailures)
{
    // This file does not exist either, but the extension is refused first: the general message
    // 37095 comes with the path and no further reason.
    auto [wrong, opened] = Open(PathOf(QStringLiteral("notes.txt")));
    EXPECT_FALSE(opened);
    EXPECT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, QStringLiteral("37095 ") + PathOf(QStringLiteral("notes.txt")));
    EXPECT_EQ(ui.boxes[0].type, kBaseMbOk | kBaseMbIconError);

    // The extension is compared without case; a missing file says so.
    ui.boxes.clear();
    // The capital extension is accepted, so the open gets as far as the missing file. Any message
    // other than 37095 alone shows that the two failures are told apart.
    auto [missing, found] = Open(PathOf(QStringLiteral("absent.PK7")));
    EXPECT_FALSE(found);
    EXPECT_EQ(ui.boxes.size(), 1u);
    EXPECT_NE(ui.Numbers(), std::vector<int>{37095});

    // A file cut anywhere fails with a message; nothing of it is kept.
    auto doc = NewFileDocument();
    Populate(*doc);
    const QString path = PathOf(QStringLiteral("Essai.pk7"));
    ASSERT_TRUE(doc->OnSaveDocument(path));
    const QByteArray bytes = ReadAll(path);
    // The first cut keeps 25 bytes after the 95-byte header; the others fall at a third, at half
    // and shortly before the end. They are meant to stop the reader in different sections.
    for (qsizetype cut : {qsizetype{120}, bytes.size() / 3, bytes.size() / 2, bytes.size() - 30, bytes.size() - 3}) {
        SCOPED_TRACE(cut);
        const QString cutPath = PathOf(QStringLiteral("cut.pk7"));
        WriteAll(cutPath, bytes.left(cut));
        ui.boxes.clear();
        auto [read, ok] = Open(cutPath);
        EXPECT_FALSE(ok);
        EXPECT_EQ(ui.boxes.size(), 1u);
        // The loader's count of created objects must be back at 0, so a load that stops halfway
        // releases the objects it had already made.
        EXPECT_EQ(GetCreatedObjectCount(), 0u);
    }
}

TEST_F(DocFileTest, AfterOpenFormerInputsAndMacroNumbersAreSettled)
{
    // The block factory makes the former filtered inputs as today's inputs.
    for (std::uint16_t type : {33, 35})
        CFctGestFonction::RegisterFonctionClass(type, [type] { return CFctGestFonction::CreateFonction(999); });
    auto doc = NewFileDocument();
    // The first 0xFB03 returns in third place and the first 0xFB01 at the end. These two earlier
    // ones become 0xFB04 and 0xFB05, counted up from the largest, 0xFB03. The last holder of a
    // number keeps it, and 0xFB02, which occurs once, is unchanged.
    Graph(*doc).record.macroNumbers = {0xFB03, 0xFB01, 0xFB03, 0xFB02, 0xFB01};
    // Two inputs of former types are put in the file so that the open has something to convert;
    // the first of the two messages expected below would otherwise have no cause.
    Graph(*doc).record.filteredTypes = {36, 34};
    const QString path = PathOf(QStringLiteral("Essai.pk7"));
    ASSERT_TRUE(doc->OnSaveDocument(path));
    ui.boxes.clear();
    auto [read, opened] = Open(path);
    // The classes were registered for the whole program. They are cleared before the assertion
    // that could leave the test early, or later tests would find them.
    CFctGestFonction::ClearFonctionClasses();
    ASSERT_TRUE(opened);
    EXPECT_EQ(ui.Numbers(), (std::vector<int>{42021, 42022}));
    // The mask 0xF0 takes the icon out of the box type, so the check does not depend on which
    // buttons the box has.
    EXPECT_EQ(ui.boxes[0].type & 0xF0, kBaseMbIconWarning);
    // Each earlier duplicate takes the next number above the largest.
    EXPECT_EQ(Graph(*read).record.macroNumbers,
              (std::vector<std::uint16_t>{0xFB04, 0xFB05, 0xFB03, 0xFB02, 0xFB01}));
}

namespace {

// Stands in for the windows and writes down the calls whose order or presence the test checks. The
// remaining ones do nothing.
class FileViews : public IDocViews {
public:
    void EmptyObjectParts() override {}
    void RedrawViews(bool, bool) override {}
    void SetClockDateFormat(int) override {}
    void StopViewTimer() override {}
    void SetCrossedOut(CBaseObjet*, bool on) override { calls << QStringLiteral("cross %1").arg(on); }
    void UpdateHeaderTexts() override {}
    void StoreObjectParts(CBaseBuffer& stream) override
    {
        calls << QStringLiteral("store parts");
        // Keeps the position in the stream at the moment of the call, which tells where in the
        // file the view parts begin.
        stored = stream.GetPosition();
    }
    bool RestoreAfterOpen(bool macrosLocked) override
    {
        calls << QStringLiteral("restore %1").arg(macrosLocked);
        // The answer decides whether the open succeeds, so a test can make the views fail after
        // the file itself has been read correctly.
        return restores;
    }
    void DropFoundMarks() override { calls << QStringLiteral("drop marks"); }
    void RefreshAfterSave() override { calls << QStringLiteral("refresh"); }

    QStringList calls;
    std::uint32_t stored = 0;
    bool restores = true;
};

}  // namespace

// Follows the calls to views and frame around a save, an open, an open whose views cannot be
// restored, and an open with the macros locked.
TEST_F(DocFileTest, ViewsAndFrameAroundOpenAndSave)
{
    auto doc = NewFileDocument();
    FileViews views;
    doc->SetViews(&views);
    Graph(*doc).Add(30, 1);
    const QString path = PathOf(QStringLiteral("Essai.pk7"));
    ASSERT_TRUE(doc->OnSaveDocument(path));
    // The marks of a search are dropped before anything is stored, and the views are refreshed
    // only after the file is written.
    EXPECT_EQ(views.calls, (QStringList{QStringLiteral("drop marks"), QStringLiteral("store parts"),
                                        QStringLiteral("refresh")}));
    EXPECT_GT(views.stored, 95u);  // the view parts come in the body, before the graph

    for (bool restores : {true, false}) {
        SCOPED_TRACE(restores);
        auto read = std::make_unique<CIhmProjetDoc>(std::make_unique<FileGraph>(), std::make_unique<FakeUndo>());
        FileViews readViews;
        readViews.restores = restores;
        read->SetViews(&readViews);
        // Without a macro password no question is asked, so the views are told to restore with the
        // macros unlocked, "restore 0".
        read->SetMacroPassword(kDocNoMacroPassword);
        Graph(*read).Add(30, 1);
        frame.calls.clear();
        EXPECT_EQ(read->OnOpenDocument(path), restores);
        // Both of these hold even when the views fail: the opening state has ended and the frame
        // has this document as its current one.
        EXPECT_FALSE(read->IsOpening());
        EXPECT_EQ(frame.current, read.get());
        EXPECT_EQ(readViews.calls.first(), QStringLiteral("restore 0"));
        EXPECT_EQ(frame.calls.contains(QStringLiteral("bars 1")), restores);
        // The slots gauge, with the zoom strip's buttons, shows with the frames.
        const bool gaugeShown = std::any_of(frame.calls.begin(), frame.calls.end(), [](const QString& call) {
            return call.startsWith(QStringLiteral("gauge ")) && call.endsWith(QStringLiteral(" 1"));
        });
        EXPECT_EQ(gaugeShown, restores);
        EXPECT_EQ(readViews.calls.contains(QStringLiteral("cross 0")), restores);  // crosses cleared
        // The views are local and are destroyed before the document, which was declared earlier.
        // Detaching them keeps the document from holding a pointer to a destroyed object.
        read->SetViews(nullptr);
    }
    doc->SetViews(nullptr);

    // A program with a macro password asks for it; cancelling locks the
    // macros, and the views restore with their macro frames hidden.
    auto locked = std::make_unique<CIhmProjetDoc>(std::make_unique<FileGraph>(), std::make_unique<FakeUndo>());
    FileViews lockedViews;
    locked->SetViews(&lockedViews);
    // The document holds the password in scrambled form, so the test has to scramble it as well.
    locked->SetMacroPassword(ScrambleProgramPassword(1234));
    // Cancelling the password question does not fail the open: the program is there, with its
    // macros locked.
    ASSERT_TRUE(locked->OnOpenDocument(path));
    EXPECT_EQ(dialogs.passwordPrompts, 1);
    EXPECT_TRUE(locked->AreMacrosLocked());
    EXPECT_EQ(lockedViews.calls.first(), QStringLiteral("restore 1"));
    locked->SetViews(nullptr);
}
