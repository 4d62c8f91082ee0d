/*
 * Drives a block library, loaded at run time, through one command entry: each operation fills a
 * zeroed MetierArgs with a command and the pointers that command uses, and sends it with Call or
 * Checked. CreateDllMetier runs the order the rest relies on, which is Load for the entry, Init
 * for the identity and LoadMetier for the model, pictures, simulation entry and variable table.
 * Variable values are kept on this side, one set per key; they are flattened into a buffer of
 * 32-bit words for an exchange and taken back only when the library answers kMetierOk.
 */
#include "dll/DllMetier.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include "dll/DllTexts.h"
#include "fct/FctBaseFonction.h"
#include "fct/FctPictures.h"
#include "fct/FctServices.h"
#include "platform/CodePage1252.h"
#include "platform/MessageBox.h"
#include "platform/ZeroedPages.h"
#include "shell/FormatMessageText.h"

using namespace k52::platform;

namespace {

// Slot in m_pictures where set 1 begins: its picture 3 lies in slot 19.
constexpr int kSecondSet = 16;
// LoadMetier reads this once per load, so a change does not reach a library that is already
// loaded.
std::uint32_t g_language = 0;

}  // namespace

void SetMetierLanguage(std::uint32_t language)
{
    g_language = language;
}

std::uint32_t GetMetierLanguage()
{
    return g_language;
}

// The zeroed record lets the name and version be read before GetModele has run: an empty name and
// 0.0.0.
CDllMetier::CDllMetier() : m_model(k52::platform::MakeZeroedRecord<BlockModelRecord>()) {}

CDllMetier::~CDllMetier()
{
    Unload();
}

int CDllMetier::Load(const QString& path)
{
    if (!LoadDll(path))
        return 0;
    m_entry = ResolveEntryAs<MetierEntry>(K52DC1A_METIER_NAME, dlltext::kMetierUnknown);
    return m_entry ? 1 : 0;
}

void CDllMetier::Unload()
{
    // Close has to come first, because its command runs in the library's own code. Without an
    // entry there is nothing to tell.
    if (m_entry)
        Close();
    // Nothing the bridge keeps may point into the library once it is freed.
    for (PictureHandle& picture : m_pictures)
        picture.Reset();
    // With the entry cleared, Call and Checked refuse further commands and a second Unload skips
    // Close.
    m_entry = nullptr;
    m_simu = nullptr;
    CDllBase::Unload();
}

// The silent way in: the result goes back without a message box, which is what Close uses.
int CDllMetier::Call(MetierArgs args)
{
    if (!m_entry)
        return kMetierUnknownCommand;
    return m_entry(args);
}

// Shows every result except kMetierOk and quiet, a second answer the caller expects, such as
// kMetierNoPage in GetPage. Without an entry the missing function is reported and -1 returned.
int CDllMetier::Checked(MetierArgs args, int quiet)
{
    if (!m_entry) {
        CheckEntry(nullptr, dlltext::kMetierUnknown);
        return -1;
    }
    const int result = m_entry(args);
    if (result != kMetierOk && result != quiet)
        ReportError(result);
    return result;
}

int CDllMetier::Init(DllIdentity* identity)
{
    // Stands in when the caller passes null, since the library needs somewhere to write and
    // SetVersion needs the answer.
    DllIdentity own{};
    MetierArgs args{};
    args.command = kMetierIdentity;
    args.identity = identity ? identity : &own;
    if (Checked(args) != kMetierOk)
        return 0;
    SetVersion(args.identity);
    return 1;
}

void CDllMetier::GetVersionText(QString& text) const
{
    CDllBase::GetVersionText(text);
    std::uint8_t major = 0, minor = 0, build = 0;
    GetModeleVersion(major, minor, build);
    // Only the literal goes through arg, so a percent sign in the base text is left alone. Base
    // text "1.0" with model bytes 2, 3 and 4 gives "1.0 (2.3.4)".
    text += QStringLiteral(" (%1.%2.%3)").arg(major).arg(minor).arg(build);
}

int CDllMetier::Initialise(std::uint32_t language)
{
    MetierInfoWords words{};
    words.language = language;
    MetierArgs args{};
    args.command = kMetierInitialise;
    args.infoWords = &words;
    return Checked(args) == kMetierOk ? 1 : 0;
}

int CDllMetier::GetModele(bool registerModel)
{
    // The library writes the whole record: into the scratch record, already
    // in memory, then kept in zeroed pages, only those holding data touched.
    BlockModelRecord* written = ModelScratchRecord();
    if (!written)
        return 0;
    // Clears the scratch record so that nothing from an earlier use ends up in m_model.
    std::memset(written, 0, sizeof *written);
    MetierArgs args{};
    args.command = kMetierModel;
    args.model = written;
    const int result = Checked(args);
    // Copied before the result is tested: after a refused command m_model holds whatever was
    // written, while m_type keeps its former value.
    m_model = k52::platform::ZeroedCopyOf(*written);
    if (result != kMetierOk)
        return 0;
    // The type is found by byte offset in the raw record; memcpy reads it whatever its alignment.
    std::memcpy(&m_type, reinterpret_cast<const std::uint8_t*>(written) + kMetierModelTypeOffset, sizeof m_type);
    if (registerModel) {
        // The model source is handed the scratch record, not m_model. With no source installed the
        // registration is skipped and the call still succeeds.
        if (IFctModelSource* models = GetFctModelSource())
            models->AddModele(written);
    }
    return 1;
}

int CDllMetier::LoadBitmaps()
{
    MetierArgs args{};
    args.command = kMetierPictures;
    args.pictures = m_pictures.data();
    const int result = Checked(args);
    // The program's own pictures of the type win over the library's; each is
    // looked for when the picture is first asked for, not at start-up.
    m_ownPictureLooked.fill(false);
    return result == kMetierOk ? 1 : 0;
}

// Looks for the program's own picture once per slot and then answers from m_pictures. Picture 3 of
// set 1 is slot 19 but is looked up with index 3 and set 1. The slot is not checked here; the
// callers keep it in range.
PictureHandle CDllMetier::PictureOfSlot(int slot, int index, int set)
{
    const auto at = static_cast<std::size_t>(slot);
    if (!m_ownPictureLooked[at]) {
        m_ownPictureLooked[at] = true;
        // A slot the library left empty stays empty, even if the program has a picture of its own
        // for it.
        if (!m_pictures[at].IsNull()) {
            if (PictureHandle own = CFctPictureCache::LoadBlockBitmap(m_type, index, set))
                m_pictures[at] = own;
        }
    }
    return m_pictures[at];
}

int CDllMetier::LoadMetier(bool registerModel)
{
    // Stops at the first step that fails. GetModele also sets m_type, which PictureOfSlot needs to
    // find the program's pictures.
    if (!Initialise(GetMetierLanguage()) || !GetModele(registerModel) || !LoadBitmaps())
        return 0;
    m_simu = reinterpret_cast<MetierSimuEntry>(FindEntry(K5DC1A_SIMU_NAME));
    if (!m_simu) {
        if (GetErrorDisplay())
            DllMessages().MessageBoxIdStr(dlltext::kMetierLoadError, GetPath(), kMbOk | kMbIconExclamation);
        return 0;
    }
    FctMetierSimuDescriptor descriptor;
    // A failure here does not fail the load: m_variableCount stays 0 and the variable exchanges
    // have nothing to do.
    if (GetSimuDescriptor(descriptor))
        ReadVariableTable(descriptor.words[4]);
    return 1;
}

int CDllMetier::ReadVariableTable(std::uint32_t count)
{
    if (count == 0)
        return 1;
    // A count beyond any block's variables is a library fault, not a size.
    if (count > kParamBlockEntries)
        return 0;
    // Both arrays are sized before the call because the library fills them in place; Close empties
    // them again.
    if (m_variableIds.empty()) {
        m_variableIds.assign(count, 0);
        m_variableSizes.assign(count, 0);
    }
    MetierVariableTable table{m_variableIds.data(), m_variableSizes.data()};
    MetierArgs args{};
    args.command = kMetierVariableTable;
    args.variables = &table;
    if (Checked(args) != kMetierOk)
        return 0;
    // Set only after the library has filled the table, so a first read that fails leaves the count
    // at 0.
    m_variableCount = static_cast<std::uint32_t>(m_variableIds.size());
    return 1;
}

int CDllMetier::Close()
{
    MetierArgs args{};
    args.command = kMetierClose;
    // The answer only decides the return value; the variable table is dropped in either case.
    const int result = Call(args);
    m_variableIds.clear();
    m_variableSizes.clear();
    m_variableCount = 0;
    return result == kMetierOk ? 1 : 0;
}

// Builds a first line with the library's path and a second with the detail of the code. Codes
// other than the two below, such as the 0 from ReadVariables, leave the second line empty. Returns
// the box's answer, or 0 when display is off.
int CDllMetier::ReportError(int code)
{
    if (!GetErrorDisplay())
        return 0;
    QString text = FormatMessageText(DllText(dlltext::kMetierLoadError), {GetPath()});
    text += u'\n';
    if (code == kMetierTextsFailed)
        text += DllText(dlltext::kMetierTexts);
    else if (code == kMetierPicturesFailed)
        text += DllText(dlltext::kMetierPictures);
    return DllMessages().MessageBoxText(text, kMbOk | kMbIconExclamation);
}

QString CDllMetier::GetModeleName() const
{
    // The name may fill its array without a terminating zero, so strnlen bounds it.
    return QString::fromStdU16String(DecodeCp1252(std::string_view(m_model->name, strnlen(m_model->name, sizeof m_model->name))));
}

void CDllMetier::GetModeleVersion(std::uint8_t& major, std::uint8_t& minor, std::uint8_t& build) const
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(m_model.get());
    major = bytes[kMetierModelMajor];
    minor = bytes[kMetierModelMinor];
    build = bytes[kMetierModelBuild];
}

bool CDllMetier::GetSimuDescriptor(FctMetierSimuDescriptor& descriptor)
{
    MetierInfoWords words{};
    MetierSimuRecord record{};
    MetierArgs args{};
    args.command = kMetierSimulation;
    args.infoWords = &words;
    args.simuRecord = &record;
    if (Checked(args) != kMetierOk)
        return false;
    m_simuRecord = record;
    // The order counts: LoadMetier takes the variable count from words[4]. Like m_simuRecord, the
    // descriptor is written only on success.
    descriptor.words = {record.routine, words.ownPage, words.ownSummary, words.reserved, words.variableCount};
    return true;
}

int CDllMetier::GetDescripteur(int category, std::uint8_t* descriptor)
{
    if (!descriptor)
        return kMetierNullPointer;
    // The caller's buffer must hold kMetierDescriptorSize bytes. They are cleared first, so what
    // the library does not fill reads as zero.
    std::memset(descriptor, 0, kMetierDescriptorSize);
    MetierArgs args{};
    args.command = kMetierDescriptor;
    args.descriptorIndex = static_cast<std::uint32_t>(category);
    args.descriptor = reinterpret_cast<MetierPerfDescriptor*>(descriptor);
    return Checked(args, kMetierNoDescriptor);
}

int CDllMetier::ReadInfos4(std::uint8_t* infos)
{
    if (!infos)
        return 0;
    MetierArgs args{};
    args.command = kMetierInfos;
    args.infos = infos;
    return Checked(args) == kMetierOk ? 1 : 0;
}

void CDllMetier::SetParams(const ParamBlock& block)
{
    MetierArgs args{};
    args.command = kMetierSetParams;
    // The same pointer field serves reading and writing parameters, so it is not const.
    args.params = const_cast<ParamBlock*>(&block);
    Checked(args);
}

void CDllMetier::GetParams(ParamBlock& block)
{
    MetierArgs args{};
    args.command = kMetierGetParams;
    args.params = &block;
    Checked(args);
}

void CDllMetier::GetPage(FctMetierPage& page)
{
    MetierPageRecord record{};
    MetierArgs args{};
    args.command = kMetierPage;
    args.page = &record;
    page = {};
    // Only the low byte of ready counts: 0x101 is ready, 0x100 is not. Otherwise the page keeps
    // the empty value set above.
    if (Checked(args, kMetierNoPage) == kMetierOk && (record.ready & 0xFF) == 1)
        page.widget = record.page;
}

void CDllMetier::GetParamPrintText(char16_t* buffer)
{
    if (!buffer)
        return;
    // The caller gets an empty text if the command fails.
    buffer[0] = 0;
    std::array<char, kMetierPrintBufferSize> bytes{};
    MetierPrintRecord record{nullptr, nullptr, bytes.data()};
    MetierArgs args{};
    args.command = kMetierPrintText;
    args.print = &record;
    if (Checked(args) != kMetierOk)
        return;
    // The library's answer is bounded by its buffer whatever it wrote.
    const std::u16string text = DecodeCp1252(std::string_view(bytes.data(), strnlen(bytes.data(), bytes.size() - 1)));
    // Keeps one place for the closing zero: a text of exactly kMetierPrintTextSize characters
    // loses its last one. The caller's buffer needs room for that many characters.
    const std::size_t length = std::min(text.size(), kMetierPrintTextSize - 1);
    std::copy_n(text.begin(), length, buffer);
    buffer[length] = 0;
}

SurfaceRect CDllMetier::MeasureParamPrint(IDrawSurface& dc)
{
    // Stays all zero if the library does not answer with a size.
    SurfaceRect rect{};
    MetierPrintRecord record{&dc, &rect, nullptr};
    MetierArgs args{};
    args.command = kMetierMeasurePrint;
    args.print = &record;
    Checked(args);
    return rect;
}

void CDllMetier::DrawParamPrint(IDrawSurface& dc, const SurfaceRect& rect)
{
    // The record takes a pointer that is not const; the copy keeps the caller's rectangle out of
    // the library's reach.
    SurfaceRect copy = rect;
    MetierPrintRecord record{&dc, &copy, nullptr};
    MetierArgs args{};
    args.command = kMetierDrawPrint;
    args.print = &record;
    Checked(args);
}

PictureHandle CDllMetier::GetBitmap(int i)
{
    // An index outside the set gives an empty handle instead of a neighbouring slot.
    return i >= 0 && i < kMetierPicturesPerSet ? PictureOfSlot(i, i, 0) : PictureHandle{};
}

PictureHandle CDllMetier::GetBitmapSet1(int i)
{
    return i >= 0 && i < kMetierPicturesPerSet ? PictureOfSlot(kSecondSet + i, i, 1) : PictureHandle{};
}

PictureHandle CDllMetier::GetBitmapExtra()
{
    return PictureOfSlot(kMetierPictureExtra, -1, 0);
}

// Creates the records of a key on first use and adjusts them when the table's count has changed.
// New values start at 0.
std::vector<CDllMetier::VariableRecord>& CDllMetier::VariablesOf(std::uint32_t key)
{
    std::vector<VariableRecord>& records = m_variables[key];
    if (records.size() != m_variableCount) {
        records.resize(m_variableCount);
        // A variable of size 0 still gets one word: sizes 0 and 2 give records of one and two
        // words.
        for (std::size_t i = 0; i < records.size(); ++i)
            records[i].values.resize(std::max<std::uint32_t>(m_variableSizes[i], 1), 0);
    }
    return records;
}

// Bit i stands for variable i: flags on variables 0 and 2 give 5. Variables from the 33rd on have
// no bit, and the limit also keeps the shift below 32.
std::uint32_t CDllMetier::GetVariableFlags(std::uint32_t key)
{
    std::uint32_t mask = 0;
    const std::vector<VariableRecord>& records = VariablesOf(key);
    for (std::size_t i = 0; i < records.size() && i < 32; ++i)
        mask |= records[i].flag ? 1u << i : 0u;
    return mask;
}

// The exchange buffer: the caller's value, the 3 header words, the flag
// mask, then every variable's values in table order.
std::vector<std::uint32_t> CDllMetier::Collect(std::uint32_t value, std::uint32_t key)
{
    // With key 7, values {4} and {5, 6} and only the first flag set, the buffer is 7, 3, 1, 4, 5,
    // 6.
    std::vector<std::uint32_t> buffer{value, 3, GetVariableFlags(key)};
    for (const VariableRecord& record : VariablesOf(key))
        buffer.insert(buffer.end(), record.values.begin(), record.values.end());
    return buffer;
}

// The reverse of Collect, walking the same records in the same order. A buffer of 7, 3, 2, 4, 5, 6
// clears the first variable's flag and sets the second's.
void CDllMetier::Distribute(const std::vector<std::uint32_t>& buffer, std::uint32_t key)
{
    std::size_t at = 3;
    std::vector<VariableRecord>& records = VariablesOf(key);
    for (std::size_t i = 0; i < records.size(); ++i) {
        // A value beyond the end of the buffer keeps what it had.
        for (std::uint32_t& v : records[i].values)
            v = at < buffer.size() ? buffer[at++] : v;
        records[i].flag = i < 32 && (buffer[2] >> i & 1u) != 0;
    }
}

void CDllMetier::WriteVariables(std::uint32_t key)
{
    if (m_variableCount == 0)
        return;
    std::vector<std::uint32_t> buffer = Collect(key, key);
    MetierArgs args{};
    args.command = kMetierWriteVariables;
    args.exchange = buffer.data();
    Checked(args);
}

// Unlike WriteVariables, which returns quietly, this reports an error when there are no variables.
void CDllMetier::ReadVariables(std::uint32_t key)
{
    if (m_variableCount == 0) {
        ReportError(0);
        return;
    }
    // The current values go in with the request, so words the library leaves alone come back
    // unchanged.
    std::vector<std::uint32_t> buffer = Collect(key, key);
    MetierArgs args{};
    args.command = kMetierReadVariables;
    args.exchange = buffer.data();
    if (Checked(args) == kMetierOk)
        Distribute(buffer, key);
}

int CDllMetier::ExchangeVariables(const ParamBlock& block, std::uint32_t key)
{
    if (m_variableCount == 0)
        return 0;
    std::vector<std::uint32_t> buffer = Collect(key, key);
    MetierArgs args{};
    args.command = kMetierExchangeVariables;
    args.params = const_cast<ParamBlock*>(&block);
    args.exchange = buffer.data();
    const int result = Checked(args);
    // After a failure the stored values stay as they were, whatever the library wrote into the
    // buffer.
    if (result == kMetierOk)
        Distribute(buffer, key);
    return result;
}

bool CDllMetier::GetBinaryFile(std::uint8_t family, QString& path)
{
    QString folder;
    GetFolder(folder);
    // Type 57 and family 3 give K7DC1A00057_3.bk7. The caller's path changes only if that file
    // exists.
    const QString file = folder + QStringLiteral("K7DC1A%1_%2.bk7").arg(m_type, 5, 10, QChar(u'0')).arg(family);
    if (!QFileInfo(file).isFile())
        return false;
    path = file;
    return true;
}

// With numbers null this only tells whether a matching file exists. Otherwise the numbers are
// appended in name order, where 10 comes before 9, so the last one need not be the highest.
bool CDllMetier::FindLatestBinary(std::vector<unsigned>* numbers) const
{
    QString folder;
    GetFolder(folder);
    const QString prefix = QStringLiteral("K7DC1A%1_").arg(m_type, 5, 10, QChar(u'0'));
    // Only names that read back whole as type and number count.
    const QRegularExpression strict(QStringLiteral("^") + prefix + QStringLiteral("([0-9]{1,9})\\.bk7$"));
    bool any = false;
    // The wildcard also lets through names such as K7DC1A00057_3b.bk7, which the strict pattern
    // then drops.
    for (const QString& name : QDir(folder).entryList({prefix + QStringLiteral("*.bk7")}, QDir::Files, QDir::Name)) {
        const QRegularExpressionMatch match = strict.match(name);
        if (!match.hasMatch())
            continue;
        if (!numbers)
            return true;
        // Nine digits at most, so the value fits in 32 bits.
        numbers->push_back(match.captured(1).toUInt());
        any = true;
    }
    return any;
}

// The caller owns the returned bridge, which is fully loaded; a failure at any step gives null.
std::unique_ptr<CDllMetier> CreateDllMetier(const QString& path, bool registerModel)
{
    const std::filesystem::path file(path.toStdString());
    struct stat status {};
    // Only a regular file named "*.so", by its absolute path: never a link.
    if (!file.is_absolute() || !path.endsWith(QStringLiteral(".so")) || ::lstat(file.c_str(), &status) != 0 ||
        !S_ISREG(status.st_mode))
        return nullptr;
    auto bridge = std::make_unique<CDllMetier>();
    DllIdentity identity{};
    if (!bridge->Load(path) || !bridge->Init(&identity) || !bridge->LoadMetier(registerModel)) {
        bridge->Unload();
        return nullptr;
    }
    return bridge;
}
