// The scenario files a run has open: the top-level file first, the file
// being read last (a CALL_FILE pushes the file it calls). Takes one step at
// a time: the next command, or a failure, and whether the files ended.
#pragma once

#include "instru/InstruStorage.h"
#include "instru/cmd/InstruCmdBase.h"

#include <QString>

#include <pugixml.hpp>

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

class CommandFactoryMap;

struct ScenarioStep {
    bool ok = false;
    bool end = true;
    std::unique_ptr<CInstruCmdBase> command;

    // The wait of a WAIT command, which the executor runs itself.
    std::optional<std::uint16_t> WaitTenths() const;
};

class CScenarioFiles {
public:
    // Deeper CALL_FILE chains are refused like a call of a running file.
    static constexpr std::size_t kMaxOpenFiles = 64;

    explicit CScenarioFiles(const CommandFactoryMap& factory) : m_factory(factory) {}

    // The run's result for the top-level file: 0 opened, 1 not readable,
    // 2 not a scenario, 4 could not load.
    int OpenTopLevel(const QString& path);
    ScenarioStep Step(CInstruStorage& store);
    bool Empty() const { return m_files.empty(); }
    void CloseAll() { m_files.clear(); }

    // The command of one Log element (nested Logs are read and dropped), or
    // null when it gives none or a parse refused it.
    std::unique_ptr<CInstruCmdBase> ReadLog(const pugi::xml_node& log, CInstruStorage& store, int depth = 0) const;

private:
    struct OpenFile {
        QString path;
        std::filesystem::path identity;
        std::shared_ptr<pugi::xml_document> document;
        std::vector<pugi::xml_node> children;  // of its LOGS
        std::size_t next = 0;
    };

    // 0 opened, else the run's result for that failure; 3 for a refused call.
    int Open(const QString& path);
    std::unique_ptr<CInstruCmdBase> ReplaceCall(std::unique_ptr<CInstruCmdBase> command, CInstruStorage& store,
                                                bool& ok);
    bool RecordsIntoOpenFile(const CInstruCmdBase& command) const;

    const CommandFactoryMap& m_factory;
    std::vector<OpenFile> m_files;
};

// The file a scenario path names: as given when it exists, else found
// whatever its separators and letter case.
std::filesystem::path ResolveScenarioPath(const QString& path);
