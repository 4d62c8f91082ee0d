// LAN discovery datagrams as the discovery service takes them from the
// network: the magic, the message decoded into an entry, and the entry into
// the table of controllers heard, which must stay bounded whatever arrives.
#include "discovery/DiscoveryDatagram.h"
#include "discovery/TableDiscovery.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static ManualAddList manual;
    static CTableDiscovery table(manual);
    if (size > kMaxDatagramBytes || !HasDiscoveryMagic(data, size))
        return 0;
    int kind = kUndecoded;
    disc::Entry entry;
    if (!HandleDiscoveryDatagram(data + kDiscoveryMagicBytes, size - kDiscoveryMagicBytes, kind, entry))
        return 0;
    table.Update(entry, kind);
    if (table.Size() > CTableDiscovery::kMaxEntries)
        std::abort();
    (void)table.ToMessage();
    return 0;
}
