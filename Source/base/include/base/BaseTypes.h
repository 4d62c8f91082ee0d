// Small value types and codes shared by the object model and its streams.
#pragma once

#include <cstdint>

// A rectangle as the stream stores it: left, top, right, bottom.
struct BaseRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    friend bool operator==(const BaseRect&, const BaseRect&) = default;
};

// A point or a size: x then y (cx then cy).
struct BasePoint {
    int32_t x = 0;
    int32_t y = 0;
    friend bool operator==(const BasePoint&, const BasePoint&) = default;
};

// Medium codes of a stream: what the loader is reading from.
inline constexpr uint32_t kBaseMediumFile = 2;        // files and undo snapshots
inline constexpr uint32_t kBaseMediumTransfer = 128;  // clipboard, drag, macro export

// Kind codes. The top bits give the family: 0x1xxxxxxx windows whose saved
// state is an object, 0x2xxxxxxx data objects, 0x4xxxxxxx graphic objects,
// 0x8xxxxxxx object lists.
namespace BaseKind {
inline constexpr uint32_t kWindowFamily = 0x10000000;

inline constexpr uint32_t kEditView = 0x10000001;
inline constexpr uint32_t kSupervisionView = 0x10000002;
inline constexpr uint32_t kFaceAvantBar = 0x10000004;
inline constexpr uint32_t kFunctionBar = 0x10000008;
inline constexpr uint32_t kLdParamView = 0x10000100;
inline constexpr uint32_t kMacroView = 0x10004000;
inline constexpr uint32_t kPreviewView = 0x10010000;

inline constexpr uint32_t kSerialiseList = 0x20000000;
inline constexpr uint32_t kBuffer = 0x20000001;
inline constexpr uint32_t kFile = 0x20000002;
inline constexpr uint32_t kBlock = 0x20000004;
inline constexpr uint32_t kGraphe = 0x20000007;
inline constexpr uint32_t kGestLien = 0x20000008;
inline constexpr uint32_t kMetierBlock = 0x2000000d;
inline constexpr uint32_t kLien = 0x20000010;
inline constexpr uint32_t kHisto = 0x20000011;
inline constexpr uint32_t kGestHisto = 0x20000012;
inline constexpr uint32_t kMacroDef = 0x20000017;
inline constexpr uint32_t kGestFonction = 0x20000018;

inline constexpr uint32_t kGfxObjet = 0x40000000;  // bit 30 marks every graphic
inline constexpr uint32_t kGfxSelection = 0x40000010;
inline constexpr uint32_t kGfxFonction = 0x40000020;
inline constexpr uint32_t kGfxComment = 0x40000080;
inline constexpr uint32_t kGfxNumBlock = 0x40000200;
inline constexpr uint32_t kGfxConnexion = 0x40000100;
inline constexpr uint32_t kGfxLien = 0x40004000;
inline constexpr uint32_t kGfxMacroConnexion = 0x40800000;

inline constexpr uint32_t kGestObjet = 0x80000000;
inline constexpr uint32_t kGfxGestObjet = 0x80000001;
inline constexpr uint32_t kGfxGestSelection = 0x80000002;
inline constexpr uint32_t kListAbonne = 0x80000003;
inline constexpr uint32_t kGfxGestVue = 0x80000004;
}  // namespace BaseKind
