// The slow-compilation question: turn the accelerated compilation on?
#pragma once

#include "dialogs/BaseDialog.h"

// Reports the answer through the dialog's result, which is a control id: OK yields kYes, not a
// generic OK code.
class CIhmDlgCompilationLente : public CIhmDlgHelp {
    Q_OBJECT
public:
    static constexpr int kTemplate = 454;
    static constexpr int kYes = 8755;
    static constexpr int kNo = 8756;
    static constexpr int kQuestion = 8757;
    static constexpr int kCancelled = 8351;

    explicit CIhmDlgCompilationLente(QWidget* parent = nullptr);
    bool OnCommand(int id) override;

protected:
    bool OnInitDialog() override;
    void OnOK() override { EndDialog(kYes); }
    // Differs from both kYes and kNo, so a caller can tell cancelling from an answer.
    void OnCancel() override { EndDialog(kCancelled); }
};
