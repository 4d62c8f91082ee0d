// The plain wait window of short loader orders: an icon and a text, shown
// without blocking while the order runs.
#pragma once

#include <cstdint>
#include <functional>

#include "dialogs/BaseDialog.h"

class CIhmDlgAttente : public CBaseDialog {
    Q_OBJECT
public:
    static constexpr int kTemplate = 272;
    static constexpr int kText = 1067;

    // The text of the number (none for 0); the window exists at once.
    explicit CIhmDlgAttente(std::uint32_t textNumber, QWidget* owner = nullptr);
    void SetText(const QString& text);
    QString GetText() const { return m_strText; }
    // With the wait cursor, centred on its owner, painted now.
    void ShowCentered();
    // The arrow cursor back; the window goes with the object.
    void Close();
    // Shows the Cancel button; it, Escape and the close box call `cancel`
    // (none: the button hides again and nothing ends the wait).
    void SetCancel(std::function<void()> cancel);

protected:
    bool OnInitDialog() override;
    void OnCancel() override;
    // Only the close box (the window system's close) gives the wait up: a
    // close by the program, as every window's at the end of the session,
    // hides the window and leaves the work under way to end.
    void closeEvent(QCloseEvent* event) override;

private:
    QString m_strText;
    std::function<void()> m_cancel;
    bool m_cursorSet = false;
};
