// Fixtures of the project-file tests: a graph whose stream record is a small
// object of ours, body sections that write a recognisable block, a save host
// and a derived-file host that record what they were asked, and a writer of
// hand-built files of older format versions.
#pragma once

#include "DocTestSupport.h"

#include "base/BaseBuffer.h"
#include "base/BaseDocument.h"
#include "doc/DocFileSections.h"

#include <QByteArray>
#include <QTemporaryDir>

#include <functional>

// The graph's record (kind 0x20000007): a marker and the numbers of its
// macro definitions. Reading it may raise the factory's replacement flags,
// as reading filtered-input blocks does.
class FileGraphRecord : public CBaseObjet {
public:
    FileGraphRecord();
    bool Serialize(CBaseBuffer& stream) override;

    std::uint32_t marker = 0;
    std::vector<std::uint16_t> macroNumbers;
    std::vector<std::uint16_t> filteredTypes;  // made through the factory on read
    bool throwOnStore = false;
};

class FileGraph : public FakeGraph, public IDocGraphFile, public IBaseDocument {
public:
    IDocGraphFile* GetFile() override { return withFile ? this : nullptr; }
    // IDocGraphFile
    void Store(CBaseBuffer& stream) override;
    IBaseDocument* GetLoadDocument() override { return this; }
    std::vector<std::uint16_t> GetMacroDefNumbers() override { return record.macroNumbers; }
    void SetMacroDefNumber(std::size_t index, std::uint16_t number) override { record.macroNumbers[index] = number; }
    void BuildMacroInnerLinks() override { ++innerLinkBuilds; }
    // IBaseDocument
    CBaseObjet* GetGraphe() override { return &record; }
    CBaseObjet* GetWindowObjectPart(std::uint32_t) override { return nullptr; }
    CBaseObjet* CreateMacroView() override { return nullptr; }
    void InitialUpdateMacroView(CBaseObjet*) override {}
    CBaseObjet* FindMacroDef(std::uint16_t) override { return nullptr; }
    std::uint16_t AllocateMacroKey(const std::vector<std::uint16_t>&) override { return kBaseNoMacroKey; }
    CBaseObjet* FindBlockByNumber(std::uint16_t) override { return nullptr; }

    FileGraphRecord record;
    bool withFile = true;
    int innerLinkBuilds = 0;
};

// A section that writes a tag and a text, and checks the tag when read.
class TaggedSection : public IDocFileSection {
public:
    explicit TaggedSection(std::uint32_t tag) : tag(tag) {}
    void Serialize(CBaseBuffer& stream) override;

    std::uint32_t tag;
    QString text;
    int reads = 0;
    int writes = 0;
    bool throwOnStore = false;
};
inline constexpr std::uint32_t kTagCarteFille = 0xCF000001;
inline constexpr std::uint32_t kTagPrintInfo = 0x9E000002;
inline constexpr std::uint32_t kTagPictures = 0xB1000003;

class FakeSaveHost : public IDocSaveHost {
public:
    std::optional<QString> AskSavePath(CIhmProjetDoc&, const QString& proposed) override
    {
        asked << proposed;
        return path;
    }
    void WriteRecentFiles() override { ++recentWrites; }
    std::optional<QString> path;
    QStringList asked;
    int recentWrites = 0;
};

class FakeDerivedHost : public IDocDerivedHost {
public:
    int CheckedCompile(CIhmProjetDoc&, std::uint32_t command) override;
    // A table without plug-ins, or a refused binary.
    bool BuildMetierTable(CIhmProjetDoc&, DocMetierTable&) override { return binariesOk; }
    int LoadMetier(std::uint32_t destination, const std::uint8_t* table, const CDevVexa&) override;
    int WriteProgramme(std::uint32_t destination, const std::uint8_t* image, CIhmProjetDoc&, bool withCommunication,
                       const std::uint8_t*) override;
    int WriteHeureEte(std::uint32_t destination, const std::uint8_t* record) override;
    int ModifierLangue(std::uint32_t destination, std::uint8_t language) override;
    // Writes a marker file naming the destination.
    int SaveToFile(std::uint32_t destination, const QString& path, const CDevVexa&, std::uint8_t) override;
    std::uint8_t GetPanelLanguage() override { return 3; }
    QString GetProgramFolder() override { return QStringLiteral("/opt/k52/bin/"); }

    int compileResult = 0;
    bool binariesOk = true;
    QStringList calls;
    QByteArray imageHead;  // the first 128 bytes given to WriteProgramme
    QByteArray summerRecord;
    std::uint8_t metierCount = 0xEE;
    bool silentDuringCompile = false;
};

// The header bytes of a project file with the given tag, program type and
// format version (the family byte says 4 whatever the tag).
QByteArray ProjectHeader(const QString& tag, std::uint16_t type, std::uint8_t version);

// What a hand-built file of an older layout holds.
struct LegacyBody {
    std::uint8_t family = 4;
    std::uint8_t version = 71;
    std::uint32_t compileOption = 1;
    // Plug-in records: key, values, flag.
    struct Metier {
        std::uint32_t key;
        std::vector<std::uint32_t> values;
        bool flag;
    };
    std::vector<Metier> metiers;
    std::uint32_t nextMetierKey = 0;
    // Previous-generation recipients in each of the three directories.
    int recipientsPerDirectory = 0;
    // Size of the compiled-image block (versions 30 and below).
    std::uint32_t imageBlock = 0;
    std::uint8_t imageFill = 0;
    std::uint16_t summerTimeSize = 6;
    std::uint32_t graphMarker = 0x600D;
};
// A mark in one label section, and whether a table holds it.
void MarkLabels(CFctLabelTable& labels);
bool HasLabelMark(const CFctLabelTable& labels);

// A whole file of that layout, written as this workshop's older versions did.
QByteArray BuildLegacyFile(const LegacyBody& body);

class DocFileTest : public DocTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new document with the file sections and a graph that has a file part.
    std::unique_ptr<CIhmProjetDoc> NewFileDocument();
    FileGraph& Graph(CIhmProjetDoc& doc) { return *static_cast<FileGraph*>(doc.GetDocGraph()); }
    TaggedSection& Section(CIhmProjetDoc& doc, DocSection section)
    {
        return *static_cast<TaggedSection*>(doc.GetFileSection(section));
    }
    QString PathOf(const QString& name) const { return dir.filePath(name); }
    static QByteArray ReadAll(const QString& path);
    static void WriteAll(const QString& path, const QByteArray& bytes);
    // Opens a file into a new document; the document and the result.
    std::pair<std::unique_ptr<CIhmProjetDoc>, bool> Open(const QString& path);

    QTemporaryDir dir;
    FakeSaveHost saveHost;
    FakeDerivedHost derivedHost;
};
