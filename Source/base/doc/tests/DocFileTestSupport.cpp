/*
 * Builds the pieces that project file tests run on: a graph record and tagged sections that
 * serialize themselves, a host that logs the calls it gets, and a writer that lays out project
 * files of older versions piece by piece. The fixture installs the hosts and section factories in
 * process-wide services during SetUp and takes them out again in TearDown. Between the two, tests
 * create, open and compare documents through its helpers. Marks such as section tags, the graph
 * marker and one changed label value show whether a reader stayed in step with the bytes.
 */
#include "DocFileTestSupport.h"

#include "base/BaseAnnuaireK5.h"
#include "base/BaseException.h"
#include "base/BaseFile.h"
#include "base/BaseHisto.h"
#include "base/BaseLoader.h"
#include "base/BaseTypes.h"
#include "doc/DocDerivedFiles.h"
#include "dev/DevLegacyRecords.h"
#include "dev/DevServices.h"
#include "fct/FctBase.h"
#include "fct/FctGestFonction.h"

#include <QFile>

FileGraphRecord::FileGraphRecord()
{
    SetKind(BaseKind::kGraphe);
}

// The layout is the base object, the marker, then two lists, each a 16-bit count followed by
// 16-bit items, so a list must not exceed 65535 entries. Reading must follow the same order.
bool FileGraphRecord::Serialize(CBaseBuffer& stream)
{
    CBaseObjet::Serialize(stream);
    if (stream.IsStoring()) {
        stream.WriteDword(marker);
        // The throw comes after the base part and the marker are written, so a failed store leaves
        // a partial record in the stream.
        if (throwOnStore)
            ThrowBaseException(CBaseException::kBlockTooSmall);
        stream.WriteWord(static_cast<std::uint16_t>(macroNumbers.size()));
        for (std::uint16_t number : macroNumbers)
            stream.WriteWord(number);
        stream.WriteWord(static_cast<std::uint16_t>(filteredTypes.size()));
        for (std::uint16_t type : filteredTypes)
            stream.WriteWord(type);
        return true;
    }
    stream.ReadDword(marker);
    std::uint16_t count = 0;
    stream.ReadWord(count);
    macroNumbers.assign(count, 0);
    for (std::uint16_t& number : macroNumbers)
        stream.ReadWord(number);
    stream.ReadWord(count);
    filteredTypes.assign(count, 0);
    for (std::uint16_t& type : filteredTypes) {
        stream.ReadWord(type);
        // The created object is deleted at once, so only what the creation itself leaves behind
        // remains. The type stays in the list whatever the call returns.
        delete CFctGestFonction::CreateFonction(type);
    }
    return true;
}

// The result of Serialize is dropped because it returns true on both paths; a failed store shows
// only as an exception.
void FileGraph::Store(CBaseBuffer& stream)
{
    record.Serialize(stream);
}

// The counters go up before anything can throw, so failed attempts are counted too. On reading, a
// wrong tag throws before the text is touched, which catches a stream that is out of step at this
// section.
void TaggedSection::Serialize(CBaseBuffer& stream)
{
    if (stream.IsStoring()) {
        ++writes;
        stream.WriteDword(tag);
        if (throwOnStore)
            ThrowBaseException(CBaseException::kBlockTooSmall);
        stream.WriteString(text);
        return;
    }
    ++reads;
    std::uint32_t read = 0;
    stream.ReadDword(read);
    if (read != tag)
        ThrowBaseException(CBaseException::kUnexpectedData);
    stream.ReadString(text);
}

int FakeDerivedHost::CheckedCompile(CIhmProjetDoc&, std::uint32_t command)
{
    calls << QStringLiteral("compile %1").arg(command);
    // Silent mode is sampled while the call is running, since its state afterwards would not tell
    // what held during the compile.
    silentDuringCompile = BaseIsSilentMode() == 1;
    return compileResult;
}

int FakeDerivedHost::LoadMetier(std::uint32_t destination, const std::uint8_t* table, const CDevVexa&)
{
    calls << QStringLiteral("metier %1").arg(destination);
    metierCount = table[0];
    return 1;
}

int FakeDerivedHost::WriteProgramme(std::uint32_t destination, const std::uint8_t* image, CIhmProjetDoc&,
                                    bool withCommunication, const std::uint8_t*)
{
    calls << QStringLiteral("programme %1 %2").arg(destination).arg(withCommunication);
    // The image must have at least 128 readable bytes. They are copied, so the capture outlives
    // the caller's buffer.
    imageHead = QByteArray(reinterpret_cast<const char*>(image), 128);
    return 1;
}

int FakeDerivedHost::WriteHeureEte(std::uint32_t destination, const std::uint8_t* record)
{
    calls << QStringLiteral("summer %1").arg(destination);
    summerRecord = QByteArray(reinterpret_cast<const char*>(record), 14);
    return 1;
}

int FakeDerivedHost::ModifierLangue(std::uint32_t destination, std::uint8_t language)
{
    calls << QStringLiteral("language %1 %2").arg(destination).arg(language);
    return 1;
}

// The call is logged before the file is opened, so a failed save, which returns 0, still appears
// in the log. The content is the destination in decimal: destination 12 gives a file holding "12".
int FakeDerivedHost::SaveToFile(std::uint32_t destination, const QString& path, const CDevVexa&, std::uint8_t)
{
    calls << QStringLiteral("save %1").arg(destination);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return 0;
    file.write(QByteArray::number(destination));
    return 1;
}

QByteArray ProjectHeader(const QString& tag, std::uint16_t type, std::uint8_t version)
{
    CBaseFile stream(true, true);
    stream.CreateFileObject(CBaseFile::kDefaultGrowth);
    stream.WriteString(tag);
    stream.WriteWord(type);
    // The version is the fourth of nine bytes. The cast to int gives the braced list a single
    // element type, without which it would not compile.
    for (std::uint8_t byte : {0, 0, 4, static_cast<int>(version), 0, 0, 1, 0, 4})
        stream.WriteByte(byte);
    const QByteArray zeros(61, '\0');
    stream.WriteRaw(zeros.constData(), 61);
    return stream.GetMemFile()->GetBytes();
}

// The whole section is read, changed in one record and written back, so the other records keep
// their values. HasLabelMark looks at the same record of the same section and port.
void MarkLabels(CFctLabelTable& labels)
{
    std::vector<LABEL_RECORD> records(GetLabelSectionSize(kLabelXWin));
    labels.GetSection(kLabelXWin, 1, records.data(), false);
    records[2].DefaultValue = 0x5A5;
    labels.SetSection(kLabelXWin, 1, records.data(), false);
}

bool HasLabelMark(const CFctLabelTable& labels)
{
    std::vector<LABEL_RECORD> records(GetLabelSectionSize(kLabelXWin));
    labels.GetSection(kLabelXWin, 1, records.data(), false);
    return records[2].DefaultValue == 0x5A5;
}

namespace {

// Versions 20 to 29 fall in the gap and carry no directories.
bool IsLegacyDirectoryVersion(std::uint8_t v)
{
    return v == 18 || v == 19 || (v >= 30 && v <= 35);
}

}  // namespace

// The order of the writes is the file format: apart from a few counts and sizes, nothing tells a
// reader where a part begins. Each version test adds or drops a part, so moving a write or
// shifting a limit changes every later offset.
QByteArray BuildLegacyFile(const LegacyBody& b)
{
    const std::uint8_t v = b.version;
    CBaseFile s(true, true);
    s.CreateFileObject(CBaseFile::kDefaultGrowth);
    s.SetHeaderBytes(1, 4, 0, b.family, v);
    const QByteArray header =
        ProjectHeader(b.family == 3 ? QStringLiteral("HALVORN_K5") : QStringLiteral("HALVORN_K7"), 2, v);
    s.WriteRaw(header.constData(), static_cast<std::uint32_t>(header.size()));

    if (b.family == 4) {
        if (v > 52)
            TaggedSection(kTagCarteFille).Serialize(s);
        if (v <= 54) {
            // Version 38 gives 1 + 0 + 1 + 0 = 2 texts, version 45 gives 6 and version 52 gives
            // 18. Versions 53 and 54 have both the tagged section above and these texts.
            const int count = 1 + (v > 38 ? 4 : 0) + 1 + (v > 50 ? 12 : 0);
            for (int i = 0; i < count; ++i)
                s.WriteString(QStringLiteral("old text %1").arg(i));
        }
    }
    if (IsLegacyDirectoryVersion(v)) {
        for (int d = 0; d < 3; ++d) {
            CBaseAnnuaireDestinataireK5 directory;
            for (int i = 0; i < b.recipientsPerDirectory; ++i) {
                auto* entry = new CBaseDestinataireK5;
                entry->first = QStringLiteral("0600000%1").arg(i);
                entry->values = {1, 2, 3, 4, 5, static_cast<std::uint32_t>(i)};
                directory.Add(entry);
            }
            directory.Serialize(s);
        }
        s.WriteWord(1);
        s.WriteWord(2);
        s.WriteByte(3);
        s.WriteByte(4);
        for (int i = 0; i < 4; ++i)
            s.WriteString(QStringLiteral("line %1").arg(i));
        s.WriteWord(5);
        s.WriteWord(6);
    }
    if (v >= 56) {
        // The sections of the table's own order; a table of a version before
        // the Modbus sections holds none.
        CFctLabelTable labels;
        MarkLabels(labels);
        if (v >= 68) {
            labels.Serialize(s);
        } else {
            for (unsigned port = 0; port < kLabelPortCount; ++port) {
                for (int type : {kLabelXBin, kLabelXBout, kLabelXWin, kLabelXWout})
                    labels.SerializeSection(s, type, port);
            }
            labels.SerializeSection(s, kLabelDatalog, 0);
            labels.SerializeSection(s, kLabelEvent, 0);
        }
    }
    // Versions 51 to 53 store key, value count and values only; the flag after each entry and the
    // next key after the list both start at 54.
    if (v >= 51) {
        s.WriteDword(static_cast<std::uint32_t>(b.metiers.size()));
        for (const auto& m : b.metiers) {
            s.WriteDword(m.key);
            s.WriteDword(static_cast<std::uint32_t>(m.values.size()));
            for (std::uint32_t value : m.values)
                s.WriteDword(value);
            if (v >= 54)
                s.WriteBool(m.flag);
        }
        if (v >= 54)
            s.WriteDword(b.nextMetierKey);
    }
    CBaseGestHisto history;
    history.Add(new CBaseHisto(1, {QStringLiteral("01/01/20"), QStringLiteral("me"), QStringLiteral("1.0"),
                                   QStringLiteral("first")}));
    history.Serialize(s);
    TaggedSection(kTagPrintInfo).Serialize(s);
    TaggedSection(kTagPictures).Serialize(s);
    if (v < 50) {
        for (int i = 0; i < 6; ++i)
            s.WriteDword(0xAAAA0000u + static_cast<std::uint32_t>(i));
    }
    s.WriteString(QStringLiteral("old comment"));
    s.WriteWord(b.summerTimeSize);
    // The size word is followed by exactly that many bytes, counting up from 10: a size of 3 gives
    // 10, 11, 12.
    for (int i = 0; i < b.summerTimeSize; ++i)
        s.WriteByte(static_cast<std::uint8_t>(10 + i));
    s.WriteDword(0);
    if (v >= 32)
        s.WriteDword(b.compileOption);
    // Older layouts of the controller record are written blank.
    const auto layout = k52::dev::ControllerLayoutFor(b.family, v);
    if (layout == k52::dev::ControllerRecordLayout::Current) {
        MakeDocController("REF1", 7)->Serialize(s);
    } else {
        s.WriteDword(kDevKindVexa);
        s.WriteWord(255);
        s.WriteWord(255);
        const auto size = static_cast<std::uint32_t>(k52::dev::ControllerRecordSize(layout));
        // The size goes ahead of the blank bytes and must equal their number, or the fields after
        // them would be read from the wrong place.
        s.WriteDword(size);
        const QByteArray blank(size, '\0');
        s.WriteRaw(blank.constData(), size);
        s.WriteDword(0);
        s.WriteWord(0);
    }
    if (v <= 30) {
        // A block size of 0 still writes the size itself, followed by no image bytes.
        s.WriteDword(b.imageBlock);
        const QByteArray image(static_cast<qsizetype>(b.imageBlock), static_cast<char>(b.imageFill));
        s.WriteRaw(image.constData(), b.imageBlock);
    }
    FileGraphRecord graph;
    // The graph comes last, so its marker reads back correctly only if every part before it was
    // consumed to the exact byte.
    graph.marker = b.graphMarker;
    graph.Serialize(s);
    return s.GetMemFile()->GetBytes();
}

void DocFileTest::SetUp()
{
    DocTest::SetUp();
    ASSERT_TRUE(dir.isValid());
    state.userFolder = dir.path() + QStringLiteral("/user/");
    for (std::uint32_t number : {37095u, 37222u, 41969u})
        ui.texts[number] = QStringLiteral("%1 %s").arg(number);
    // A text with no place for the path it is shown with.
    ui.texts[41978] = QStringLiteral("41978 Le fichier .xml associé au programme n'a pas été créé");
    // The services keep these addresses until TearDown clears them, so both hosts must live that
    // long.
    SetDocFileServices({&saveHost, &derivedHost});
    SetDocSectionFactory(DocSection::kCarteFille, [](CIhmProjetDoc&) {
        return std::make_unique<TaggedSection>(kTagCarteFille);
    });
    SetDocSectionFactory(DocSection::kPrintInfo, [](CIhmProjetDoc&) {
        return std::make_unique<TaggedSection>(kTagPrintInfo);
    });
    SetDocSectionFactory(DocSection::kPictures, [](CIhmProjetDoc&) {
        return std::make_unique<TaggedSection>(kTagPictures);
    });
    // The catalogue is static because TearDown leaves it registered, and the pointer must stay
    // valid after the fixture is gone. Being shared between tests, it is emptied before its one
    // controller is added.
    static TestCatalogue catalogue;
    catalogue.DeleteAll();
    catalogue.Add(MakeDocController("REF1", 7).release());
    SetDevCatalogue(&catalogue);
}

// The factories and services are cleared before the base TearDown runs, so nothing registered here
// reaches the next test.
void DocFileTest::TearDown()
{
    for (DocSection section : {DocSection::kCarteFille, DocSection::kPrintInfo, DocSection::kPictures})
        SetDocSectionFactory(section, nullptr);
    SetDocFileServices({});
    ResetLoadContextForTests();
    DocTest::TearDown();
}

// A failed OnNewDocument is reported but does not stop the helper, so the caller gets a document
// in either case.
std::unique_ptr<CIhmProjetDoc> DocFileTest::NewFileDocument()
{
    auto doc = std::make_unique<CIhmProjetDoc>(std::make_unique<FileGraph>(), std::make_unique<FakeUndo>());
    EXPECT_TRUE(doc->OnNewDocument());
    doc->SetController(MakeDocController("REF1", 7));
    return doc;
}

// A file that cannot be opened and an empty file both give an empty array, so callers cannot tell
// them apart.
QByteArray DocFileTest::ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Existing content is replaced. A failed open ends only this helper, and the calling test runs on
// unless it checks for the failure.
void DocFileTest::WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The document is returned even when opening fails, so a test can inspect the state it was left
// in.
std::pair<std::unique_ptr<CIhmProjetDoc>, bool> DocFileTest::Open(const QString& path)
{
    auto doc = std::make_unique<CIhmProjetDoc>(std::make_unique<FileGraph>(), std::make_unique<FakeUndo>());
    const bool opened = doc->OnOpenDocument(path);
    return {std::move(doc), opened};
}
