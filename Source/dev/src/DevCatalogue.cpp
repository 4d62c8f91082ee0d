/*
 * Holds the devices and choice groups of a catalogue, finds them by reference or number, and
 * copies one device's description to its equivalents. It also gives the file parsers their token
 * readers for dotted versions, references and fixed words, several of which throw with the token
 * counter when the text does not fit. Once the devices are filled, RegisterDescriptions hands
 * their records to the block-model library.
 */
#include "dev/DevCatalogue.h"

#include "base/BaseLoader.h"
#include "dev/DevExtension.h"
#include "dev/DevServices.h"
#include "dev/DevText.h"
#include "dev/DevVexa.h"

#include <memory>

namespace {

// Digits, '.', digits ... (count numbers); false when the text is not of that form.
template <std::size_t N>
bool ParseDottedNumbers(const QString& text, std::array<std::uint8_t, N>& out)
{
    qsizetype position = 0;
    for (std::size_t i = 0; i < N; ++i) {
        if (i > 0) {
            if (position >= text.size() || text[position] != u'.')
                return false;
            ++position;
        }
        const qsizetype start = position;
        std::uint32_t value = 0;
        while (position < text.size() && text[position] >= u'0' && text[position] <= u'9') {
            value = value * 10 + (text[position].unicode() - u'0');
            // Masking at every digit keeps the next multiplication by 10 inside 32 bits however
            // long the number is, and leaves the low 8 bits right. 300 ends up as 44.
            value &= 0xFFFFFF;  // only the low 8 bits are kept
            ++position;
        }
        // Each number needs at least one digit, so an empty token or "1." is refused.
        if (position == start)
            return false;
        out[i] = static_cast<std::uint8_t>(value & 0xFF);
    }
    return true;
}

}  // namespace

CDevCatalogue::CDevCatalogue() : CBaseGestObjet(true) {}

CDevCatalogue::~CDevCatalogue()
{
    CDevCatalogue::Clear();
}

void CDevCatalogue::Clear()
{
    m_categories.DeleteAll();
    DeleteAll();
    CloseFile();
}

CDevBase* CDevCatalogue::FindDevice(const QString& reference, std::uint32_t kind) const
{
    // A kind of 0 accepts every kind. If a reference occurs twice, the first device in list order
    // wins.
    for (CBaseObjet* object : Elements()) {
        auto* device = dynamic_cast<CDevBase*>(object);
        if (device && device->GetReference() == reference && (kind == 0 || device->GetKind() == kind))
            return device;
    }
    return nullptr;
}

CDevGroupe* CDevCatalogue::FindGroupe(std::int32_t number) const
{
    for (CBaseObjet* object : m_categories.Elements()) {
        auto* group = dynamic_cast<CDevGroupe*>(object);
        if (group && group->number == number)
            return group;
    }
    return nullptr;
}

void CDevCatalogue::PropagateToEquivalents(CDevBase* device, const std::vector<CDevBase*>& group, bool textsOnly)
{
    if (!device)
        return;
    for (CDevBase* other : group) {
        // The source device may itself be in the group, as it is when a parser passes the whole
        // equivalence list, and must not be copied onto itself.
        if (!other || other == device)
            continue;
        // In this mode only the texts are copied, and the other description fields of the
        // equivalent stay as they are.
        if (textsOnly) {
            other->CopyTexts(*device, false);
            continue;
        }
        auto* controller = dynamic_cast<CDevVexa*>(other);
        // Each equivalent keeps its own catalogue number, the key it is registered under.
        const std::uint32_t number = controller ? controller->Record().Compat : 0;
        other->CopyDescriptionFrom(*device);
        if (controller) {
            // The number goes back into both the working and the pristine record before the mode
            // is selected, so neither can end up with the number of the device copied from.
            controller->Record().Compat = number;
            controller->PristineRecord().Compat = number;
            controller->SelectOperatingMode(0);
        }
    }
}

void CDevCatalogue::ThrowRegisterError(const QString& reference) const
{
    ThrowError(CBaseCatalogException::kRegisterRefused, reference, {});
}

void CDevCatalogue::ThrowPerformanceError(std::uint32_t category) const
{
    ThrowError(CBaseCatalogException::kPerformanceRefused, QString::number(category), {});
}

// --- reading helpers ------------------------------------------------------------------

std::array<std::uint8_t, 2> CDevCatalogue::NextPair(bool moreExpected)
{
    const QString token = NextToken(moreExpected);
    std::array<std::uint8_t, 2> pair{};
    // A token that is not two numbers joined by a dot stops the load here, so callers can use the
    // pair without a check.
    if (!ParseDottedNumbers(token, pair))
        ThrowBadString(token, GetTokenCounter());
    return pair;
}

std::array<std::uint8_t, 3> CDevCatalogue::NextTriple(bool moreExpected)
{
    const QString token = NextToken(moreExpected);
    std::array<std::uint8_t, 3> triple{};
    if (!ParseDottedNumbers(token, triple))
        ThrowBadString(token, GetTokenCounter());
    return triple;
}

void CDevCatalogue::CheckReference(const QString& reference) const
{
    // Also bounds the length, so a reference that passes has between 1 and kMaxReference
    // characters.
    if (reference.isEmpty() || reference.size() > kMaxReference)
        ThrowBadString(reference, GetTokenCounter());
}

// --- word tables ----------------------------------------------------------------------------

std::uint32_t CDevCatalogue::ParseValueWidth(const QString& word) const
{
    // The result is a width in bytes: U8 gives 1, U16 gives 2 and U32 gives 4. Another word
    // throws.
    if (word == u"U8")
        return 1;
    if (word == u"U16")
        return 2;
    if (word == u"U32")
        return 4;
    ThrowBadString(word, GetTokenCounter());
}

std::uint32_t CDevCatalogue::ParseYesNo(const QString& word) const
{
    if (word == u"YES")
        return 1;
    if (word == u"NO")
        return 0;
    ThrowBadString(word, GetTokenCounter());
}

std::uint32_t CDevCatalogue::ParseConnectionKind(const QString& word)
{
    // Unlike ParseYesNo, this does not refuse an unknown word: it counts as 0.
    return word == u"EN_BARETTE" ? 1 : 0;
}

std::uint32_t CDevCatalogue::ParseExtensionFamily(const QString& word)
{
    // A family word that is not listed is accepted and falls into kDevFamilyOther.
    if (word == u"XCS1")
        return kDevFamilyXcs1;
    if (word == u"XCS2")
        return kDevFamilyXcs2;
    if (word == u"XNCONT")
        return kDevFamilyXncont;
    return kDevFamilyOther;
}

// --- registration with the block-model library ------------------------------------------

void CDevCatalogue::RegisterDescriptions()
{
    // Without a library there is nothing to register with, and that is not an error.
    IDevModelLibrary* library = GetDevModelLibrary();
    if (!library)
        return;
    for (CBaseObjet* object : Elements()) {
        if (auto* controller = dynamic_cast<CDevVexa*>(object)) {
            const std::uint32_t number = controller->GetCatalogueNumber();
            // A new number is expected to be missing from the library, so error display is turned
            // off for the lookup. The former setting is put back afterwards, whatever it was.
            const bool display = library->GetErrorDisplay();
            library->SetErrorDisplay(false);
            const bool known = library->GetModeleK5(number);
            library->SetErrorDisplay(display);
            // A number the library already has keeps its present record, which lets a catalogue be
            // registered again without a refusal.
            if (known)
                continue;
            // The library's copy carries the name; the catalogue entry keeps its own record.
            auto record = std::make_unique<DES_K7>(controller->Record());
            k52::dev::WriteFixedText(record->NomK7, sizeof record->NomK7, controller->GetName());
            if (!library->AddModeleK5(number, *record))
                ThrowRegisterError(controller->GetReference());
        } else if (auto* extension = dynamic_cast<CDevExtension*>(object)) {
            DES_X_K5& record = extension->Record();
            // Unlike for controllers, the name is written into the extension's own record, which
            // is then passed on directly.
            k52::dev::WriteFixedText(record.NomX, sizeof record.NomX, extension->GetName());
            const auto family = static_cast<std::uint8_t>(record.TypeX);
            // The library refuses a second record under one key: ask first.
            const bool display = library->GetErrorDisplay();
            library->SetErrorDisplay(false);
            // Extensions are keyed by family and reference together, so one reference may occur in
            // two families.
            const bool known = library->GetModeleX(family, record.Reference);
            library->SetErrorDisplay(display);
            if (!known && !library->AddModeleX(family, record.Reference, record))
                ThrowRegisterError(extension->GetReference());
        }
    }
}

void RegisterDevObjectCreators()
{
    // Each creator ignores its arguments and returns a new, default-built object of the kind it is
    // registered under.
    RegisterObjectCreator(kDevKindVexa, [](const BaseCreateArgs&) -> CBaseObjet* { return new CDevVexa; });
    RegisterObjectCreator(kDevKindExtension, [](const BaseCreateArgs&) -> CBaseObjet* { return new CDevExtension; });
}
