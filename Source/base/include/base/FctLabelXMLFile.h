// The label file: the XML mirror of a document's label table, rewritten
// section by section and never read back by the workshop. One element per
// section under the root "Labels".
#pragma once

#include "base/FctLabelRecords.h"

#include <QString>

#include <vector>

class CFctLabelXMLFile {
public:
    // Number of entries of the section being written.
    int GetEntryCount() const { return m_entryCount; }
    void SetEntryCount(int count) { m_entryCount = count; }

    // Replaces the section's element by a new one at the end of the root,
    // filled from the texts, and saves the file (creating its folder). False
    // when the file cannot be used (it does not parse or has another root:
    // it is then left as it was) or cannot be saved.
    bool WriteSection(const QString& path, const QString& section, const std::vector<LabelText>& texts);
    bool WriteEventSection(const QString& path, const std::vector<EventLabelText>& texts);
    // Removes the section's element, when there is one, and saves the file.
    bool RemoveSection(const QString& path, const QString& section);
    // True when the file does not exist, or loads with a "Labels" root
    // without children.
    static bool IsFileEmpty(const QString& path);

private:
    int m_entryCount = 24;
};

// Whether a label may hold this UTF-16 unit: XML 1.0 cannot hold C0 controls
// other than tab, line feed and carriage return, U+FFFE, U+FFFF or a
// surrogate (a pair is checked as a pair by the caller).
bool IsLabelCharacter(char16_t ch);

// "1/" followed by a 1 and one zero per decimal: "1/1", "1/10", "1/100".
QString FormatLabelDecimals(int decimals);
