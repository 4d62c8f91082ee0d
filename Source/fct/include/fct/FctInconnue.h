// A block of a type that this workshop cannot build: a number without a
// class, a plug-in whose library is missing, a macro whose definition was
// not found (type 0xFB83), a number of a later release. It keeps its stored
// type, pins and parameters and writes back the record it read, so the
// program can be reopened where the type is known.
#pragma once

#include "fct/FctBaseFonction.h"

#include <memory>
#include <string>
#include <vector>

class CFctGestFonction;

// The name of the one model record that all unknown blocks share.
inline constexpr char kFctUnknownModelName[] = "INCONNUE";

class CFctInconnue : public CFctStandardFBD<0> {
public:
    explicit CFctInconnue(std::uint16_t storedType = 0);
    ~CFctInconnue() override;

    std::uint16_t GetType() const override { return m_storedType; }
    bool IsUnknown() const override { return true; }
    bool IsUnavailable() override { return true; }
    k52::platform::PictureHandle GetIconBitmap() override { return {}; }
    k52::platform::PictureHandle GetPicture(int) override { return {}; }
    k52::platform::PictureHandle GetActivePicture(int) override { return {}; }
    bool HasActivePicture(int) override { return false; }
    int GetPictureCount() override { return 0; }
    int GetPictureIndex() override { return 0; }
    QString GetName() override { return {}; }
    QString GetChoiceName(std::uint8_t) override { return {}; }

    // Each unknown block describes its own pins in a model record of its own.
    int LoadModel() override;
    void FreeModel() override {}
    BlockModelRecord* GetModel() const override { return m_model; }
    void InitInstance() override;

    int SerializeInputs(CBaseBuffer& stream) override;
    int SerializeOutputs(CBaseBuffer& stream) override;
    void SerializeParams(CBaseBuffer& stream, bool quiet) override;
    void SerializeFamilyWord(CBaseBuffer& stream) override;
    // A macro read without its definition takes its inner blocks.
    void PostLoad(CBaseBuffer& stream) override;

    // The stand-in of a macro is loaded as the macro would be.
    bool HoldsInnerBlocks() const override { return StandsForMacro(); }
    std::uint32_t GetStoredInnerListId() const override { return m_storedInnerListId; }
    void ReportErrorAndRemove() override;
    CFctInfo* GetTypeUsage() override;

    // The parameter and parameter-output names as read (written back so).
    const std::vector<std::string>& GetParamNames() const { return m_paramNames; }
    const std::vector<std::string>& GetPsNames() const { return m_psNames; }

private:
    int ReadPins(CBaseBuffer& stream, int group);
    bool StandsForMacro() const;
    void TakeInnerBlocks();

    std::uint16_t m_storedType;
    // The tail of the macro's record as read: its definition's id (written
    // back as it was), the id of its inner-block list, then the blocks,
    // kept to be written back; no walk of the program enters them.
    std::uint32_t m_storedDefinitionId = 0;
    std::uint32_t m_storedInnerListId = 0;
    std::unique_ptr<CFctGestFonction> m_innerBlocks;
    BlockModelRecord* m_model = nullptr;
    std::vector<std::string> m_paramNames;
    std::vector<std::string> m_psNames;
};
