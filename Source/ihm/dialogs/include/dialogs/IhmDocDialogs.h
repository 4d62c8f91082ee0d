// The dialogs the project document runs, over the program's own dialogs.
#pragma once

#include "doc/DocHosts.h"
#include "doc/DocTargetHosts.h"

class CIhmDocDialogs : public IDocDialogs, public IDocSessionDialogs {
public:
    // The list dialog over the main window: the caption and heading lines
    // first, then the lines; with a question, Yes (OK) or No (Cancel).
    int ShowList(const QStringList& lines, std::uint32_t questionText) override;
    // The macro password dialog over the main window, showing the previous
    // wrong entry when there is one: the typed number, or none when the
    // user cancelled.
    std::optional<std::uint32_t> AskMacroPassword(std::optional<std::uint32_t> previousEntry) override;

    // The controller operations' dialogs: compile results, write options and
    // the libraries of another version.
    bool ShowCompileResults(int result, std::uint16_t factor, const std::uint8_t* record, bool& hide,
                            bool withType29, int resetInitCount) override;
    bool AskWriteOptions(DocWriteOptions& options) override;
    bool ConfirmVersionDifferences(const std::vector<DocSlotEntry>& entries) override;
};
