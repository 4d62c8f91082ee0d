#include "app/MessageRoutine.h"

#include <QFile>

#include "app/MessageBoxTypes.h"

CMessageRoutine::CMessageRoutine(IMessagePresenter& presenter, MessageRoutineContext context)
    : m_presenter(presenter), m_context(std::move(context))
{
}

int CMessageRoutine::AppMessageBox(const QString& text, std::uint32_t type)
{
    // Yes/No, Retry/Cancel and Cancel/Try/Continue are the only boxes whose
    // button field has the bit of value 4: batch output still shows them.
    if (m_batchOutput && (mb::ButtonField(type) & 4u) == 0) {
        AppendToErrorFile(text);
        return mb::kIdCancel;
    }
    const bool hasMainWindow = m_context.hasMainWindow && m_context.hasMainWindow();
    const bool silent = m_context.isSilent && m_context.isSilent();
    if (mb::ButtonField(type) == mb::kOk && hasMainWindow && silent)
        return mb::kIdOk;
    return DoMessageBox(text, type, 0);
}

int CMessageRoutine::DoMessageBox(const QString& text, std::uint32_t type, std::uint32_t helpNumber)
{
    IMessagePresenter::Box box;
    box.text = text;
    box.type = type;
    const std::uint32_t buttons = mb::ButtonField(type);
    if ((type & mb::kIconMask) == 0
        && (buttons == mb::kOk || buttons == mb::kOkCancel || buttons == mb::kYesNoCancel
            || buttons == mb::kYesNo))
        box.type |= mb::kIconExclamation;
    box.title = m_context.title ? m_context.title() : QString();
    box.helpContext = helpNumber ? mb::kHelpPromptBase + helpNumber : 0;
    const bool hasMainWindow = m_context.hasMainWindow && m_context.hasMainWindow();
    const bool underSplash = m_context.mainWindowIsSplash && m_context.mainWindowIsSplash();
    box.hasOwner = hasMainWindow && !underSplash;
    return m_presenter.Show(box);
}

void CMessageRoutine::AppendToErrorFile(const QString& text)
{
    std::lock_guard guard(m_errorFileLock);
    QFile file(m_errorFilePath);
    const bool created = !file.exists();
    // Append only, never truncate; a file that cannot be written loses the
    // message and the answer stays Cancel.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return;
    if (created)
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    file.write(text.toUtf8());
    file.write("\n");
}
