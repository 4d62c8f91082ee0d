/*
 * Hands the document its separately stored file sections, making each one on first request and
 * keeping it in the document's own slot. A registered factory takes precedence; without one a
 * plain data section is built. The typed getters use the same lookup and then unwrap the data, so
 * they yield null when a factory supplied another kind of section. Factories are shared by the
 * whole program, and one registered after a document has made its section leaves that section
 * unchanged.
 */
#include "doc/DocFileSections.h"

#include "doc/IhmProjetDoc.h"

#include "base/ProgCarteFille.h"
#include "doc/GfxGestBitmap.h"
#include "doc/IhmPrintInfo.h"

#include <array>

namespace {

std::array<DocSectionFactory, kDocSectionCount>& Factories()
{
    // Built on first call, so registering a factory from another file's static initialiser works
    // in any initialisation order.
    static std::array<DocSectionFactory, kDocSectionCount> factories;
    return factories;
}

DocFileServices g_fileServices;

std::unique_ptr<IDocFileSection> MakeDataSection(DocSection section)
{
    switch (section) {
    case DocSection::kCarteFille:
        return std::make_unique<DocDataSection<CProgCarteFille>>();
    case DocSection::kPrintInfo:
        return std::make_unique<DocDataSection<CIhmPrintInfo>>();
    case DocSection::kPictures:
        return std::make_unique<DocDataSection<CGfxGestBitmap>>();
    }
    return nullptr;
}

template <class Data>
Data* DataOf(IDocFileSection* section)
{
    // The cast of a null section is null too, so callers need no check before this.
    auto* data = dynamic_cast<DocDataSection<Data>*>(section);
    return data ? &data->GetData() : nullptr;
}

}  // namespace

void SetDocSectionFactory(DocSection section, DocSectionFactory factory)
{
    Factories()[static_cast<std::size_t>(section)] = std::move(factory);
}

const DocSectionFactory& GetDocSectionFactory(DocSection section)
{
    return Factories()[static_cast<std::size_t>(section)];
}

void SetDocFileServices(const DocFileServices& services)
{
    g_fileServices = services;
}

const DocFileServices& GetDocFileServices()
{
    return g_fileServices;
}

IDocFileSection* CIhmProjetDoc::GetFileSection(DocSection section)
{
    auto& part = m_fileSections[static_cast<std::size_t>(section)];
    if (!part) {
        const DocSectionFactory& make = GetDocSectionFactory(section);
        // A factory that returns null leaves the slot empty, and the next request calls it again.
        part = make ? make(*this) : MakeDataSection(section);
    }
    return part.get();
}

CProgCarteFille* CIhmProjetDoc::GetCarteFille()
{
    return DataOf<CProgCarteFille>(GetFileSection(DocSection::kCarteFille));
}

CIhmPrintInfo* CIhmProjetDoc::GetPrintInfo()
{
    return DataOf<CIhmPrintInfo>(GetFileSection(DocSection::kPrintInfo));
}

CGfxGestBitmap* CIhmProjetDoc::GetPictures()
{
    return DataOf<CGfxGestBitmap>(GetFileSection(DocSection::kPictures));
}

void CIhmProjetDoc::SetFileSection(DocSection section, std::unique_ptr<IDocFileSection> part)
{
    // Destroys the section held before, so pointers obtained earlier from the getters become
    // invalid.
    m_fileSections[static_cast<std::size_t>(section)] = std::move(part);
}
