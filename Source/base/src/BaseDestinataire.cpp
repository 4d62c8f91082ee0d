#include "base/BaseDestinataire.h"

CBaseDestinataire::CBaseDestinataire() = default;

int CBaseDestinataire::SetName(const QString& name)
{
    m_name = name;
    return 1;
}

int CBaseDestinataire::SetPhone(const QString& phone)
{
    m_phone = phone;
    m_phone.remove(u' ');
    return 1;
}

int CBaseDestinataire::SetEmail(const QString& email)
{
    m_email = email;
    return 1;
}

void CBaseDestinataire::CopyFrom(const CBaseDestinataire& other)
{
    m_index = other.m_index;
    SetName(other.m_name);
    SetPhone(other.m_phone);
    SetEmail(other.m_email);
    m_status = other.m_status;
}

CBaseAnnuaireDestinataire::CBaseAnnuaireDestinataire() : CBaseGestObjet(true)
{
    SetKind(kKind);
}

CBaseDestinataire* CBaseAnnuaireDestinataire::FindByIndex(int index)
{
    const auto wanted = static_cast<std::uint8_t>(index & 0xFF);
    CBasePos position = GetHeadPosition();
    while (position) {
        auto* recipient = dynamic_cast<CBaseDestinataire*>(GetNext(position));
        if (recipient && recipient->GetIndex() == wanted)
            return recipient;
    }
    return nullptr;
}
