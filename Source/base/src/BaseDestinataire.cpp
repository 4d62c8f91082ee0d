/*
 * Keeps recipient records and the directory list that owns and searches them. Records are filled
 * through setters that store what they are given, apart from spaces in the phone; CheckFields is
 * the separate step that tidies and validates fields. The directory stores a count followed by its
 * records and reads them back in the same order, stopping once the stream reports its end. Lookups
 * walk the inherited element list and pass over elements that are not recipients.
 */
#include "base/BaseDestinataire.h"

#include "base/BaseBuffer.h"
#include "base/BaseUserInteraction.h"
#include "CarteFilleRecords.h"

#include <memory>

namespace {

constexpr std::uint16_t kRecordVersion = 1;
// Version, index, three empty 8-bit texts and the status.
constexpr std::uint64_t kMinRecordBytes = 7;

constexpr std::uint32_t kTextUser = 41925;
constexpr std::uint32_t kTextOperator = 41924;
constexpr std::uint32_t kTextAdministrator = 41923;
constexpr std::uint32_t kTextNameMissing = 41917;
constexpr std::uint32_t kTextEmailFormat = 41920;
constexpr std::uint32_t kTextEmailRequired = 41985;

// Surrounding whitespace of any sort goes, but inside the text only the plain space is removed: "
// a b " becomes "ab", while an inner tab stays.
QString WithoutSpaces(const QString& text)
{
    QString result = text.trimmed();
    result.remove(u' ');
    return result;
}

}  // namespace

CBaseDestinataire::CBaseDestinataire()
{
    Reset();
}

void CBaseDestinataire::Reset()
{
    SetName(QString());
    SetPhone(QString());
    SetEmail(QString());
    m_index = 0;
    m_status = kNoStatus;
}

int CBaseDestinataire::SetName(const QString& name)
{
    m_name = name;
    return 1;
}

int CBaseDestinataire::SetPhone(const QString& phone)
{
    m_phone = phone;
    // Stored numbers hold no spaces, so IsEqual can compare them exactly: "01 23" and "0123" count
    // as the same phone.
    m_phone.remove(u' ');
    return 1;
}

int CBaseDestinataire::SetEmail(const QString& email)
{
    m_email = email;
    return 1;
}

QString CBaseDestinataire::GetStatusText() const
{
    switch (m_status) {
    case kUser:
        return LoadResString(kTextUser);
    case kOperator:
        return LoadResString(kTextOperator);
    case kAdministrator:
        return LoadResString(kTextAdministrator);
    default:
        return QStringLiteral("???");
    }
}

// Copies the five record fields only; whatever the base object holds, such as its id, stays as it
// was.
void CBaseDestinataire::CopyFrom(const CBaseDestinataire& other)
{
    m_index = other.m_index;
    SetName(other.m_name);
    SetPhone(other.m_phone);
    SetEmail(other.m_email);
    m_status = other.m_status;
}

// Names match regardless of case, while phone and e-mail must match character for character.
bool CBaseDestinataire::IsEqual(const CBaseDestinataire& other) const
{
    return m_index == other.m_index && m_name.compare(other.m_name, Qt::CaseInsensitive) == 0 &&
           m_phone == other.m_phone && m_email == other.m_email && m_status == other.m_status;
}

int CBaseDestinataire::Check(bool emailRequired) const
{
    // CheckFields rewrites the phone and e-mail it is given, so it works on copies and the record
    // stays unchanged.
    QString phone = m_phone;
    QString email = m_email;
    return CheckFields(m_name, phone, email, emailRequired, false);
}

// Stops at the first failure, name before e-mail. On return, phone and e-mail have lost their
// spaces, except when the name is empty, where they come back untouched. An e-mail that is present
// must be well formed even if emailRequired is false; an absent one fails only when required, with
// the same kEmailInvalid result but another message.
int CBaseDestinataire::CheckFields(const QString& name, QString& phone, QString& email, bool emailRequired,
                                   bool showMessages)
{
    if (name.isEmpty()) {
        if (showMessages)
            MessageBoxId(kTextNameMissing, kBaseMbOk | kBaseMbIconWarning);
        return kNameMissing;
    }
    phone = WithoutSpaces(phone);
    email = WithoutSpaces(email);
    if (!email.isEmpty()) {
        if (!IsEmailInvalid(email))
            return kFieldsValid;
        if (showMessages)
            MessageBoxId(kTextEmailFormat, kBaseMbOk | kBaseMbIconWarning);
        return kEmailInvalid;
    }
    if (!emailRequired)
        return kFieldsValid;
    if (showMessages)
        MessageBoxId(kTextEmailRequired, kBaseMbOk | kBaseMbIconWarning);
    return kEmailInvalid;
}

const QString& CBaseDestinataire::EmailCharacters()
{
    // Built once on the first call and kept for the program's lifetime, so the returned reference
    // stays valid.
    static const QString characters = QStringLiteral(
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_@.!\"#%&'()*+,/:;<>=?\u00A3$\u00A7{}[]");
    return characters;
}

// Accepts only listed characters, exactly one @ that is not the first character, and a last dot
// that follows at least one character after the @ and does not end the text.
bool CBaseDestinataire::IsEmailInvalid(const QString& email)
{
    const QString& allowed = EmailCharacters();
    // Negative until an @ is met, which lets the loop spot a second one and the later test reject
    // a text without any.
    qsizetype at = -1;
    for (qsizetype i = 0; i < email.size(); ++i) {
        const QChar c = email[i];
        if (!allowed.contains(c))
            return true;
        if (c == u'@') {
            if (at >= 0)
                return true;
            at = i;
        }
    }
    if (at <= 0)
        return true;
    const qsizetype lastDot = email.lastIndexOf(u'.');
    return lastDot < at + 2 || lastDot == email.size() - 1;
}

// Both branches must keep the same field order and widths, since nothing in the record names its
// fields. Loaded texts go through the setters, so a phone read with spaces is stored without them.
bool CBaseDestinataire::Serialize(CBaseBuffer& stream)
{
    if (stream.IsStoring()) {
        stream.WriteWord(kRecordVersion);
        stream.WriteByte(m_index);
        stream.WriteString(m_name);
        stream.WriteString(m_phone);
        stream.WriteString(m_email);
        stream.WriteByte(m_status);
        return true;
    }
    std::uint16_t version = 0;
    stream.ReadWord(version);
    stream.ReadByte(m_index);
    QString text;
    stream.ReadString(text);
    SetName(text);
    // Emptied between reads so that a read which delivers nothing cannot carry the previous field
    // into the next one.
    text.clear();
    stream.ReadString(text);
    SetPhone(text);
    text.clear();
    stream.ReadString(text);
    SetEmail(text);
    stream.ReadByte(m_status);
    return true;
}

CBaseAnnuaire::CBaseAnnuaire() : CBaseGestObjet(true)
{
    SetKind(kKind);
    // Add then returns the existing position when the same object is offered again. The test is on
    // the pointer: two records with equal contents can both be in the list.
    SetAllowDuplicates(false);
}

CBaseAnnuaireDestinataire::CBaseAnnuaireDestinataire() = default;

// Walks from the head, so the cost grows with the position. The result is null for a position out
// of range or an element that is not a recipient.
CBaseDestinataire* CBaseAnnuaireDestinataire::GetAt(int position) const
{
    if (position < 0 || position >= GetCount())
        return nullptr;
    auto it = Elements().begin();
    std::advance(it, position);
    return dynamic_cast<CBaseDestinataire*>(*it);
}

void CBaseAnnuaireDestinataire::CopyTo(CBaseAnnuaireDestinataire& other) const
{
    // Copying onto itself would delete the source elements before they could be read.
    if (&other == this)
        return;
    other.DeleteAll();
    // The copies below are new objects with no other holder, so the target must own them to free
    // them.
    other.SetOwnsChildren(true);
    for (CBaseObjet* object : Elements()) {
        if (const auto* recipient = dynamic_cast<const CBaseDestinataire*>(object)) {
            auto* copy = new CBaseDestinataire;
            copy->CopyFrom(*recipient);
            other.Add(copy);
        }
    }
}

// Compares position by position: the same recipients in another order are not equal.
bool CBaseAnnuaireDestinataire::IsEqual(const CBaseAnnuaireDestinataire& other) const
{
    if (GetCount() != other.GetCount())
        return false;
    for (int i = 0; i < GetCount(); ++i) {
        const CBaseDestinataire* mine = GetAt(i);
        const CBaseDestinataire* theirs = other.GetAt(i);
        if (!mine || !theirs || !mine->IsEqual(*theirs))
            return false;
    }
    return true;
}

CBaseDestinataire* CBaseAnnuaireDestinataire::FindByIndex(int index) const
{
    // Indexes are stored in one byte, so the wanted value is cut to its low 8 bits: 256 looks for
    // 0 and -1 looks for 255.
    const auto wanted = static_cast<std::uint8_t>(index & 0xFF);
    for (CBaseObjet* object : Elements()) {
        auto* recipient = dynamic_cast<CBaseDestinataire*>(object);
        if (recipient && recipient->GetIndex() == wanted)
            return recipient;
    }
    return nullptr;
}

// Ignores case and returns the first match in list order.
CBaseDestinataire* CBaseAnnuaireDestinataire::FindByName(const QString& name) const
{
    for (CBaseObjet* object : Elements()) {
        auto* recipient = dynamic_cast<CBaseDestinataire*>(object);
        if (recipient && recipient->GetName().compare(name, Qt::CaseInsensitive) == 0)
            return recipient;
    }
    return nullptr;
}

int CBaseAnnuaireDestinataire::CountByStatus(std::uint8_t status) const
{
    int count = 0;
    for (CBaseObjet* object : Elements()) {
        const auto* recipient = dynamic_cast<const CBaseDestinataire*>(object);
        if (recipient && recipient->GetStatus() == status)
            ++count;
    }
    return count;
}

// Returns the lowest unused index, so gaps are filled first: with 0, 1 and 3 taken the answer is
// 2. When none is left the answer is -1, which callers must test before storing it in a byte.
int CBaseAnnuaireDestinataire::NextFreeIndex() const
{
    // The image holds 40 recipients: an index past them would wrap or
    // reach nobody.
    for (int index = 0; index < kCarteFilleRecipients; ++index) {
        if (!FindByIndex(index))
            return index;
    }
    return -1;
}

bool CBaseAnnuaireDestinataire::Serialize(CBaseBuffer& stream)
{
    if (stream.IsStoring()) {
        CBaseObjet::Serialize(stream);
        stream.WriteWord(static_cast<std::uint16_t>(GetCount()));
        for (CBaseObjet* object : Elements()) {
            if (auto* recipient = dynamic_cast<CBaseDestinataire*>(object))
                recipient->Serialize(stream);
        }
        return true;
    }
    // Loading replaces the contents: the old recipients are deleted before the new ones are read.
    DeleteAll();
    // The header at the front is stepped over, not taken into this list.
    stream.SkipQword();
    std::uint16_t count = 0;
    // The count is checked before any record is built: 3 records need at least 21 more bytes.
    stream.ReadWord(count);
    // A count beyond what the data can hold is a damaged file.
    stream.RequireBytes(kMinRecordBytes * count);
    for (std::uint16_t i = 0; i < count; ++i) {
        // Held here until the record is complete, so an early return or an exception frees it.
        // Records added before that remain in the list.
        auto recipient = std::make_unique<CBaseDestinataire>();
        recipient->Serialize(stream);
        // A file stream does not throw at its end: a record cut short is
        // dropped, and the flag tells the caller the data ended early.
        if (stream.HasReadPastEnd())
            return false;
        Add(recipient.release());
    }
    return true;
}
