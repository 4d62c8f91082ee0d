/*
 * Holds what the recorded commands share: walking an element's children, reading and locating file
 * paths, and muting a bridge's error display during a replay. A child walk takes a visitor that
 * answers nothing for an unknown name and an outcome for a known one, and that outcome becomes the
 * result of the command's Parse. The loader bases build on this in layers, with the common inputs
 * tried before those of the derived class.
 */
#include "instru/cmd/InstruCmdBase.h"

#include "PluginTable.h"
#include "dev/DevVexa.h"
#include "dll/DllBase.h"
#include "instru/InstruKeywords.h"
#include "instru/elements/DescriptionElements.h"
#include "instru/elements/PluginElements.h"
#include "platform/Path.h"

#include <QFileInfo>

#include <cstring>

// A family outside the six listed gives 0, and ReadingContext passes that on as the kind without a
// check.
int InstruTraceKindOfFamily(int family) {
    switch (family) {
    case 31: return kTraceUserCommand;
    case 42: return kTraceCompiler;
    case 43: return kTraceMonitoring;
    case 45: return kTraceDecompiler;
    case 46: return kTraceLoaderOrder;
    case 461: return kTraceLoaderCall;
    default: return 0;
    }
}

CInstruCmdBase::CInstruCmdBase(std::int16_t family, std::uint8_t code, QString name)
    : m_family(family), m_code(code), m_name(std::move(name)) {}

CInstruCmdBase::~CInstruCmdBase() = default;

InstruReadContext CInstruCmdBase::ReadingContext() const {
    InstruReadContext context;
    context.kind = InstruTraceKindOfFamily(m_family);
    context.code = m_code;
    context.section = kReadSectionDataIn;
    context.tag = 0;
    return context;
}

// A failed child does not stop the walk, and the last known child decides the result. Text and
// comment nodes are skipped before the visitor sees them.
int ParseKnownChildren(const pugi::xml_node& element, const InstruChildVisitor& visit) {
    std::optional<int> last;
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        if (const std::optional<int> answer = visit(child))
            last = answer;
    }
    return last.value_or(kParseNoKnownChild);
}

int ParseSingleChild(const pugi::xml_node& element, const char* keyword,
                     const std::function<bool(const pugi::xml_node&)>& read) {
    if (!element)
        return kParseNoElement;
    return ParseKnownChildren(element, [&](const pugi::xml_node& child) -> std::optional<int> {
        if (!IsElementNamed(child, keyword))
            return std::nullopt;
        return ParseOutcome(read(child));
    });
}

// Here the absent element is the good case, the reverse of the other commands; even an empty one
// is refused.
int CInstruCmdNoInput::Parse(const pugi::xml_node& element, CInstruStorage&) {
    return element ? kParseUnexpectedInput : kParseRead;
}

bool HoldsControlCharacter(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return true;
    return false;
}

// The target is assigned only after both checks, so a refused node leaves the caller's earlier
// path in place.
bool ReadScenarioPath(const pugi::xml_node& node, QString& path) {
    // The whole text, as the trace wrote it: a file name is not limited to
    // one 8-bit code page, and any other reading names another file.
    if (node.type() != pugi::node_element)
        return false;
    QString read = ElementText(node);
    if (HoldsControlCharacter(read))
        return false;
    path = std::move(read);
    return true;
}

// The recorded spelling is tried first and the platform search only after it. When both fail the
// path comes back unchanged, so the result does not prove that the file exists.
QString ExistingScenarioPath(const QString& path) {
    if (path.isEmpty() || QFileInfo::exists(path))
        return path;
    if (const std::optional<std::filesystem::path> found = k52::platform::FindPath(path.toStdString()))
        return QString::fromStdString(found->string());
    return path;
}

// For a file still to be created only the folder can be looked up. "C:\work\a.bin" becomes
// "C:/work/a.bin", "C:/work" goes through the search and "a.bin" is put back as it was. For
// "/a.bin" the folder is "/", and the endsWith test prevents a double slash.
QString NewScenarioPath(const QString& path) {
    if (path.isEmpty() || QFileInfo::exists(path))
        return path;
    QString normal = path;
    normal.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const qsizetype slash = normal.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return normal;
    const QString folder = ExistingScenarioPath(slash == 0 ? QStringLiteral("/") : normal.left(slash));
    return folder + (folder.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) + normal.mid(slash + 1);
}

// The old setting is read in the initializer list, before the body overwrites it. The destructor
// puts it back on each way out of the scope, so the bridge must outlive this object.
CInstruErrorDisplayOff::CInstruErrorDisplayOff(CDllBase& bridge) : m_bridge(bridge), m_saved(bridge.GetErrorDisplay()) {
    m_bridge.SetErrorDisplay(0);
}

CInstruErrorDisplayOff::~CInstruErrorDisplayOff() { m_bridge.SetErrorDisplay(m_saved); }

CInstruCmdBaseChargeur::CInstruCmdBaseChargeur(std::int16_t family, std::uint8_t code, QString name)
    : CInstruCmdBase(family, code, std::move(name)), m_description(std::make_unique<CDevVexa>()) {}

CInstruCmdBaseChargeur::~CInstruCmdBaseChargeur() = default;

int CInstruCmdBaseChargeur::ParseBase(const pugi::xml_node& element, CInstruStorage& store) {
    return ParseKnownChildren(element, [&](const pugi::xml_node& child) -> std::optional<int> {
        InstruReadContext context = ReadingContext();
        if (IsElementNamed(child, "DEST_CHARGEUR")) {
            std::uint8_t destination = 0;
            if (!ReadUInt8(child, destination))
                return kParseUnreadable;
            m_destination = destination;
            return kParseRead;
        }
        if (IsElementNamed(child, "DES_K7")) {
            if (!ReadDesK7Element(child, m_description->Record(), &context, &store))
                return kParseUnreadable;
            // Must follow the reading, since it works on the record that was just filled.
            m_description->RefreshFromCatalogue();
            return kParseRead;
        }
        return std::nullopt;
    });
}

// ParseOwn runs only when ParseBase met none of its own names. An element that holds DEST_CHARGEUR
// or DES_K7 is thus finished there, and a derived class sees its inputs only in elements without
// these two.
int CInstruCmdBaseChargeur::Parse(const pugi::xml_node& element, CInstruStorage& store) {
    if (!element)
        return kParseNoElement;
    const int base = ParseBase(element, store);
    if (base != kParseNoKnownChild)
        return base;
    return ParseOwn(element, store);
}

int CInstruCmdBaseChargeur::ParseOwn(const pugi::xml_node&, CInstruStorage&) { return kParseNoKnownChild; }

// The table starts zeroed, so a command that was given no FONC_MET runs with an entry count of 0.
CInstruCmdBaseMetier::CInstruCmdBaseMetier(std::int16_t family, std::uint8_t code, QString name)
    : CInstruCmdBaseChargeur(family, code, std::move(name)), m_metier(kPluginTableBytes, 0) {}

CInstruCmdBaseMetier::~CInstruCmdBaseMetier() = default;

int CInstruCmdBaseMetier::ParseOwn(const pugi::xml_node& element, CInstruStorage&) {
    return ParseKnownChildren(element, [&](const pugi::xml_node& child) -> std::optional<int> {
        if (IsElementNamed(child, "FONC_MET"))
            return ParseOutcome(ReadFoncMetElement(child, m_metier.data()));
        return std::nullopt;
    });
}
