// The commands a scenario replays: the base every command derives from, the
// loader base (destination and controller description) and the loader base
// with a plug-in table, and the rule every Parse follows over the children of
// a DATA_IN element.
#pragma once

#include "dev/DevVexa.h"
#include "instru/InstruStorage.h"
#include "instru/elements/ScenarioReaders.h"

#include <QString>

#include <pugixml.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CDllBase;
class IInstruFrame;

// Parse results.
enum : int {
    kParseRead = 0,
    kParseNoElement = 1,
    kParseUnexpectedInput = 2,
    kParseNoKnownChild = 4,
    kParseUnreadable = 5,
};

// The trace kind of a command family (31 → 5, 42 → 1, 43 → 2, 45 → 3, 46 → 4,
// 461 → 11); 0 for any other family.
int InstruTraceKindOfFamily(int family);

class CInstruCmdBase {
public:
    CInstruCmdBase(std::int16_t family, std::uint8_t code, QString name);
    virtual ~CInstruCmdBase();
    CInstruCmdBase(const CInstruCmdBase&) = delete;
    CInstruCmdBase& operator=(const CInstruCmdBase&) = delete;

    // Reads one DATA_IN element; a null node stands for "no DATA_IN at all".
    virtual int Parse(const pugi::xml_node& element, CInstruStorage& store) = 0;
    // Performs the command; false when it could not (a service it needs is
    // absent, the window refused it). The run's result does not count it.
    virtual bool Execute(IInstruFrame* frame) = 0;
    // False when the parses left out an input the command cannot run
    // without; the executor then drops it like a refused parse.
    virtual bool IsComplete() const { return true; }

    std::int16_t GetFamily() const { return m_family; }
    std::uint8_t GetCode() const { return m_code; }
    const QString& GetName() const { return m_name; }

protected:
    // A fresh reading context {trace kind, code, DATA_IN, 0} for one child.
    InstruReadContext ReadingContext() const;

private:
    std::int16_t m_family;
    std::uint8_t m_code;
    QString m_name;
};

// The Parse rule over a DATA_IN's element children: `visit` answers nothing
// for a child it does not know, else 0 or 5. Returns 4 when no child was
// known, else the answer for the last known child.
using InstruChildVisitor = std::function<std::optional<int>(const pugi::xml_node& child)>;
int ParseKnownChildren(const pugi::xml_node& element, const InstruChildVisitor& visit);
// A DATA_IN of one keyword: 1 without element, 4 when the keyword is absent,
// else 0 or 5 as `read` succeeds on the last such child.
int ParseSingleChild(const pugi::xml_node& element, const char* keyword,
                     const std::function<bool(const pugi::xml_node&)>& read);
// 0 when the reader succeeded, 5 otherwise.
inline int ParseOutcome(bool ok) { return ok ? kParseRead : kParseUnreadable; }

// A command that takes no input: 2 when given a DATA_IN, 0 otherwise.
class CInstruCmdNoInput : public CInstruCmdBase {
public:
    using CInstruCmdBase::CInstruCmdBase;
    int Parse(const pugi::xml_node& element, CInstruStorage& store) override;
};

// A path read from a scenario: the element's whole text, every character as
// the trace wrote it, refused when it holds a control character (the
// scenario is outside input).
bool ReadScenarioPath(const pugi::xml_node& node, QString& path);
bool HoldsControlCharacter(const QString& text);
// A recorded path as this system names it ("\\" separators and another
// letter case were possible where it was recorded): an existing file, or for
// a file to create its existing folder. As given when nothing matches.
QString ExistingScenarioPath(const QString& path);
QString NewScenarioPath(const QString& path);

// Clears a bridge's error display for one call and restores it on every path.
class CInstruErrorDisplayOff {
public:
    explicit CInstruErrorDisplayOff(CDllBase& bridge);
    ~CInstruErrorDisplayOff();
    CInstruErrorDisplayOff(const CInstruErrorDisplayOff&) = delete;
    CInstruErrorDisplayOff& operator=(const CInstruErrorDisplayOff&) = delete;

private:
    CDllBase& m_bridge;
    int m_saved;
};

// A command with a loader destination (5 by default) and a controller description.
class CInstruCmdBaseChargeur : public CInstruCmdBase {
public:
    CInstruCmdBaseChargeur(std::int16_t family, std::uint8_t code, QString name);
    ~CInstruCmdBaseChargeur() override;

    // DEST_CHARGEUR and DES_K7; a subclass's own keywords are read only when
    // this answers 4 (see ParseOwn).
    int Parse(const pugi::xml_node& element, CInstruStorage& store) override;

    std::uint32_t GetDestination() const { return m_destination; }
    CDevVexa& Description() { return *m_description; }

protected:
    // The subclass's own children of a DATA_IN that held neither a
    // destination nor a description; 4 when it knows none.
    virtual int ParseOwn(const pugi::xml_node& element, CInstruStorage& store);
    int ParseBase(const pugi::xml_node& element, CInstruStorage& store);

    std::uint32_t m_destination = 5;
    std::unique_ptr<CDevVexa> m_description;
};

// A loader command that also carries a plug-in table (FONC_MET).
class CInstruCmdBaseMetier : public CInstruCmdBaseChargeur {
public:
    CInstruCmdBaseMetier(std::int16_t family, std::uint8_t code, QString name);
    ~CInstruCmdBaseMetier() override;

    std::uint8_t* MetierTable() { return m_metier.data(); }

protected:
    int ParseOwn(const pugi::xml_node& element, CInstruStorage& store) override;

    std::vector<std::uint8_t> m_metier;  // kPluginTableBytes, zero after construction
};
