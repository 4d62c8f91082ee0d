// The scenario command reader: every Log of a scenario's LOGS read into its
// command as a run reads it (COMMANDE, then the command's own DATA_IN
// reader, nested Logs dropped). The document comes from the bytes, not from
// a file, so that a CALL_FILE opens nothing on the disk.
#include "instru/InstruKeywords.h"
#include "instru/InstruStorage.h"
#include "instru/InstruXmlDocument.h"
#include "instru/cmd/CommandFactoryMap.h"
#include "instru/cmd/InstruCmdBase.h"
#include "instru/elements/ScenarioReaders.h"
#include "instru/exec/ScenarioFiles.h"

#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const CommandFactoryMap factory;
    pugi::xml_document document;
    if (!LoadInstruXmlBuffer(document, data, size).ok())
        return 0;
    const pugi::xml_node root = document.document_element();
    if (!root || !IsKeywordName(kKwOSTRANE, root.name()))
        return 0;
    const CScenarioFiles files(factory);
    CInstruStorage store;
    for (const pugi::xml_node logs : root.children()) {
        if (logs.type() != pugi::node_element || !IsKeywordName(kKwLOGS, logs.name()))
            continue;
        for (const pugi::xml_node log : logs.children()) {
            if (log.type() == pugi::node_element && IsKeywordName(kKwLog, log.name()))
                files.ReadLog(log, store);
        }
    }
    return 0;
}
