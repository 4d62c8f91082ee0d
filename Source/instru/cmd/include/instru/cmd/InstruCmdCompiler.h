// Families 42, 43 and 45: the compiler passes, the monitoring library's
// operations and the decompilation, repeated with the recorded inputs on the
// executor's worker; their results are dropped.
#pragma once

#include "CodeImage.h"
#include "DeviceRecords.h"
#include "ProgramTable.h"
#include "instru/cmd/InstruCmdBase.h"

#include <array>
#include <memory>
#include <optional>
#include <vector>

// Codes 3 to 7: one class; the code is the compilation kind.
class CInstruCmdCompilation final : public CInstruCmdBase {
public:
    using CInstruCmdBase::CInstruCmdBase;
    ~CInstruCmdCompilation() override;
    int Parse(const pugi::xml_node& element, CInstruStorage& store) override;
    bool Execute(IInstruFrame* frame) override;

    // Without IS41 there is nothing to compile, and extensions that fill no
    // slot compile nothing either.
    bool IsComplete() const override { return m_program != nullptr && Slots().has_value(); }

private:
    using ExtensionSlots = std::array<const DES_X_K5*, 3>;
    // The compiler's three extension slots: the recorded extensions in the
    // order of their slots when all three were recorded; otherwise (a
    // recording that left the empty slots out) each in the slot its family
    // names. Nothing when they do not fit.
    std::optional<ExtensionSlots> Slots() const;

    std::unique_ptr<ProgramTable> m_program;
    std::unique_ptr<CDevVexa> m_controller;
    // The extensions as recorded, in order; null for an empty slot.
    std::vector<std::unique_ptr<DES_X_K5>> m_extensions;
    std::optional<std::uint32_t> m_loops;  // read, never passed
};

// Write, read and read-data of parameters: the target data and a function table.
class CInstruCmdMonitoringData : public CInstruCmdBaseChargeur {
public:
    CInstruCmdMonitoringData(std::int16_t family, std::uint8_t code, QString name);
    ~CInstruCmdMonitoringData() override;
    bool Execute(IInstruFrame* frame) override;

protected:
    int ParseOwn(const pugi::xml_node& element, CInstruStorage& store) override;

    std::vector<std::uint8_t> m_targetData;     // kTargetDataBytes, cleared
    std::vector<BlockInstance*> m_functions;    // up to 2048 owned records
};

#define K52_INSTRU_MONITORING_COMMAND(Class)                                         \
    class Class final : public CInstruCmdMonitoringData {                           \
    public:                                                                         \
        using CInstruCmdMonitoringData::CInstruCmdMonitoringData;                   \
    };
K52_INSTRU_MONITORING_COMMAND(CInstruCmdWriteParam)
K52_INSTRU_MONITORING_COMMAND(CInstruCmdReadParam)
K52_INSTRU_MONITORING_COMMAND(CInstruCmdReadDataParam)
#undef K52_INSTRU_MONITORING_COMMAND

class CInstruCmdReadEcran final : public CInstruCmdBaseChargeur {
public:
    using CInstruCmdBaseChargeur::CInstruCmdBaseChargeur;
    bool Execute(IInstruFrame* frame) override;
};

class CInstruCmdDecompilation final : public CInstruCmdBase {
public:
    CInstruCmdDecompilation(std::int16_t family, std::uint8_t code, QString name);
    ~CInstruCmdDecompilation() override;
    int Parse(const pugi::xml_node& element, CInstruStorage& store) override;
    bool Execute(IInstruFrame* frame) override;

private:
    std::unique_ptr<CodeImage> m_image;
};
