// The shell's side of the one message routine. The platform's AppMessageBox
// decides on batch output and silent mode; what it shows comes here: the
// box gets its icon, the application title, its owner and its help context,
// and is shown on the user-interface thread whatever thread asked.
#pragma once

#include <cstdint>
#include <functional>

#include <QString>

#include "platform/MessageBox.h"

namespace mb {
// Help contexts of boxes start here.
inline constexpr std::uint32_t kHelpPromptBase = 196608;
inline unsigned ButtonField(unsigned type) { return type & k52::platform::kMbButtonMask; }
}  // namespace mb

// Shows one box and returns the button chosen; the real one is a Qt dialog,
// tests record.
class IMessagePresenter {
public:
    struct Box {
        QString text;
        QString title;
        unsigned type = 0;              // with the icon the routine decided
        std::uint32_t helpContext = 0;  // 0: none
        bool hasOwner = false;          // false without main window or under the splash
    };
    virtual ~IMessagePresenter() = default;
    virtual int Show(const Box& box) = 0;
};

// What the host asks of the application around it.
struct MessageRoutineContext {
    std::function<bool()> hasMainWindow;       // the application has a main window
    std::function<bool()> mainWindowIsSplash;  // that window is the splash window
    std::function<QString()> title;            // the application title
};

class CShellMessageHost : public k52::platform::MessageHost {
public:
    CShellMessageHost(IMessagePresenter& presenter, MessageRoutineContext context);

    bool HasMainWindow() const override;
    int ShowMessageBox(const QString& text, unsigned type) override;
    // The box itself: icon, title, owner and help context.
    int DoMessageBox(const QString& text, unsigned type, std::uint32_t helpNumber);

private:
    IMessagePresenter& m_presenter;
    MessageRoutineContext m_context;
};

// Runs `work` on the thread of the application object and waits for it;
// runs it at once on that thread or without application object.
int RunOnUiThread(const std::function<int()>& work);
