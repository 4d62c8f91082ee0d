// The e-mail (SMTP) page: the server through which the daughter board sends
// its e-mails, its port (Ethernet controllers), the login and the sender of
// the messages among the directory's administrators. It edits the SMTP
// block of the document's daughter-board image; what it validated is
// written, sender included, only when the command stores it after OK.
#pragma once

#include <array>

#include "base/BaseDestinataire.h"
#include "config/IhmDlgConfigCommPageBase.h"

class CProgCarteFille;
struct SmtpSettings;

class CIhmDlgConfigCommSMTP : public CIhmDlgConfigCommPageBase {
    Q_OBJECT
public:
    static constexpr int kTemplate = 563;
    static constexpr int kDefaultPort = 587;
    static constexpr int kSmtpTimeout = 30;
    static constexpr int kListWidth = 371;
    enum : int { kHeading = 8720, kServer, kPortLabel, kPort, kSenderLabel, kSenders, kAuth, kLoginLabel, kLogin, kPassword };

    explicit CIhmDlgConfigCommSMTP(QWidget* parent = nullptr);
    ~CIhmDlgConfigCommSMTP() override;

    void LoadSettings(CommPageContext& source) override;
    void StoreSettings(CommPageContext& target) override;
    int ValidatePage() override;
    void RevertPage() override {}

    // The candidate senders: administrators with a valid e-mail address.
    const CBaseAnnuaireDestinataire& Candidates() const { return m_candidates; }
    // The row of the sender, -1 none.
    int SenderRow() const { return m_senderRow; }

    QString m_server;
    QString m_login;
    QString m_password;
    int m_port = kDefaultPort;
    int m_auth = 1;

    bool OnCommand(int id) override;

protected:
    void CreateControls() override;
    void OnInitPage() override;
    void DoDataExchange(k52::ui::DataExchange& exchange) override;

private:
    // The block as the page would write it, on top of `base`.
    SmtpSettings BuildBlock(const SmtpSettings& base) const;
    // For the comparison only: what the image never had (bytes 0xFF, an
    // authentication byte above 2, no port) and the page left as it showed
    // it counts as unchanged, so that closing the sheet with OK does not
    // turn a block never set into an empty one.
    SmtpSettings KeepUnsetFields(SmtpSettings block, const SmtpSettings& image) const;
    void OnRowChanged(int row);
    void TickOnly(int row);
    int FirstTickedRow() const;
    void ApplyAuthRule();

    CIhmProjetDoc* m_document = nullptr;
    bool m_ethernet = false;
    bool m_editable = true;
    CBaseAnnuaireDestinataire m_candidates;
    int m_senderRow = -1;
    // The sender's recipient index as loaded, then as validated.
    std::uint8_t m_loadedSender = 255;
    std::uint8_t m_sender = 255;
    // The page's values as loaded: fields the image never had stay so
    // unless they changed.
    std::array<QString, 3> m_loadedTexts;
    int m_loadedPort = kDefaultPort;
    int m_loadedAuth = 1;
    bool m_ticking = false;
};

// A fixed image field holding more than `limit` bytes 0xFF was never set: it
// shows as an empty text.
QString ImageFieldText(const std::uint8_t* field, std::size_t size, std::size_t unsetLimit);
void SetImageFieldText(std::uint8_t* field, std::size_t size, const QString& text);
// "Tapez un nombre compris entre 0 et 65535".
QString PortRangeText();
