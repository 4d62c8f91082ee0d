// The window a printout shows while it prints: the page under way and a
// Cancel that stops the printout before the next page. The workshop's wait
// window serves, modal to the program so that nothing changes the
// document under the printout.
#pragma once

#include <memory>

#include "platform/ui/PrintDriver.h"

class CIhmDlgAttente;
class QWidget;

class CPrintStatusWindow : public k52::ui::IPrintStatus {
public:
    explicit CPrintStatusWindow(QWidget* owner);
    ~CPrintStatusWindow() override;
    CPrintStatusWindow(const CPrintStatusWindow&) = delete;
    CPrintStatusWindow& operator=(const CPrintStatusWindow&) = delete;

    void ShowPage(int page, int lastPage) override;
    bool IsCancelled() const override { return m_cancelled; }
    void Close() override;

private:
    QWidget* m_owner;
    std::unique_ptr<CIhmDlgAttente> m_dialog;
    bool m_cancelled = false;
};
