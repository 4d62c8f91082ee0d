// A recipient of controller messages (a name, a phone number, an e-mail
// address and a profile) and the directory that holds recipients. Messages
// and the daughter-board configuration refer to a recipient by its index.
#pragma once

#include "base/BaseGestObjet.h"

#include <QString>

#include <cstdint>

class CBaseDestinataire : public CBaseObjet {
public:
    CBaseDestinataire();

    std::uint8_t GetIndex() const { return m_index; }
    void SetIndex(std::uint8_t index) { m_index = index; }
    const QString& GetName() const { return m_name; }
    const QString& GetPhone() const { return m_phone; }
    const QString& GetEmail() const { return m_email; }
    int SetName(const QString& name);
    // Every space is removed from the number.
    int SetPhone(const QString& phone);
    int SetEmail(const QString& email);
    std::uint8_t GetStatus() const { return m_status; }
    void SetStatus(std::uint8_t status) { m_status = status; }
    // Index, texts and status of another recipient.
    void CopyFrom(const CBaseDestinataire& other);

private:
    std::uint8_t m_index = 0;
    QString m_name;
    QString m_phone;
    QString m_email;
    std::uint8_t m_status = 255;
};

// An owning list of recipients.
class CBaseAnnuaireDestinataire : public CBaseGestObjet {
public:
    static constexpr std::uint32_t kKind = 0x20000013;
    CBaseAnnuaireDestinataire();
    // The first recipient whose index is the low byte of the value, or null.
    CBaseDestinataire* FindByIndex(int index);
};
