#include "doc/DocFileSections.h"

#include "doc/IhmProjetDoc.h"

#include <array>

namespace {

std::array<DocSectionFactory, kDocSectionCount>& Factories()
{
    static std::array<DocSectionFactory, kDocSectionCount> factories;
    return factories;
}

DocFileServices g_fileServices;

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
        if (const DocSectionFactory& make = GetDocSectionFactory(section))
            part = make(*this);
    }
    return part.get();
}

void CIhmProjetDoc::SetFileSection(DocSection section, std::unique_ptr<IDocFileSection> part)
{
    m_fileSections[static_cast<std::size_t>(section)] = std::move(part);
}
