// The object model's questions to the user interface, answered by the shell:
// texts by number and the message routine.
#pragma once

#include "base/BaseUserInteraction.h"

#include <functional>

class CShellUserInteraction : public IBaseUserInteraction {
public:
    // The self-closing notice goes to the application's message routine.
    using NoticeRunner = std::function<void(uint32_t number, int milliseconds)>;
    void SetNoticeRunner(NoticeRunner runner) { m_notice = std::move(runner); }

    QString LoadResString(uint32_t number) override;
    int MessageBoxText(const QString& text, uint32_t boxType) override;
    // Until the list dialog of deleted functions exists, one box lists them.
    void ShowDeletedFunctions(const QStringList& texts, bool withBlockNumber) override;
    // The notice when a runner is set; without one (the frame alone, with no
    // application), the text still shows, in an information box.
    void ShowSplashMessage(uint32_t number, int milliseconds) override;

private:
    NoticeRunner m_notice;
};
