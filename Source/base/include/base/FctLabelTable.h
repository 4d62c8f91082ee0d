// The network label table of a project document: label, default value, unit
// and decimals of every variable exchanged over the network and Modbus links,
// of the data-logging channels and of the events, in one fixed 53282-byte
// table. Changes made through its operations are mirrored into the owning
// document's label file.
#pragma once

#include "base/FctLabelRecords.h"
#include "base/FctLabelXMLFile.h"

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

class CBaseBuffer;

// The document a label table belongs to: it names the table's label file.
class ILabelTableOwner {
public:
    // The document's file path; empty for a document never saved.
    virtual QString GetLabelOwnerPath() const = 0;

protected:
    ~ILabelTableOwner() = default;
};

// "vexa_" + the project's file name without extension + "_label.xml" in the
// user folder ("Default" for a project without a file name). Only the base
// name of the path is used. Empty without a user folder.
QString GetLabelFileNameForPath(const QString& projectPath);

// Offset of a section in the 53282-byte table; -1 when the table has none.
std::ptrdiff_t GetLabelSectionOffset(int type, unsigned port);

class CFctLabelTable {
public:
    static constexpr std::size_t kSize = 53282;
    static constexpr std::size_t kWordOffset = 34336;

    CFctLabelTable();

    // The document whose label file the table writes; none (the default)
    // writes no file.
    void SetOwner(const ILabelTableOwner* owner) { m_owner = owner; }
    QString GetLabelFileName() const;

    // Copies a section's records into the buffer (GetLabelSectionSize
    // records); with defaults and a wholly blank section, default records.
    int GetSection(int type, unsigned port, LABEL_RECORD* buffer, bool defaults) const;
    // The 24 EVENT entries (72 records); with defaults and all blank, each
    // entry named "Label" with empty data.
    int GetEventSection(int type, unsigned port, LABEL_RECORD* buffer, bool defaults) const;
    void SetSection(int type, unsigned port, const LABEL_RECORD* buffer, bool write);
    void SetEventSection(int type, unsigned port, const LABEL_RECORD* buffer, bool write);
    void ResetSection(int type, unsigned port);
    void ResetEventSection(int type, unsigned port);
    void ResetAll();

    // Everything but the port 0 Modbus set.
    void CopyFrom(const CFctLabelTable& other);
    // 0 when the tables are equal apart from the word at kWordOffset, else -1.
    int Compare(const CFctLabelTable& other) const;

    void Serialize(CBaseBuffer& stream);
    void SerializeSection(CBaseBuffer& stream, int type, unsigned port);
    // Writes a section into the label file at path (the owner's file when
    // the path is empty); a blank section is removed and an emptied file
    // deleted.
    void WriteSectionXml(int type, unsigned port, const QString& path);
    // Writes every section into the label file of a project path, as a
    // store into that file does (for a project written through memory).
    void WriteLabelFile(const QString& projectPath);

    std::int16_t GetWord() const;
    void SetWord(std::int16_t value);
    const std::uint8_t* GetData() const { return m_data.data(); }
    std::uint8_t* GetData() { return m_data.data(); }

private:
    // The sections in the order of the stream.
    static void ForEachSection(const std::function<void(int type, unsigned port)>& visit);
    // The section's first record, or null when the table has no such section.
    LABEL_RECORD* Section(int type, unsigned port);
    const LABEL_RECORD* Section(int type, unsigned port) const;
    static int RecordCount(int type);

    std::array<std::uint8_t, kSize> m_data{};
    CFctLabelXMLFile m_xmlFile;
    const ILabelTableOwner* m_owner = nullptr;
};
