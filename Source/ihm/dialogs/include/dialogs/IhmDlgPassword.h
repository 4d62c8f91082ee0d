// The password of a controller's program: up to six characters, asked before
// the workshop reads, compares, writes or monitors a protected controller.
// The dialog only collects the text; the controller decides whether it is
// right, and the caller tells the dialog why it asks again and which attempt
// this is.
#pragma once

#include <cstdint>

#include <QString>

#include "connexion/ControllerPassword.h"
#include "dialogs/BaseDialog.h"

class CIhmDlgPassword : public CIhmDlgHelp {
    Q_OBJECT
public:
    static constexpr int kTemplate = 2032;
    static constexpr int kReason = 1065;
    static constexpr int kEdit = 1066;
    static constexpr int kHint = 1067;
    static constexpr int kPrompt = 8448;
    static constexpr int kMaxCharacters = 6;
    // The status of a first request; 34 to 37 tell a refused password.
    static constexpr std::int32_t kFirstRequest = kPasswordFirstRequest;

    explicit CIhmDlgPassword(QWidget* parent = nullptr);
    ~CIhmDlgPassword() override;

    void SetStatus(std::int32_t status) { m_status = status; }
    // 1 to 4: the second to the fifth and last attempt; others add nothing.
    void SetAttempt(std::int32_t attempt) { m_attempt = attempt; }
    // The text typed, once the dialog ended with OK.
    const QString& GetPassword() const { return m_password; }
    // Forgets the typed text (the caller has copied it).
    void ClearPassword();

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    // Nothing typed survives a cancel.
    void OnCancel() override;
    void DoDataExchange(k52::ui::DataExchange& exchange) override;

private:
    QString m_password;
    std::int32_t m_status = kFirstRequest;
    std::int32_t m_attempt = 0;
};
