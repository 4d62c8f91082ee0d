/*
 * Reads scenario files one step at a time from a stack of LOGS elements, the last entry being the
 * one read. Opening a file compares it with those already open, loads its XML and pushes its LOGS;
 * a step then takes the next child there and builds a parsed command from it. A call is replaced
 * by the first step of the file it names, by recursion. An entry leaves the stack once its last
 * child is taken, so an empty stack ends the scenario.
 */
#include "instru/exec/ScenarioFiles.h"

#include "instru/InstruKeywords.h"
#include "instru/InstruXmlDocument.h"
#include "instru/cmd/CommandFactoryMap.h"
#include "instru/cmd/InstruCmdUser.h"
#include "instru/elements/ScenarioReaders.h"

#include <system_error>

namespace {

// Nested Logs deeper than this are not read (a hand-written file could nest
// without end).
constexpr int kMaxLogNesting = 32;

constexpr int kFamilyUser = 31;
constexpr std::uint8_t kCodeWait = 10;
constexpr std::uint8_t kCodeCallFile = 16;

bool IsCall(const CInstruCmdBase& command) {
    return command.GetFamily() == kFamilyUser && command.GetCode() == kCodeCallFile;
}

}  // namespace

std::optional<std::uint16_t> ScenarioStep::WaitTenths() const {
    // Family and code pick out the wait; the cast only reaches its value, in tenths of a second.
    // The executor multiplies by 100, so 25 becomes 2500 ms.
    if (!command || command->GetFamily() != kFamilyUser || command->GetCode() != kCodeWait)
        return std::nullopt;
    const auto* wait = dynamic_cast<const CInstruCmdUserSequenceWait*>(command.get());
    return wait ? std::optional<std::uint16_t>(wait->GetTenths()) : std::nullopt;
}

std::filesystem::path ResolveScenarioPath(const QString& path) {
    return std::filesystem::path(ExistingScenarioPath(path).toStdString());
}

int CScenarioFiles::OpenTopLevel(const QString& path) { return Open(path); }

int CScenarioFiles::Open(const QString& path) {
    if (path.isEmpty())
        return 1;
    const std::filesystem::path resolved = ResolveScenarioPath(path);
    // A file already running is refused, by identity (links and other
    // spellings included), and so is a chain deeper than the bound.
    if (m_files.size() >= kMaxOpenFiles)
        return 3;
    for (const OpenFile& open : m_files) {
        std::error_code error;
        // An error counts as a match: a file that cannot be compared is refused rather than opened
        // a second time.
        if (std::filesystem::equivalent(open.identity, resolved, error) || error)
            return 3;
    }
    auto document = std::make_shared<pugi::xml_document>();
    const InstruXmlResult load = LoadInstruXmlFile(*document, QString::fromStdString(resolved.string()));
    switch (load.outcome) {
    case InstruXmlLoad::Loaded: break;
    // A file that is not there could not be read either: its message tells
    // the person to check that it is present.
    case InstruXmlLoad::AccessDenied:
    case InstruXmlLoad::Missing:
    case InstruXmlLoad::NotWellFormed: return 1;
    case InstruXmlLoad::OtherFailure: return 4;
    }
    const pugi::xml_node root = document->document_element();
    if (!root || !IsKeywordName(kKwOSTRANE, root.name()))
        return 2;
    std::size_t opened = 0;
    for (pugi::xml_node child = root.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element || !IsKeywordName(kKwLOGS, child.name()))
            continue;
        // The entry shares the document because its child nodes are only handles into it. A file
        // with two LOGS gets two entries, and as the last entry is read first, so is the second
        // LOGS.
        m_files.push_back({path, resolved, document, ChildNodes(child), 0});
        ++opened;
    }
    return opened ? 0 : 2;
}

// Goes through the children in order: COMMANDE creates the command, a DATA_IN after it is parsed
// into that command, and the first refused parse drops the whole Log. A DATA_IN ahead of the
// command is passed over.
std::unique_ptr<CInstruCmdBase> CScenarioFiles::ReadLog(const pugi::xml_node& log, CInstruStorage& store,
                                                        int depth) const {
    std::unique_ptr<CInstruCmdBase> command;
    bool parsedInput = false;
    for (pugi::xml_node child = log.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        if (IsKeywordName(kKwCOMMANDE, child.name())) {
            std::optional<std::uint16_t> family;
            std::optional<std::uint8_t> code;
            QString name;
            for (pugi::xml_node part = child.first_child(); part; part = part.next_sibling()) {
                std::uint16_t familyValue = 0;
                std::uint8_t codeValue = 0;
                if (IsKeywordName(kKwBLOC_DC, part.name()) && ReadUInt16(part, familyValue))
                    family = familyValue;
                else if (IsKeywordName(kKwNum, part.name()) && ReadUInt8(part, codeValue))
                    code = codeValue;
                else if (IsKeywordName(kKwNom, part.name()))
                    ReadTextWide(part, name, 100);
            }
            if (family && code) {
                if (auto created = m_factory.Create(*family, *code, name))
                    command = std::move(created);
            }
        } else if (IsKeywordName(kKwDATA_IN, child.name())) {
            if (!command)
                continue;
            parsedInput = true;
            if (command->Parse(child, store) != kParseRead)
                return nullptr;
        } else if (IsKeywordName(kKwLog, child.name())) {
            // The inner parses work on the run's own store, and a refusal among them does not
            // refuse the outer Log.
            if (depth < kMaxLogNesting)
                ReadLog(child, store, depth + 1);  // recorded inner units are not replayed
        }
    }
    // Without a DATA_IN the command is parsed once with an empty node and decides itself whether
    // it can do without: 31/2 can, the wait 31/10 cannot.
    if (command && !parsedInput && command->Parse(pugi::xml_node(), store) != kParseRead)
        return nullptr;
    // Inputs may be spread over several DATA_IN, so completeness is judged only after the last.
    if (command && !command->IsComplete())
        return nullptr;
    return command;
}

// The called file's first step may itself be a call. The callers stay on the stack meanwhile, so
// the identity check and the depth bound stop a cycle. A null command with ok true means the
// called file held only comments.
std::unique_ptr<CInstruCmdBase> CScenarioFiles::ReplaceCall(std::unique_ptr<CInstruCmdBase> command,
                                                            CInstruStorage& store, bool& ok) {
    const auto* call = dynamic_cast<const CInstruCmdUserBranchSequence*>(command.get());
    ok = false;
    if (!call || Open(call->GetPath()) != 0)
        return nullptr;
    // The called file's first step stands in for the call.
    ScenarioStep first = Step(store);
    ok = first.ok;
    return ok ? std::move(first.command) : nullptr;
}

// A recording started into a file of the run would write over the scenario
// being read.
bool CScenarioFiles::RecordsIntoOpenFile(const CInstruCmdBase& command) const {
    const auto* start = dynamic_cast<const CInstruCmdUserStartCapture*>(&command);
    if (!start)
        return false;
    const std::filesystem::path target = ResolveScenarioPath(NewScenarioPath(start->GetPath()));
    for (const OpenFile& open : m_files) {
        std::error_code error;
        if (std::filesystem::equivalent(open.identity, target, error))
            return true;
    }
    return false;
}

ScenarioStep CScenarioFiles::Step(CInstruStorage& store) {
    ScenarioStep step;
    if (m_files.empty())
        return step;
    // An index, not a reference: ReplaceCall may push entries and so move the vector's storage.
    const std::size_t index = m_files.size() - 1;
    while (m_files[index].next < m_files[index].children.size()) {
        const pugi::xml_node node = m_files[index].children[m_files[index].next];
        const bool last = m_files[index].next + 1 >= m_files[index].children.size();
        if (node.type() == pugi::node_comment) {
            step.ok = true;
            ++m_files[index].next;
            continue;  // comments are skipped uncounted, within the same step
        }
        if (node.type() != pugi::node_element) {
            step.ok = false;  // a text or an instruction ends the file
            break;
        }
        if (IsKeywordName(kKwLog, node.name())) {
            step.command = ReadLog(node, store);
            step.ok = step.command != nullptr;
            if (step.command && IsCall(*step.command))
                step.command = ReplaceCall(std::move(step.command), store, step.ok);
            else if (step.command && RecordsIntoOpenFile(*step.command))
                step = {};  // refused, as a call of a running file is
        } else {
            // An unknown element fails this step only; the children after it are still read.
            step.ok = false;
        }
        // The call may have pushed a file: this one is still at `index`.
        if (!last) {
            ++m_files[index].next;
            step.end = false;
            return step;
        }
        m_files[index].next = m_files[index].children.size();
        break;
    }
    step.end = true;
    // Erased by index, not popped, since a call in last place leaves its file above this one. With
    // A = [call B] and B = [x, y], the step returns x with end true, A goes and B slides to index
    // 0; the executor continues because the stack is not empty, and y comes next.
    m_files.erase(m_files.begin() + static_cast<std::ptrdiff_t>(index));
    return step;
}
