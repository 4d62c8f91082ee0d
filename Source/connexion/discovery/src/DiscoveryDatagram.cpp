/*
 * Converts between a table entry and the bytes of a discovery datagram. Outgoing, the entry's
 * fields fill a message that is appended to the magic; incoming, the caller checks the magic
 * first, then passes the bytes after it for decoding. Which sub-message is present tells the
 * receiver the kind, so no separate kind field is written.
 */
#include "discovery/DiscoveryDatagram.h"

#include <cstdio>
#include <cstring>

namespace {

// What an entry's label contributes, limited as the table keeps it.
std::string Capped(const std::string& label, std::size_t limit)
{
    return label.size() > limit ? label.substr(0, limit) : label;
}

template <typename NotifyLike>
void FillNotify(NotifyLike& message, const disc::Entry& entry)
{
    message.set_label(entry.label());
    message.set_type(static_cast<disc::ProductType>(entry.type()));
    message.set_securitylevel(static_cast<disc::SecurityLevel>(entry.securitylevel()));
}

}  // namespace

// Any kind other than kNotify and kSearch is built as a search response. Calling a mutable_
// accessor is what makes the sub-message present.
std::string BuildDiscoveryDatagram(const disc::Entry& entry, int kind)
{
    disc::DiscoveryMessage message;
    message.set_host(entry.host());
    message.set_productid(entry.productid());
    message.set_code8(entry.code8());
    switch (kind) {
    case kNotify:
        FillNotify(*message.mutable_notify(), entry);
        break;
    case kSearch:
        message.mutable_search()->set_type(static_cast<disc::ProductType>(entry.type()));
        message.mutable_search()->set_label(entry.label());
        break;
    default:
        FillNotify(*message.mutable_searchresp(), entry);
        break;
    }
    std::string datagram(reinterpret_cast<const char*>(kDiscoveryMagic), kDiscoveryMagicBytes);
    // Appends, because the string already holds the magic; serializing into it would replace those
    // bytes.
    message.AppendToString(&datagram);
    return datagram;
}

bool HasDiscoveryMagic(const std::uint8_t* data, std::size_t length)
{
    return data && length >= kDiscoveryMagicBytes && std::memcmp(data, kDiscoveryMagic, kDiscoveryMagicBytes) == 0;
}

bool HandleDiscoveryDatagram(const std::uint8_t* data, std::size_t length, int& kind, disc::Entry& entry)
{
    disc::DiscoveryMessage message;
    // On failure `entry` is untouched too, as its fields are written only after a successful
    // parse.
    if (!message.ParseFromArray(data, static_cast<int>(length))) {
        std::fputs("erreur lors du parsing du message\n", stdout);
        std::fflush(stdout);
        return false;
    }
    entry.set_productid(message.productid());
    entry.set_code8(message.code8());
    entry.set_host(message.host());
    if (message.has_notify()) {
        const disc::Notify& notify = message.notify();
        // The cut counts bytes, not characters: a label of 20 bytes keeps its first 18.
        entry.set_label(Capped(notify.label(), kNotifyLabelBytes));
        entry.set_securitylevel(notify.securitylevel());
        entry.set_type(notify.type());
        if (notify.has_isclockref())
            entry.set_isclockref(notify.isclockref());
    } else if (message.has_search()) {
        // A search without a label leaves the entry's label unset, so for a fresh entry the
        // service sends no answer.
        if (message.search().has_label())
            entry.set_label(Capped(message.search().label(), kMaxLabelBytes));
    } else if (message.has_searchresp()) {
        const disc::Notify& answer = message.searchresp();
        entry.set_label(Capped(answer.label(), kMaxLabelBytes));
        entry.set_securitylevel(answer.securitylevel());
        entry.set_type(answer.type());
        if (answer.has_isclockref())
            entry.set_isclockref(answer.isclockref());
    }
    if (message.has_notify())
        kind = kNotify;
    if (message.has_search())
        kind = kSearch;
    if (message.has_searchresp())
        kind = kSearchResp;
    // A message with no sub-message also returns true, with `kind` unchanged; callers must set
    // `kind` beforehand.
    return true;
}

disc::Entry MakeOwnDiscoveryEntry()
{
    disc::Entry own;
    // The first octet is in the lowest byte: 0x0700A8C0 reads C0, A8, 00, 07 from the bottom.
    own.set_host(117483712);  // 192.168.0.7, replaced by the service at start
    own.set_label("OSTRANE");
    own.set_productid(999);
    own.set_code8(0);
    own.set_type(disc::OSTRANE);
    own.set_securitylevel(disc::ADMIN);
    own.set_timestamp(0);
    return own;
}
