// The object model's questions to the user interface, answered by the shell:
// texts by number and the message routine.
#pragma once

#include "base/BaseUserInteraction.h"

class CShellUserInteraction : public IBaseUserInteraction {
public:
    QString LoadResString(uint32_t number) override;
    int MessageBoxText(const QString& text, uint32_t boxType) override;
    // Until the list dialog of deleted functions exists, one box lists them.
    void ShowDeletedFunctions(const QStringList& texts, bool withBlockNumber) override;
};
