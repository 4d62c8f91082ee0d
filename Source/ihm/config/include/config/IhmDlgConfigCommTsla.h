// The remote-access service page: PIN code, access point, the service's
// server from the controller's URL list, COM port, login and password. The
// sheet holds it but never shows it.
#pragma once

#include <map>

#include "config/CommSettingsRecords.h"
#include "config/IhmDlgConfigCommPageBase.h"

class CIhmDlgConfigCommTsla : public CIhmDlgConfigCommPageBase {
    Q_OBJECT
public:
    static constexpr int kTemplate = 2073;
    enum : int { kPin = 8660, kApn, kUrl, kComPort, kLogin, kPassword };

    explicit CIhmDlgConfigCommTsla(QWidget* parent = nullptr);

    // No caller gives the page a source or a target: its record is its own.
    void LoadSettings(CommPageContext&) override {}
    void StoreSettings(CommPageContext&) override {}
    void SetRecord(const TslaSettings& record);
    const TslaSettings& Record() const { return m_record; }
    int ValidatePage() override;
    void RevertPage() override;
    void SetDevice(const CDevVexa* controller) override;

    QString m_pin;
    QString m_apn;
    int m_urlIndex = 0;
    QString m_comPort;
    QString m_login;
    QString m_password;

protected:
    void CreateControls() override;
    void OnInitPage() override;
    void DoDataExchange(k52::ui::DataExchange& exchange) override;

private:
    void RecordToControls();
    void ControlsToRecord();

    TslaSettings m_record;
    std::map<std::int32_t, QString> m_urls;
};
