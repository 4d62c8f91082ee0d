// The session files as start-up reads them: the first byte chooses between
// the settings "Infos.env" and the recipient directory "PhoneBook.ak7".
#include "FuzzSessionHosts.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    static const bool silenced = (fuzz::SilenceMessages(), true);
    (void)silenced;
    CBaseAnnuaireDestinataire book;
    CAppRecipientDirectory directory(book);
    const SessionFilesConfig config = fuzz::SessionConfig(fuzz::Folder().path(), directory);
    const char* body = reinterpret_cast<const char*>(data + 1);
    CSessionFiles files(config);
    if (data[0] & 1) {
        fuzz::WriteInput(QStringLiteral("Infos.env"), body, size - 1);
        CSessionSettings settings;
        files.LoadSettings(settings);
    } else {
        fuzz::WriteInput(QStringLiteral("PhoneBook.ak7"), body, size - 1);
        files.LoadRecipientDirectory();
    }
    book.DeleteAll();
    return 0;
}
