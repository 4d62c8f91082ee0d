// What the project file needs of the subsystems whose data it carries: the
// daughter-board image, the print information and the diagram's pictures
// (each its own section, serialised by its class), the program graph with
// the views' object parts, and the hosts of the save flow and of the files
// written beside the project. Each subsystem fills in its interface; a
// document that lacks a section refuses to open or save a file.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CBaseBuffer;
class CDevVexa;
class CIhmProjetDoc;
class DocMetierTable;
class IBaseDocument;

// The sections that other subsystems serialise themselves.
enum class DocSection { kCarteFille = 0, kPrintInfo = 1, kPictures = 2 };
inline constexpr std::size_t kDocSectionCount = 3;

// One section of the body: the same call writes or reads it.
class IDocFileSection {
public:
    virtual ~IDocFileSection() = default;
    virtual void Serialize(CBaseBuffer& stream) = 0;
};

// A section over a data part that serialises itself.
template <class Data>
class DocDataSection : public IDocFileSection {
public:
    void Serialize(CBaseBuffer& stream) override { m_data.Serialize(stream); }
    Data& GetData() { return m_data; }

private:
    Data m_data;
};

// Makes a document's section; registered by the subsystem that owns it.
// Without one the document makes the section's data part of its own.
using DocSectionFactory = std::function<std::unique_ptr<IDocFileSection>(CIhmProjetDoc& document)>;
void SetDocSectionFactory(DocSection section, DocSectionFactory factory);
const DocSectionFactory& GetDocSectionFactory(DocSection section);

// The program graph as the project file sees it.
class IDocGraphFile {
public:
    virtual ~IDocGraphFile() = default;
    // Storing: the graph writes its records (after the views' object parts).
    virtual void Store(CBaseBuffer& stream) = 0;
    // The document the object loader fills: it hands out the graph and the
    // window parts, and is the document the block records see on the stream.
    virtual IBaseDocument* GetLoadDocument() = 0;
    // The numbers of the graph's macro definitions, in list order.
    virtual std::vector<std::uint16_t> GetMacroDefNumbers() = 0;
    virtual void SetMacroDefNumber(std::size_t index, std::uint16_t number) = 0;
    // Every macro block rebuilds its inner links.
    virtual void BuildMacroInnerLinks() = 0;
    // Loading, once the object loader has read the records and before their
    // post-load: whether every record that the graph's own record announces
    // was read. Records carry no length, so a stream that ends at a record's
    // end reads without an error; this tells it from a whole program.
    virtual bool HoldsWholeProgram(const CBaseBuffer& /*stream*/) { return true; }
};

// The save flow's platform parts.
class IDocSaveHost {
public:
    virtual ~IDocSaveHost() = default;
    // The save-as dialog: the path chosen, or none when cancelled.
    virtual std::optional<QString> AskSavePath(CIhmProjetDoc& document, const QString& proposed) = 0;
    // The application writes its recent-file settings.
    virtual void WriteRecentFiles() = 0;
};

// What the files written beside the project need: the compile, the plug-in
// table and the loader's file orders (CDocDerivedHost over the document's
// own compile and the loader orders of the process).
class IDocDerivedHost {
public:
    virtual ~IDocDerivedHost() = default;
    // The compile with the communication checks; 0 on success.
    virtual int CheckedCompile(CIhmProjetDoc& document, std::uint32_t command) = 0;
    // Fills the binary of every plug-in library for the controller's firmware
    // family into the table, with the same function as the write; false when
    // a binary cannot be read, is too long, has a bad checksum or finds the
    // table full.
    virtual bool BuildMetierTable(CIhmProjetDoc& document, DocMetierTable& table) = 0;
    // Orders with a file destination; 1 on success.
    virtual int LoadMetier(std::uint32_t destination, const std::uint8_t* table, const CDevVexa& controller) = 0;
    virtual int WriteProgramme(std::uint32_t destination, const std::uint8_t* image, CIhmProjetDoc& document,
                               bool withCommunication, const std::uint8_t* metierTable) = 0;
    virtual int WriteHeureEte(std::uint32_t destination, const std::uint8_t* record) = 0;
    virtual int ModifierLangue(std::uint32_t destination, std::uint8_t language) = 0;
    virtual int SaveToFile(std::uint32_t destination, const QString& path, const CDevVexa& controller,
                           std::uint8_t language) = 0;
    // The application's panel language byte and program folder.
    virtual std::uint8_t GetPanelLanguage() = 0;
    virtual QString GetProgramFolder() = 0;
};

// The process's hosts of the project file (not owned; null: not there).
struct DocFileServices {
    IDocSaveHost* save = nullptr;
    IDocDerivedHost* derived = nullptr;
};
void SetDocFileServices(const DocFileServices& services);
const DocFileServices& GetDocFileServices();
