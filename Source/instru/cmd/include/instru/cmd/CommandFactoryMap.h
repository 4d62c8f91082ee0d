// Maps a (family, code) pair of a scenario's COMMANDE to the function that
// creates its command class; exactly the keys the workshop can replay.
#pragma once

#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class CInstruCmdBase;

class CommandFactoryMap {
public:
    using CreateFunction = std::unique_ptr<CInstruCmdBase> (*)(std::int16_t family, std::uint8_t code,
                                                               const QString& name);

    CommandFactoryMap();
    virtual ~CommandFactoryMap();

    // Null when the key is absent.
    CreateFunction Find(std::uint16_t family, std::uint8_t code) const;
    // The command of the key, or null.
    std::unique_ptr<CInstruCmdBase> Create(std::uint16_t family, std::uint8_t code, const QString& name) const;
    std::vector<std::pair<std::uint16_t, std::uint8_t>> Keys() const;

private:
    std::map<std::pair<std::uint16_t, std::uint8_t>, CreateFunction> m_map;  // family first, then code
};
