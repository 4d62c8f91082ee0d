// What plug-in blocks ask of the bridge of their function-block library: one
// bridge per loaded library, which knows the library's block type number,
// its pictures and its command entry. The toolchain bridges implement it.
#pragma once

#include "BlockInstance.h"
#include "platform/DrawSurface.h"
#include "platform/Picture.h"

#include <QString>

#include <array>
#include <cstdint>

// The four words of the simulation descriptor that blocks read (by index 1
// to 4; word 0 is the library's own).
struct FctMetierSimuDescriptor {
    std::array<std::uint32_t, 5> words{};
};

// The library's own parameter page: a record of native pointers that only
// the library and the parameter dialog understand (the page widget first).
struct FctMetierPage {
    void* widget = nullptr;
    void* context = nullptr;
    void* reserved = nullptr;
};

inline constexpr std::size_t kMetierDescriptorSize = 44;
inline constexpr std::size_t kMetierInfosSize = 17368;
inline constexpr std::size_t kMetierPrintTextSize = 2048;
inline constexpr int kMetierPicturesPerSet = 16;

class IFctDllMetier {
public:
    virtual ~IFctDllMetier() = default;

    virtual std::uint16_t GetType() const = 0;
    // False when the descriptor cannot be read.
    virtual bool GetSimuDescriptor(FctMetierSimuDescriptor& descriptor) = 0;
    // The 44-byte descriptor of a performance category; 0 read, 7 none.
    virtual int GetDescripteur(int category, std::uint8_t* descriptor) = 0;
    // The 17368-byte parameter description; non-zero when read.
    virtual int ReadInfos4(std::uint8_t* infos) = 0;
    virtual void SetParams(const ParamBlock& block) = 0;
    virtual void GetParams(ParamBlock& block) = 0;
    virtual void GetPage(FctMetierPage& page) = 0;
    // The print text of the parameters last set, into 2048 UTF-16 units (a
    // first unit of 256 or more means the buffer holds 8-bit text).
    virtual void GetParamPrintText(char16_t* buffer) = 0;
    virtual k52::platform::SurfaceRect MeasureParamPrint(k52::platform::IDrawSurface& dc) = 0;
    virtual void DrawParamPrint(k52::platform::IDrawSurface& dc, const k52::platform::SurfaceRect& rect) = 0;
    // Pictures: i of the first set of 16, i of the second set, the 33rd.
    virtual k52::platform::PictureHandle GetBitmap(int i) = 0;
    virtual k52::platform::PictureHandle GetBitmapSet1(int i) = 0;
    virtual k52::platform::PictureHandle GetBitmapExtra() = 0;
    // The library's table of document variables, by block instance key.
    virtual bool HasVariables() = 0;
    virtual std::uint32_t GetVariableFlags(std::uint32_t key) = 0;
    virtual void WriteVariables(std::uint32_t key) = 0;
    virtual void ReadVariables(std::uint32_t key) = 0;
    // 0 when the library accepts the block's parameters.
    virtual int ExchangeVariables(const ParamBlock& block, std::uint32_t key) = 0;
    // The library's binary file for a controller family; false when none.
    virtual bool GetBinaryFile(std::uint8_t family, QString& path) = 0;
};
