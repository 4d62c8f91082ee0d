// A recipient of controller messages (a name, a phone number, an e-mail
// address and a profile) and the directory that holds recipients. Messages
// and the daughter-board configuration refer to a recipient by its index.
#pragma once

#include "base/BaseGestObjet.h"

#include <QString>

#include <cstdint>

class CBaseDestinataire : public CBaseObjet {
public:
    // Profiles; any other value is "not set".
    static constexpr std::uint8_t kUser = 0;
    static constexpr std::uint8_t kOperator = 1;
    static constexpr std::uint8_t kAdministrator = 2;
    static constexpr std::uint8_t kNoStatus = 255;
    // What CheckFields answers.
    static constexpr int kFieldsValid = 0;
    static constexpr int kNameMissing = 1;
    static constexpr int kEmailInvalid = 3;

    CBaseDestinataire();
    // Empty texts, index 0, status not set.
    void Reset();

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
    // The profile's name in the interface language; "???" when not set.
    QString GetStatusText() const;

    static int GetNameMaxLength() { return 20; }
    static int GetPhoneMaxLength() { return 15; }
    static int GetEmailMaxLength() { return 64; }

    // Index, texts and status of another recipient.
    void CopyFrom(const CBaseDestinataire& other);
    // Same index, names equal ignoring case, the rest exactly equal.
    bool IsEqual(const CBaseDestinataire& other) const;
    // CheckFields on copies of the own texts, without messages.
    int Check(bool emailRequired) const;

    // 0 when the fields can be stored; 1 without a name, 3 for an invalid
    // or missing required address. The phone and the address given are
    // trimmed and lose their spaces; messages only when asked for.
    static int CheckFields(const QString& name, QString& phone, QString& email, bool emailRequired,
                           bool showMessages);
    // Whether the text is not an address the controller can mail to.
    static bool IsEmailInvalid(const QString& email);
    // The characters an address may hold.
    static const QString& EmailCharacters();

    // The recipient's record in the directory file (no object header).
    bool Serialize(CBaseBuffer& stream) override;

private:
    std::uint8_t m_index = 0;
    QString m_name;
    QString m_phone;
    QString m_email;
    std::uint8_t m_status = kNoStatus;
};

// An owning list of directory entries that refuses duplicates.
class CBaseAnnuaire : public CBaseGestObjet {
public:
    static constexpr std::uint32_t kKind = 0x20000013;
    CBaseAnnuaire();
};

// A directory of recipients, in list order. The application keeps one for
// the whole run (its phone book); dialogs and comparisons make their own.
class CBaseAnnuaireDestinataire : public CBaseAnnuaire {
public:
    CBaseAnnuaireDestinataire();

    // Empties the other directory and fills it with copies of the own
    // recipients, in order.
    void CopyTo(CBaseAnnuaireDestinataire& other) const;
    // Same count and, position by position, equal recipients.
    bool IsEqual(const CBaseAnnuaireDestinataire& other) const;
    // The first recipient whose index is the low byte of the value, or null.
    CBaseDestinataire* FindByIndex(int index) const;
    // The first recipient of that name ignoring case, or null.
    CBaseDestinataire* FindByName(const QString& name) const;
    int CountByStatus(std::uint8_t status) const;
    // The recipient at a list position, or null.
    CBaseDestinataire* GetAt(int position) const;
    // The smallest index no recipient has; -1 when every index the
    // daughter-board image can hold is taken.
    int NextFreeIndex() const;

    // The directory part of the phone book: object header, u16 count, the
    // records. Reading skips the header and replaces every recipient.
    bool Serialize(CBaseBuffer& stream) override;
};
