/*
 * Connects the interfaces of the firmware update to the program's own services: the loader bridge,
 * the communication session, the discovery client and the trace unit. The session is looked up
 * again for each call, and a missing session or trace unit leads to a neutral value or to no
 * action, so callers need no check of their own. Discovery replies are copied into plain entries,
 * and addresses change byte order on their way to the client.
 */
#include "firmware/FirmwareWorkshop.h"

#include <algorithm>

#include "connexion/IPv4.h"
#include "connexion/SessionComm.h"
#include "dev/DevBinaire.h"
#include "discovery/DiscoveryClient.h"
#include "dll/DllK52DC46.h"
#include "instru/InstruAcqUnit.h"
#include "instru/InstruKeywords.h"
#include "instru/elements/LoaderDataElements.h"

namespace {
constexpr std::uint32_t kOwnController = 5;
}  // namespace

CDllLoaderWorkers& CWorkshopFirmwareBridge::Workers()
{
    return m_bridge.Workers();
}

int CWorkshopFirmwareBridge::TesterLangue(std::uint8_t language, std::int32_t* result)
{
    return m_bridge.TesterLangue(kOwnController, language, result);
}

int CWorkshopFirmwareBridge::ModifierLangue(std::uint8_t language, std::int32_t* result)
{
    return m_bridge.ModifierLangue(kOwnController, language, result);
}

// Looked up by the last key at each call, so no pointer is kept while sessions change. Null when
// there is no session manager, which every caller here has to test.
CSessionComm* CWorkshopFirmwareSession::Session()
{
    CGestSessionComm* sessions = GetGestSessionComm();
    return sessions ? sessions->GetSession(sessions->LastKey()) : nullptr;
}

// False also when there is no session, which sends UpdateFirmware down the direct path.
bool CWorkshopFirmwareSession::IsEthernet()
{
    CSessionComm* session = Session();
    return session && session->GetLinkKind() == kCommLinkTcp;
}

QString CWorkshopFirmwareSession::PeerName()
{
    CSessionComm* session = Session();
    return session ? session->Params().GetPeerName() : QString();
}

std::uint32_t CWorkshopFirmwareSession::GetIP()
{
    CSessionComm* session = Session();
    return session ? session->Params().GetIP() : 0;
}

void CWorkshopFirmwareSession::SetIP(std::uint32_t address)
{
    // Only the address changes: the name the controller must present stays
    // the configured one.
    if (CSessionComm* session = Session())
        session->SetEthernet(address, session->Params().GetLabel());
}

// Without a session it returns 0, the value on which UpdateFirmwareExtension gives up before
// reading its package.
int CWorkshopFirmwareSession::Open()
{
    CSessionComm* session = Session();
    return session ? session->Open(false, nullptr) : 0;
}

void CWorkshopFirmwareSession::Close()
{
    if (CSessionComm* session = Session())
        session->Close();
}

// Closing the session is all the marking there is here, so an extension update that follows has to
// open it again, as UpdateFirmwareExtension does.
void CWorkshopFirmwareSession::MarkForIdentification()
{
    Close();
}

std::vector<FirmwareLanEntry> CWorkshopFirmwareLan::Entries()
{
    std::vector<FirmwareLanEntry> entries;
    disc::DiscoveryTable table;
    // A failed request gives an empty list, which the caller cannot tell from a table without
    // lines.
    if (!m_client.RequestTable(table))
        return entries;
    for (const disc::Entry& line : table.ligne()) {
        FirmwareLanEntry entry;
        entry.host = line.host();
        // The label is then cut at its first zero: A, B, 0, 0 becomes AB. With the padding left
        // in, it would not compare equal to a plain "AB".
        entry.label = line.label();
        // The label field is padded with zeros.
        entry.label.erase(std::find(entry.label.begin(), entry.label.end(), '\0'), entry.label.end());
        entry.productId = line.productid();
        entry.code8 = line.code8();
        entry.manual = line.ajoutmanuel();
        entries.push_back(std::move(entry));
    }
    return entries;
}

void CWorkshopFirmwareLan::DeleteByProdId(std::uint32_t code8, std::uint32_t productId)
{
    m_client.DeleteByProdId(code8, productId);
}

bool CWorkshopFirmwareLan::IsLabelKnown(const std::string& label)
{
    return m_client.IsLabelKnown(label);
}

bool CWorkshopFirmwareLan::SendSearchLabel(const std::string& label, std::uint32_t productId, std::uint32_t code8,
                                           std::uint32_t port)
{
    return m_client.SendSearchLabel(label, 0, productId, code8, port);
}

// The client's requests by address take the first octet most significant.
bool CWorkshopFirmwareLan::AddController(std::uint32_t host, std::uint32_t port)
{
    // The label and the ids are left empty, so the address alone designates the controller. A host
    // of 0x04030201 is handed over as 0x01020304.
    return m_client.AddController(std::string(), 0, 0, 0, port, ReverseIPv4Bytes(host));
}

// Needs the same reversal as AddController, so that one host value means the same controller in
// both requests.
bool CWorkshopFirmwareLan::SendSearchToIp(std::uint32_t host, std::uint32_t port)
{
    return m_client.SendSearchToIp(ReverseIPv4Bytes(host), port);
}

// Parameters go to the input side of the record and results to the output side. Without a unit
// nothing is written and the update runs on untraced.
void CFirmwareTraceUnit::Parameter(const char* name, const QString& text)
{
    if (m_unit)
        m_unit->WriteText(kTraceDataIn, m_code, text, name);
}

void CFirmwareTraceUnit::Result(const char* name, const QString& text)
{
    if (m_unit)
        m_unit->WriteText(kTraceDataOut, m_code, text, name);
}

void CFirmwareTraceUnit::ResultByte(const char* name, std::uint8_t value)
{
    if (m_unit)
        m_unit->WriteByte(kTraceDataOut, m_code, value, name);
}

// Rebuilds the bytes from the decoded fields. The kind is split low byte first, so 0x0102 is
// written as 02 01, and the last byte is 0.
void CFirmwareTraceUnit::Header(const char* name, const DevSectionHeader& header)
{
    if (!m_unit)
        return;
    // The version header as the package holds it, the size word first.
    const std::uint8_t bytes[kHeaderBinaireBytes] = {static_cast<std::uint8_t>(header.kind & 0xFF),
                                                     static_cast<std::uint8_t>(header.kind >> 8),
                                                     header.hardwareCode,
                                                     header.mode,
                                                     header.major,
                                                     header.minor,
                                                     header.revision,
                                                     0};
    WriteHeaderBinaire(*m_unit, kTraceDataOut, m_code, bytes, name);
}

void CFirmwareTraceUnit::Data(const char* name, const std::vector<std::uint8_t>& bytes)
{
    if (m_unit)
        WriteInfoBinaire(*m_unit, kTraceDataOut, m_code, bytes.data(), static_cast<std::uint32_t>(bytes.size()), name);
}

// Errors are written as messages, apart from the input and output data, and share one fixed name.
void CFirmwareTraceUnit::Error(const QString& text)
{
    if (m_unit)
        m_unit->WriteText(kTraceMessage, m_code, text, "ERREUR");
}

void CFirmwareTraceUnit::Report(int result)
{
    if (m_unit)
        m_unit->WriteReport(result);
}
