// The document's view of a loaded plug-in library: its model version and
// name for the compatibility checks, and its entry of the plug-in table for
// a write or a simulation.
#pragma once

#include <cstdint>

#include "dll/DllMetier.h"
#include "doc/DocHosts.h"
#include "doc/DocTargetHosts.h"

class CDocPluginLibrary : public IDocPluginLibrary {
public:
    explicit CDocPluginLibrary(CDllMetier& metier) : m_metier(metier) {}
    void GetModeleVersion(std::uint8_t& major, std::uint8_t& minor, std::uint8_t& build) override
    {
        m_metier.GetModeleVersion(major, minor, build);
    }
    QString GetModeleName() override { return m_metier.GetModeleName(); }
    void GetVersion(std::uint8_t& version, std::uint8_t& index) override { m_metier.GetVersion(version, index); }

private:
    CDllMetier& m_metier;
};

class CDocMetierDef : public IDocMetierDef {
public:
    explicit CDocMetierDef(CDllMetier& metier) : m_metier(metier), m_library(metier) {}

    std::uint16_t GetType() const override { return m_metier.GetNumGene(); }
    std::uint8_t GetVersion() const override;
    std::uint8_t GetIndex() const override;
    IDocPluginLibrary* GetLibrary() override { return &m_library; }
    QString GetBinaryPath(const CDevVexa& controller) override;
    void AddEntry(std::uint8_t* entry, std::uint32_t binaryLength) override;
    std::array<std::uint8_t, 3> GetSimuDescriptor() override;
    std::uint32_t GetLibraryIndex() const override { return m_metier.GetSimuRecord().routine; }

private:
    CDllMetier& m_metier;
    CDocPluginLibrary m_library;
};

// Whether the program can use the library: the document's check of its
// model against the simulator interface's version.
bool IsDllMetierCompatible(CDllMetier& metier);
