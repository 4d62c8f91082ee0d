// The dialogs the project document runs, over the program's own dialogs.
#pragma once

#include "doc/DocHosts.h"

class CIhmDocDialogs : public IDocDialogs {
public:
    // The list dialog over the main window: the caption and heading lines
    // first, then the lines; with a question, Yes (OK) or No (Cancel).
    int ShowList(const QStringList& lines, std::uint32_t questionText) override;
    // The macro password dialog over the main window: the typed number, or
    // none when the user cancelled.
    std::optional<std::uint32_t> AskMacroPassword() override;
};
