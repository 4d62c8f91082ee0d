// The entries of the test plug-in library K52TestMetier.so: a small
// function-block library of ours with a model, descriptors, a parameter
// description, 33 pictures, a page widget, a print text and a print-out.
#pragma once

#include "BlockInstance.h"
#include "BlockModelRecord.h"
#include "platform/DrawSurface.h"

#include <cstdint>

inline constexpr std::uint16_t kTestMetierType = 0x9A01;
inline constexpr int kTestMetierPictures = 33;

#define TEST_METIER_ENTRY __attribute__((visibility("default")))

extern "C" {
TEST_METIER_ENTRY int TestMetier_Model(BlockModelRecord* record);
TEST_METIER_ENTRY int TestMetier_SimuDescriptor(std::uint32_t* words);
TEST_METIER_ENTRY int TestMetier_Descripteur(int category, std::uint8_t* descriptor);
TEST_METIER_ENTRY int TestMetier_Infos(std::uint8_t* infos);
TEST_METIER_ENTRY void TestMetier_SetParams(const ParamBlock* block);
TEST_METIER_ENTRY void TestMetier_GetParams(ParamBlock* block);
// The page record: the page widget (a QWidget), then two unused pointers.
TEST_METIER_ENTRY void TestMetier_Page(void** record);
TEST_METIER_ENTRY void TestMetier_PrintText(char16_t* buffer);
TEST_METIER_ENTRY void TestMetier_MeasurePrint(k52::platform::IDrawSurface* dc, k52::platform::SurfaceRect* rect);
TEST_METIER_ENTRY void TestMetier_DrawPrint(k52::platform::IDrawSurface* dc, const k52::platform::SurfaceRect* rect);
// Picture i (0 to 32): its identity (equal identities, one picture) and size.
TEST_METIER_ENTRY int TestMetier_Picture(int i, int* width, int* height);
TEST_METIER_ENTRY int TestMetier_HasVariables();
}
