/*
 * Answers requests for texts and messages with the shell's string table and message boxes. Each
 * call stands alone; the only state used is the optional m_notice callback.
 */
#include "app/ShellUserInteraction.h"

#include "app/BaseRessources.h"
#include "platform/MessageBox.h"

QString CShellUserInteraction::LoadResString(uint32_t number)
{
    return LoadShellString(number);
}

int CShellUserInteraction::MessageBoxText(const QString& text, uint32_t boxType)
{
    return k52::platform::AppMessageBox(text, boxType);
}

void CShellUserInteraction::ShowDeletedFunctions(const QStringList& texts, bool withBlockNumber)
{
    constexpr uint32_t kCaption = 36268;  // "Blocs fonctions supprimés"
    constexpr uint32_t kHeader = 37065;   // "Ces fonctions ainsi que toutes leurs liaisons vont être détruites."
    QStringList lines{LoadShellString(kCaption), LoadShellString(kHeader)};
    for (const QString& entry : texts) {
        // Each entry is a block number, a line feed and a description.
        const QString number = entry.section(u'\n', 0, 0);
        // "12\nTimer" becomes "12 : Timer" with the block number and "Timer" without it. An entry
        // with no line feed has an empty description.
        const QString description = entry.section(u'\n', 1, 1);
        lines.append(withBlockNumber ? number + QStringLiteral(" : ") + description : description);
    }
    k52::platform::AppMessageBox(lines.join(u'\n'), k52::platform::kMbOk | k52::platform::kMbIconStop);
}

void CShellUserInteraction::ShowSplashMessage(uint32_t number, int milliseconds)
{
    // The callback gets the duration. The message box in its place has no use for it and stays
    // until it is answered.
    if (m_notice)
        m_notice(number, milliseconds);
    else
        k52::platform::AppMessageBox(LoadShellString(number), k52::platform::kMbOk | k52::platform::kMbIconInformation);
}
