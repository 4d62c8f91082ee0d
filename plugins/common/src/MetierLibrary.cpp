/*
 * Answers the numbered commands of a block library, turning each outcome, exceptions included,
 * into a result code. Initialise sets the language, prepares the pictures, allows the page and
 * resolves the model's text keys into names; Close deletes the page and must come before another
 * Initialise. The page itself is built only when first asked for. The keyed model is kept
 * unresolved beside the resolved one, so that names can be looked up again in another language.
 * Parameters are exchanged with the caller as one whole block.
 */
#include "metier/MetierLibrary.h"

#include <QApplication>

#include <cstring>

#include "metier/MetierTablePrinter.h"
#include "platform/gfx/QtPicture.h"

namespace metier {
namespace {

// An address inside the library, to find the library's own file.
const char kLibraryAnchor = 0;

// No language is declared: byte i would hold i for a declared language.
constexpr std::array<std::uint8_t, 10> kDeclaredLanguages{1, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// Bitmap ids: the extra one, then the first entry of each set.
constexpr int kExtraBitmap = 7005;
constexpr int kFirstBitmap = 7000;

// The cast gives null both without an application and with one that is not a QApplication; Qt
// widgets cannot be created in either case.
bool HasWidgetApplication()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

// Each side moves out by 1, so both extents grow by 2: (0, 0, 10, 20) becomes (-1, -1, 11, 21).
k52::platform::SurfaceRect Grown(k52::platform::SurfaceRect rect)
{
    return {rect.left - 1, rect.top - 1, rect.right + 1, rect.bottom + 1};
}

}  // namespace

// Members are initialised in declaration order, so m_traits must stay declared before
// m_keyedModel, and that before m_model. The argument has been moved from, which is why the shape
// is read from m_traits.
CMetierLibrary::CMetierLibrary(MetierLibraryTraits traits)
    : m_traits(std::move(traits)),
      m_keyedModel(BuildKeyedModel(m_traits.shape)),
      m_model(k52::platform::CopyZeroedRecord(*m_keyedModel)),
      m_params(k52::platform::MakeZeroedRecord<ParamBlock>())
{
    m_infoWords.ownPage = 1;
    m_infoWords.ownSummary = 1;
}

CMetierLibrary::~CMetierLibrary()
{
    // Widgets go only while their application still runs.
    if (m_page && QCoreApplication::instance())
        delete m_page.data();
    // Withdraws the routine even if Close has already done so, as nothing records whether it is
    // registered.
    if (m_traits.routine)
        K52dc37_Retirer_Routine(m_traits.routine);
}

int CMetierLibrary::Run(const MetierArgs& args) noexcept
{
    try {
        switch (args.command) {
        case kMetierIdentity:
            if (!args.identity)
                return kMetierNullPointer;
            FillDllIdentity(args.identity, kMetierComponent, kMetierIdentityVersion, m_traits.index);
            return kMetierOk;
        case kMetierInitialise:
            return Initialise(args.infoWords);
        case kMetierModel:
            if (!args.model)
                return kMetierNullPointer;
            // Before the first Initialise this copy still carries text keys in place of names.
            k52::platform::CopyOutOfZeroedPages(m_model.get(), args.model, sizeof *m_model);
            return kMetierOk;
        case kMetierDescriptor:
            return Descriptor(args);
        case kMetierPage:
            return Page(args.page);
        case kMetierGetParams:
            if (!args.params)
                return kMetierNullPointer;
            k52::platform::CopyOutOfZeroedPages(m_params.get(), args.params, sizeof *m_params);
            return kMetierOk;
        case kMetierSetParams:
            if (!args.params)
                return kMetierNullPointer;
            std::memcpy(m_params.get(), args.params, sizeof *m_params);
            return kMetierOk;
        case kMetierPictures:
            if (!args.pictures)
                return kMetierNullPointer;
            // Copies the whole array, empty handles included, so the caller needs room for
            // kMetierPictureCount of them.
            std::copy(m_pictures.begin(), m_pictures.end(), args.pictures);
            return kMetierOk;
        case kMetierClose:
            return Close();
        case kMetierSimulation:
            return Simulation(args);
        case kMetierMeasurePrint:
        case kMetierDrawPrint:
            return Print(args);
        case kMetierPrintText:
            return PrintText(args.print);
        case kMetierWriteVariables:
        case kMetierReadVariables:
        case kMetierExchangeVariables:
            return kMetierOk;
        case kMetierVariableTable:
            return VariableTable(args.variables);
        default:
            return kMetierUnknownCommand;
        }
    } catch (...) {
        // An exception thus reports the same code as a missing page or a repeated Initialise.
        return kMetierNoPage;
    }
}

// The steps are not undone on failure. If the texts fail, m_pageMade is already set, so a new
// attempt is refused by MakePage until Close has run.
int CMetierLibrary::Initialise(const MetierInfoWords* words)
{
    if (!words)
        return kMetierNullPointer;
    m_infoWords.language = words->language;
    if (const int result = LoadPictures(); result != kMetierOk)
        return result;
    if (const int result = MakePage(); result != kMetierOk)
        return result;
    // The simulator interface is linked, so binding it cannot fail.
    for (std::size_t i = 0; i < kDeclaredLanguages.size(); ++i) {
        if (kDeclaredLanguages[i] != i)
            continue;
        // Resolved into a throwaway copy: only the presence of the texts is tested, and m_model
        // stays untouched.
        const auto copy = k52::platform::CopyZeroedRecord(*m_keyedModel);
        if (!ResolveModelNames(*copy, MetierTextFile(TextFilePath(&kLibraryAnchor, static_cast<int>(i)))))
            return kMetierTextsFailed;
    }
    const std::filesystem::path path = TextFilePath(&kLibraryAnchor, Language());
    if (path.empty())
        return kMetierTextsFailed;
    m_texts = MetierTextFile(path);
    // Names are resolved from the keyed model every time, so that a library
    // closed and initialised again finds its keys.
    m_model = k52::platform::CopyZeroedRecord(*m_keyedModel);
    // A missing text leaves m_model partly resolved, and the model command would still hand it
    // out.
    return ResolveModelNames(*m_model, m_texts) ? kMetierOk : kMetierTextsFailed;
}

int CMetierLibrary::LoadPictures()
{
    // Most sessions draw a library's block in a few places or none: its
    // pictures are decoded where they are first drawn.
    const auto onUse = [this](int id) { return k52::platform::LoadPictureFileOnUse(PicturePath(id)); };
    k52::platform::PictureHandle first = onUse(kFirstBitmap);
    k52::platform::PictureHandle active = onUse(kFirstBitmap);
    k52::platform::PictureHandle extra = onUse(kExtraBitmap);
    // Tested before m_pictures is changed, so a failure keeps the earlier set. On success only
    // three entries are filled, of which 0 and 16 come from the same bitmap.
    if (first.IsNull() || active.IsNull() || extra.IsNull())
        return kMetierPicturesFailed;
    m_pictures.fill({});
    m_pictures[0] = std::move(first);
    m_pictures[16] = std::move(active);
    m_pictures[kMetierPictureExtra] = std::move(extra);
    return kMetierOk;
}

// Creates no widget: it only sets the flag that Page requires, and refuses a second call until
// Close clears it.
int CMetierLibrary::MakePage()
{
    if (m_pageMade)
        return kMetierNoPage;
    // The page is made on its first request (most sessions never open a
    // block's settings), by then in a process with widgets.
    m_pageMade = true;
    return kMetierOk;
}

int CMetierLibrary::Descriptor(const MetierArgs& args) const
{
    // The index is cut to its low byte before the range check, which itself comes before the null
    // check.
    const std::uint8_t index = static_cast<std::uint8_t>(args.descriptorIndex);
    if (index >= kMetierDescriptorCount)
        return kMetierNoDescriptor;
    if (!args.descriptor)
        return kMetierNullPointer;
    *args.descriptor = index == 0 ? ModelTailDescriptor(*m_model) : BuildDescriptor(m_traits.shape);
    return kMetierOk;
}

int CMetierLibrary::Page(MetierPageRecord* record)
{
    if (!record)
        return kMetierNullPointer;
    // m_page is a QPointer and turns null if the widget is deleted elsewhere, for instance by its
    // parent; the next request then makes a new page.
    if (m_pageMade && !m_page && HasWidgetApplication())
        m_page = CreatePage();
    if (!m_pageMade || !m_page)
        return kMetierNoPage;
    record->page = static_cast<QWidget*>(m_page.data());
    // Sets the low byte to 1 and keeps the others: 0x1234 becomes 0x1201.
    record->ready = (record->ready & ~0xFFu) | 1u;
    return kMetierOk;
}

// Pictures, texts, model and parameters are kept; only the page, its flag and the routine's
// registration go.
int CMetierLibrary::Close()
{
    if (m_page)
        delete m_page.data();
    m_page = nullptr;
    m_pageMade = false;
    if (m_traits.routine)
        K52dc37_Retirer_Routine(m_traits.routine);
    return kMetierOk;
}

int CMetierLibrary::Simulation(const MetierArgs& args)
{
    if (!args.infoWords || !args.simuRecord)
        return kMetierNullPointer;
    // Registered before the caller's records are written, so a failure leaves them as they were.
    // Here infoWords is an output, unlike in Initialise.
    const std::uint32_t routine = K52dc37_Enregistrer_Routine(m_traits.routine);
    if (routine == 0)
        return kMetierInterfaceFailed;
    *args.infoWords = m_infoWords;
    *args.simuRecord = MetierSimuRecord{routine, m_traits.simuSize, m_traits.index, 0};
    return kMetierOk;
}

// The rectangle is an output when measuring and an input when drawing, where it is used as
// received.
int CMetierLibrary::Print(const MetierArgs& args)
{
    const MetierPrintRecord* record = args.print;
    if (!record || !record->surface || !record->rect)
        return kMetierNullPointer;
    k52::platform::IDrawSurface& dc = *record->surface;
    const bool measure = args.command == kMetierMeasurePrint;
    if (m_traits.print == PrintStyle::EmptyGrown) {
        if (measure) {
            const k52::platform::SurfaceSize size = dc.MeasureText(u"");
            *record->rect = Grown({0, 0, size.cx, size.cy});
        } else {
            dc.DrawText(record->rect->left, record->rect->top, u"");
        }
        return kMetierOk;
    }
    const MetierTablePrinter printer(PrintTable(), 1);
    if (measure) {
        const k52::platform::SurfaceRect extent = printer.Measure(dc);
        *record->rect = m_traits.print == PrintStyle::TableGrown ? Grown(extent) : extent;
    } else {
        printer.Draw(dc, *record->rect);
    }
    return kMetierOk;
}

int CMetierLibrary::PrintText(const MetierPrintRecord* record) const
{
    if (!record || !record->text)
        return kMetierNullPointer;
    std::string text;
    // The literal must stay equal to kMetierPrintTextKey, which is used only for the report. A
    // missing text is not an error here: the caller gets an empty string.
    if (const std::optional<std::string> found = m_texts.FindBytes(u"11009"))
        text = *found;
    else
        ReportMissingText(Type(), kMetierPrintTextKey, m_texts.path());
    // The terminating zero comes on top of this limit, so the caller's buffer must hold
    // kMetierPrintTextMax + 1 bytes.
    const std::size_t length = std::min(text.size(), kMetierPrintTextMax);
    std::memcpy(record->text, text.data(), length);
    record->text[length] = 0;
    return kMetierOk;
}

int CMetierLibrary::VariableTable(const MetierVariableTable* table) const
{
    // A null table gets the unknown-command code, not the null-pointer one used by the other
    // commands.
    if (!table)
        return kMetierUnknownCommand;
    // The blocks of this framework declare no variable: nothing to copy.
    return kMetierOk;
}

std::u16string CMetierLibrary::PageText(int key) const
{
    if (std::optional<std::u16string> text = m_texts.Find(key))
        return *text;
    ReportMissingText(Type(), key, m_texts.path());
    return {};
}

// With a prefix "abc", id 7005 gives ":/abc/7005.png".
QString CMetierLibrary::PicturePath(int id) const
{
    return QStringLiteral(":/%1/%2.png").arg(QLatin1String(m_traits.resourcePrefix)).arg(id);
}

// Reads the resource at each call and does not go through m_pictures.
QImage CMetierLibrary::Picture(int id) const
{
    return k52::platform::ReadPictureFile(PicturePath(id));
}

}  // namespace metier
