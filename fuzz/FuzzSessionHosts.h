// The session files' neighbours for the fuzz target and the seed writer: a
// private folder for "Infos.env" and "PhoneBook.ak7", a user bar that keeps
// no tab (no product bar stores any yet) and a directory of recipients.
#pragma once

#include "FuzzSupport.h"

#include "app/AppRecipientDirectory.h"
#include "app/SessionFiles.h"
#include "base/BaseDestinataire.h"

namespace fuzz {

class NoUserTabs : public IUserBar {
public:
    void Save(CBaseFile&) override {}
    void Load(CBaseFile&) override {}
    void CreateDefaultOnglets() override {}
};

// The files in `folder`, read and written for `directory`.
inline SessionFilesConfig SessionConfig(const QString& folder, IRecipientDirectory& directory)
{
    static NoUserTabs tabs;
    SessionFilesConfig config;
    config.settingsPath = folder + QStringLiteral("/Infos.env");
    config.directoryPath = folder + QStringLiteral("/PhoneBook.ak7");
    config.programFolder = folder;
    config.userBar = &tabs;
    config.directory = &directory;
    config.message = [](const QString&, unsigned) { return 1; };
    config.texts = [](std::uint32_t) { return QStringLiteral("%s"); };
    return config;
}

}  // namespace fuzz
