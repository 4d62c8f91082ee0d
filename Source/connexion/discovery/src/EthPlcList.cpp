/*
 * Keeps a local copy of the discovery table published by the discovery client and answers
 * index-based questions about it. Fetching replaces the copy with the newest publication; the
 * getters then read that copy through free functions which also work on a table passed by the
 * caller. Searches and deletions go straight to the client and leave the copy as it is until a
 * later fetch. One shared instance is created on demand, and a shutdown flag blocks its creation
 * until it is reopened.
 */
#include "discovery/EthPlcList.h"

#include <set>

#include "connexion/IPv4.h"
#include "discovery/DiscoveryClient.h"
#include "discovery/DiscoveryDatagram.h"
#include "platform/CodePage1252Qt.h"

namespace {

// Turns an index outside 0 to ligne_size() - 1 into null, so the getters built on it need no range
// check of their own.
const disc::Entry* At(const disc::DiscoveryTable& table, int index)
{
    return index >= 0 && index < table.ligne_size() ? &table.ligne(index) : nullptr;
}

QString LabelText(const disc::Entry& entry)
{
    const std::string& label = entry.label();
    std::size_t length = 0;
    // The label ends at the first NUL, at kNotifyLabelBytes or at its own end, whichever comes
    // first: the bytes 'A', 'B', NUL, 'C' give "AB".
    while (length < kNotifyLabelBytes && length < label.size() && label[length] != '\0')
        ++length;
    return k52::platform::DecodeCp1252(QByteArrayView(label.data(), static_cast<qsizetype>(length))).trimmed();
}

std::unique_ptr<CEthPlcList>& Instance()
{
    static std::unique_ptr<CEthPlcList> list;
    return list;
}

// Set by ShutdownEthPlcList so that a late GetEthPlcList gets null instead of building a new list,
// which would start the client again.
bool& ShutDown()
{
    static bool done = false;
    return done;
}

}  // namespace

// Returns 0 for an index out of range, so callers treat host 0 as no entry.
std::uint32_t GetEntryHost(const disc::DiscoveryTable& table, int index)
{
    const disc::Entry* entry = At(table, index);
    return entry ? entry->host() : 0;
}

int GetEntryLabel(QString& text, const disc::DiscoveryTable& table, int index)
{
    const disc::Entry* entry = At(table, index);
    if (!entry)
        return 0;
    text = LabelText(*entry);
    return 1;
}

// Pads with zeros to at least 7 and 6 digits: code8 1234 and productId 56 give "0001234000056".
// Longer numbers are not cut.
QString ControllerIdentification(std::uint32_t code8, std::uint32_t productId)
{
    return QString::asprintf("%07d%06d", static_cast<int>(code8), static_cast<int>(productId));
}

QString EntrySerialText(const disc::Entry& entry)
{
    return ControllerIdentification(entry.code8(), entry.productid());
}

// An empty identification matches on the host alone. Host 0 matches nothing, since it also stands
// for a missing entry.
bool IsListedController(std::uint32_t entryHost, const QString& entryIdentification, std::uint32_t host,
                        const QString& identification)
{
    return host != 0 && entryHost == host && (identification.isEmpty() || entryIdentification == identification);
}

int GetEntrySerialText(QString& text, const disc::DiscoveryTable& table, int index)
{
    const disc::Entry* entry = At(table, index);
    if (!entry)
        return 0;
    text = EntrySerialText(*entry);
    return 1;
}

int GetEntryIsClockRef(const disc::DiscoveryTable& table, int index)
{
    const disc::Entry* entry = At(table, index);
    return entry && entry->isclockref() ? 1 : 0;
}

int GetEntryIsManual(const disc::DiscoveryTable& table, int index)
{
    const disc::Entry* entry = At(table, index);
    return entry && entry->ajoutmanuel() ? 1 : 0;
}

int IsEntryStale(const disc::DiscoveryTable& table, int index, std::int64_t now)
{
    const disc::Entry* entry = At(table, index);
    if (!entry || entry->ajoutmanuel())
        return 0;
    // An age of exactly kStaleSeconds is not stale yet. Subtracting as doubles makes a timestamp
    // ahead of now a negative age, which is not stale either.
    return static_cast<double>(now) - static_cast<double>(entry->timestamp()) > CEthPlcList::kStaleSeconds ? 1 : 0;
}

// Sets drop repeats, so a set smaller than the table reveals a duplicate: labels A, A, B give 2
// against 3 entries. Labels are compared as raw bytes, untrimmed, and two empty ones count as
// duplicates.
int FindDuplicateEntries(const disc::DiscoveryTable& table, int& duplicateLabels, int& duplicateHosts)
{
    std::set<std::string> labels;
    std::set<std::uint32_t> hosts;
    for (const disc::Entry& entry : table.ligne()) {
        labels.insert(entry.label());
        hosts.insert(entry.host());
    }
    const auto count = static_cast<std::size_t>(table.ligne_size());
    duplicateLabels = count != labels.size() ? 1 : 0;
    duplicateHosts = count != hosts.size() ? 1 : 0;
    return duplicateLabels || duplicateHosts ? 1 : 0;
}

CEthPlcList::CEthPlcList(CDiscoveryClient& client) : m_client(client)
{
    m_client.Start();
}

CEthPlcList::~CEthPlcList() = default;

// The destructor does not stop the client, so this must run before the list is destroyed if the
// service is to end with it.
void CEthPlcList::Shutdown()
{
    Clear();
    m_client.Kill();
    m_client.StopService();
    m_copy.reset();
}

int CEthPlcList::Fetch()
{
    if (!m_copy)
        m_copy = std::make_unique<disc::DiscoveryTable>();
    return FetchCount();
}

// Returns the number of entries just received, or -1 when nothing was published; the previous copy
// then stays readable. The first call goes through Fetch, which creates the copy and comes back
// here once.
int CEthPlcList::FetchCount()
{
    if (!m_copy)
        return Fetch();
    disc::DiscoveryTable received;
    if (!m_client.ReceivePublished(received))
        return -1;
    // The service publishes every quiet second, read or not: while no list
    // was open, publications piled up, and the oldest of them would show a
    // network of minutes ago. The newest is what the network holds now.
    for (disc::DiscoveryTable newer; m_client.ReceivePublished(newer);)
        received.Swap(&newer);
    m_copy->Swap(&received);
    return m_copy->ligne_size();
}

// Empties the copy but keeps it allocated, so the methods that test m_copy still treat the list as
// open.
void CEthPlcList::Clear()
{
    if (m_copy)
        m_copy->Clear();
}

bool CEthPlcList::SendSearch()
{
    return m_client.SendSearch();
}

bool CEthPlcList::PostSearch()
{
    return m_client.PostSearch();
}

// The index refers to the current copy, so it must come from the same fetch. The result tells
// whether the client took the request; the row itself stays in the copy.
int CEthPlcList::DeleteEntry(int index)
{
    if (!m_copy)
        return 0;
    const std::uint32_t host = GetEntryHost(*m_copy, index);
    return host != 0 && m_client.DeleteController(host) ? 1 : 0;
}

int CEthPlcList::DeleteController(std::uint32_t code8, std::uint32_t productId)
{
    return m_client.DeleteByProdId(code8, productId) ? 1 : 0;
}

void CEthPlcList::DeleteByProdId(std::uint32_t code8, std::uint32_t productId)
{
    if (m_copy)
        m_client.DeleteByProdId(code8, productId);
}

std::uint32_t CEthPlcList::GetHost(int index) const
{
    return m_copy ? GetEntryHost(*m_copy, index) : 0;
}

// Without a copy the text is left untouched; with one, an index out of range formats address 0.
void CEthPlcList::GetIPText(QString& text, int index) const
{
    if (m_copy)
        FormatIPv4(text, GetEntryHost(*m_copy, index), 1);
}

int CEthPlcList::GetLabel(QString& text, int index) const
{
    return m_copy ? GetEntryLabel(text, *m_copy, index) : 0;
}

int CEthPlcList::GetSerialText(QString& text, int index) const
{
    return m_copy ? GetEntrySerialText(text, *m_copy, index) : 0;
}

int CEthPlcList::IsClockRef(int index) const
{
    return m_copy ? GetEntryIsClockRef(*m_copy, index) : 0;
}

int CEthPlcList::IsManual(int index) const
{
    return m_copy ? GetEntryIsManual(*m_copy, index) : 0;
}

int CEthPlcList::IsStale(int index, std::int64_t now) const
{
    return m_copy ? IsEntryStale(*m_copy, index, now) : 0;
}

// Without a copy the result is 0 and neither output is written.
int CEthPlcList::FindDuplicates(int& duplicateLabels, int& duplicateHosts) const
{
    return m_copy ? FindDuplicateEntries(*m_copy, duplicateLabels, duplicateHosts) : 0;
}

// Fetches first, so indexes obtained earlier may no longer match. When nothing new arrived, the
// previous copy is searched. The comparison uses the decoded, trimmed label, so a text with outer
// spaces finds nothing.
int CEthPlcList::FindLabel(const QString& text)
{
    FetchCount();
    if (!m_copy)
        return -1;
    for (int index = 0; index < m_copy->ligne_size(); ++index) {
        QString label;
        GetEntryLabel(label, *m_copy, index);
        if (label == text)
            return index;
    }
    return -1;
}

int CEthPlcList::FindHost(std::uint32_t host)
{
    FetchCount();
    if (!m_copy)
        return -1;
    for (int index = 0; index < m_copy->ligne_size(); ++index)
        if (m_copy->ligne(index).host() == host)
            return index;
    return -1;
}

// Null after ShutdownEthPlcList until ReopenEthPlcList is called, so callers must test the result.
CEthPlcList* GetEthPlcList()
{
    std::unique_ptr<CEthPlcList>& list = Instance();
    if (!list && !ShutDown())
        list = std::make_unique<CEthPlcList>(GetDiscoveryClient());
    return list.get();
}

void ShutdownEthPlcList()
{
    std::unique_ptr<CEthPlcList>& list = Instance();
    if (list) {
        list->Shutdown();
        list.reset();
    }
    // Set even when no list existed, so that a first request after shutdown creates none.
    ShutDown() = true;
}

void ReopenEthPlcList()
{
    ShutDown() = false;
}
