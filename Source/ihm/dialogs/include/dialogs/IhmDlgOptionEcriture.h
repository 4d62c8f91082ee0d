// The options of a write to the controller: password protection of the
// program, save first, what the controller does after the load, clock
// synchronisation, label and data logs.
#pragma once

#include <cstdint>

#include <QString>

#include "dialogs/BaseDialog.h"

struct DocWriteOptions;

class CIhmDlgOptionEcriture : public CIhmDlgHelp {
    Q_OBJECT
public:
    static constexpr int kTemplate = 293;
    static constexpr int kPassword = 1110;
    static constexpr int kConfirm = 1111;
    static constexpr int kProtect = 36085;
    static constexpr int kSaveBefore = 36086;
    static constexpr int kRunAfter = 8445;
    static constexpr int kDebugAfter = 8446;
    static constexpr int kSyncClock = 8447;
    static constexpr int kResetDatalogs = 8448;
    static constexpr int kPasswordCaption = 8442;
    static constexpr int kConfirmCaption = 8443;
    static constexpr int kHint = 8449;
    static constexpr int kLoadLabel = 8450;
    static constexpr int kProtectionGroup = 36090;
    static constexpr int kFrontPanelCaption = 1231;
    static constexpr int kFrontPanelNote = 1232;
    static constexpr int kFrontPanelState = 8717;
    static constexpr int kIcon = 8716;
    static constexpr int kPasswordLength = 6;

    explicit CIhmDlgOptionEcriture(QWidget* parent = nullptr);
    // The password never outlives the dialog.
    ~CIhmDlgOptionEcriture() override;

    // The caller's options in, the user's answers out.
    void SetOptions(const DocWriteOptions& options);
    void GetOptions(DocWriteOptions& options) const;

    bool OnCommand(int id) override;

    std::int32_t m_bProtect = 0;
    std::int32_t m_bSaveBefore = 1;
    std::int32_t m_bDebugAfter = 0;
    std::int32_t m_bRunAfter = 0;
    std::int32_t m_bSyncClock = 1;
    QString m_strPassword;
    QString m_strConfirm;
    std::int32_t m_bFrontPanelRestricted = 0;
    std::int32_t m_nDatalogShow = 0;
    std::int32_t m_bResetDatalogs = 0;
    std::int32_t m_bLoadLabel = 0;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(k52::ui::DataExchange& exchange) override;
    void OnOK() override;

private:
    void OnProtectClicked();
    void RefuseField(int id, std::uint32_t message);
};
