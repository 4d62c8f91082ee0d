// The FTP page: the server that receives the data-log files (host, login,
// password, port, transfer mode and, for GPRS controllers, encryption). It
// edits the FTP block of the document's daughter-board image when the
// command stores it after OK.
#pragma once

#include "config/IhmDlgConfigCommPageBase.h"

struct FtpSettings;

class CIhmDlgConfigCommFTP : public CIhmDlgConfigCommPageBase {
    Q_OBJECT
public:
    static constexpr int kTemplate = 2247;
    static constexpr int kDefaultPort = 21;
    static constexpr int kMaxPort = 65535;
    enum : int {
        kHost = 8760,
        kLogin,
        kPassword,
        kPort,
        kActive,
        kPassive,
        kSecurityLabel,
        kNoSecurity,
        kSsl,
        kTimeoutLabel,
        kTimeout,
    };

    explicit CIhmDlgConfigCommFTP(QWidget* parent = nullptr);

    void LoadSettings(CommPageContext& source) override;
    void StoreSettings(CommPageContext& target) override;
    int ValidatePage() override;
    void RevertPage() override;

    QString m_host;
    QString m_login;
    QString m_password;
    QString m_timeout = QStringLiteral("30");
    int m_mode = 0;  // 0 active, 1 passive
    int m_port = kDefaultPort;
    int m_security = 0;  // 0 none, 1 SSL
    bool m_showSecurity = false;

protected:
    void CreateControls() override;
    void OnInitPage() override;
    void DoDataExchange(k52::ui::DataExchange& exchange) override;

private:
    struct Values {
        QString host, login, password, timeout;
        int mode = 0, port = kDefaultPort, security = 0;
        bool operator==(const Values&) const = default;
    };
    Values Current() const;
    void Show(const Values& values);
    void ClampPort();

    // What was loaded, and what OK validated.
    Values m_loaded;
    Values m_validated;
    bool m_clamping = false;
};

// The port of the image's 5-byte text: its leading digits, else 21.
int ParseFtpPort(const std::uint8_t* field, std::size_t size);
