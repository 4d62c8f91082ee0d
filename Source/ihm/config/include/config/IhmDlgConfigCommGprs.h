// The GSM/GPRS page: SIM PIN code, SMS server number, access point, its
// login and password, kept in the communication area of the configuration
// table. The SMS server edit keeps only digits and a leading '+'.
#pragma once

#include "config/CommSettingsRecords.h"
#include "config/IhmDlgConfigCommPageBase.h"

class QLineEdit;

class CIhmDlgConfigCommGprs : public CIhmDlgConfigCommPageBase {
    Q_OBJECT
public:
    static constexpr int kTemplate = 540;
    static constexpr int kPinDigits = 4;
    enum : int { kPin = 8640, kSmsServer, kApn, kLogin, kPassword };

    explicit CIhmDlgConfigCommGprs(QWidget* parent = nullptr);

    void LoadSettings(CommPageContext& source) override;
    void StoreSettings(CommPageContext& target) override;
    int ValidatePage() override;
    void RevertPage() override;

    const GprsSettings& Record() const { return m_record; }

    QString m_pin;
    QString m_smsServer;
    QString m_apn;
    QString m_login;
    QString m_password;

protected:
    void CreateControls() override;
    void DoDataExchange(k52::ui::DataExchange& exchange) override;

private:
    void RecordToControls();
    void ControlsToRecord();

    GprsSettings m_record;
    bool m_filtering = false;
};

// A telephone number as typed: digits only, and a '+' in first place.
QString FilterPhoneNumber(const QString& text);
// Re-filters the edit's text after a change, the caret kept in place;
// `guard` keeps the rewrite from filtering again.
void FilterEditText(QLineEdit& edit, const std::function<QString(const QString&)>& filter, bool& guard);
// "GPRS : Le code PIN doit comporter 4 chiffres."
QString PinRefusalText();
