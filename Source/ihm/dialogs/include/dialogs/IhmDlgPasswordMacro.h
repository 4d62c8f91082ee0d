// The password that protects the macros of a program: four digits, asked
// when a protected program is opened.
#pragma once

#include <cstdint>

#include "dialogs/BaseDialog.h"

class CIhmDlgPasswordMacro : public CIhmDlgHelp {
    Q_OBJECT
public:
    static constexpr int kTemplate = 2251;
    static constexpr int kEdit = 1066;
    static constexpr int kDigits = 4;

    explicit CIhmDlgPasswordMacro(QWidget* parent = nullptr);

    // The typed password once the dialog ended with OK; shown again (not 0)
    // when the same dialog runs once more.
    std::int32_t GetPassword() const { return m_password; }
    void SetPassword(std::int32_t password) { m_password = password; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(k52::ui::DataExchange& exchange) override;

private:
    std::int32_t m_password = 0;
};
