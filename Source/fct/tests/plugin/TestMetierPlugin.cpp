// The test plug-in library: an eight-step cam block of ours.
#include "TestMetierPlugin.h"

#include <QApplication>
#include <QLabel>

#include <cstring>
#include <string>

namespace {

// Shared by the whole process: TestMetier_SetParams writes it, and TestMetier_GetParams and
// TestMetier_PrintText read it.
std::int32_t g_steps = 8;

void Text(std::uint8_t* field, const char* text)
{
    // The added 1 copies the closing zero, so "Sens" needs 5 bytes in the field.
    std::memcpy(field, text, std::strlen(text) + 1);
}

void Name(char* field, const char* text)
{
    std::memcpy(field, text, std::strlen(text) + 1);
}

}  // namespace

extern "C" {

int TestMetier_Model(BlockModelRecord* record)
{
    // Must come before the fields are filled, since it wipes the whole record; whatever is not set
    // below stays zero.
    std::memset(record, 0, sizeof *record);
    Name(record->name, "CAME_TEST");
    record->typeCode = kTestMetierType;
    record->instanceFlag = 1;
    record->inputCount = 2;
    record->outputCount = 3;
    record->psCount = 1;
    record->parameterCount = 2;
    Name(record->inputs[0].name, "I1L_MARCHE");
    Name(record->inputs[1].name, "I2L_RAZ");
    Name(record->outputs[0].name, "O1R_SORTIE_1");
    Name(record->outputs[1].name, "O2R_SORTIE_2");
    Name(record->outputs[2].name, "O3R_SORTIE_3");
    Name(record->ps[0].name, "O4R_PAS_COURANT");
    Name(record->parameters[0].name, "P1_NUMERO_VOIE");
    Name(record->parameters[1].name, "P2_NOMBRE_DE_PAS");
    // Matches the starting value of g_steps, so the model and the parameters agree before any are
    // set.
    record->parameters[1].defaultValue = 8;
    for (int i = 0; i < 2; ++i)
        record->inputs[i].kind = 2;
    for (int i = 0; i < 3; ++i)
        record->outputs[i].kind = 2;
    record->ps[0].kind = 5;
    record->parameters[0].kind = 5;
    record->parameters[1].kind = 5;
    return 1;
}

int TestMetier_SimuDescriptor(std::uint32_t* words)
{
    const std::uint32_t descriptor[5] = {0, 2, 0, 1, 0};
    std::memcpy(words, descriptor, sizeof descriptor);
    return 1;
}

int TestMetier_Descripteur(int category, std::uint8_t* descriptor)
{
    // Other categories leave the descriptor untouched. Success is 0 here, where the model and the
    // parameter description return 1.
    if (category != 1)
        return 7;
    std::memset(descriptor, 0, 44);
    // Low byte first: 0x9A01 is stored as 0x01, then 0x9A.
    descriptor[0] = static_cast<std::uint8_t>(kTestMetierType & 0xFF);
    descriptor[1] = static_cast<std::uint8_t>(kTestMetierType >> 8);
    descriptor[39] = 2;
    return 0;
}

int TestMetier_Infos(std::uint8_t* infos)
{
    // The caller's buffer must hold all 17368 bytes.
    std::memset(infos, 0, 17368);
    infos[2] = 1;  // one choice
    infos[4] = 1;  // one value
    std::uint8_t* choice = infos + 8;
    Text(choice, "Sens");
    choice[36] = 1;
    // Each option is a value byte followed by its text, 33 bytes apart: "Avant" has value 0 at 41,
    // "Arriere" value 1 at 74 with its text at 75.
    choice[41] = 0;
    Text(choice + 42, "Avant");
    choice[41 + 33] = 1;
    Text(choice + 41 + 33 + 1, "Arriere");
    std::uint8_t* value = infos + 9528;
    Text(value, "Pas");
    value[36] = 2;
    return 1;
}

void TestMetier_SetParams(const ParamBlock* block)
{
    // Only entry 1 is kept; entry 0 is not read.
    g_steps = block->Entries[1].Val;
}

void TestMetier_GetParams(ParamBlock* block)
{
    block->Entries[1].Val = g_steps;
}

void TestMetier_Page(void** record)
{
    // The page lives for the run, as the library's own pages do.
    static QApplication* application = [] {
        // Qt allows one application object per process, so an existing one is used and nothing is
        // created.
        if (QApplication::instance())
            return static_cast<QApplication*>(nullptr);
        // QApplication keeps references to argc and argv, so they must live as long as it does.
        static int argc = 1;
        static char name[] = "K52TestMetier";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    (void)application;
    // Built after the application, which a widget requires. Later calls return this same label, so
    // the caller must not delete it.
    static QLabel* page = [] {
        auto* label = new QLabel(QStringLiteral("Came de test"));
        label->setObjectName(QStringLiteral("TestMetierPage"));
        return label;
    }();
    record[0] = page;
    record[1] = nullptr;
    record[2] = nullptr;
}

void TestMetier_PrintText(char16_t* buffer)
{
    const std::u16string text = u"Came : " + std::u16string(1, char16_t(u'0' + (g_steps % 10))) + u" pas";
    // With 8 steps the text has 12 characters, so 13 units with the closing zero, 26 bytes, are
    // written.
    std::memcpy(buffer, text.c_str(), (text.size() + 1) * sizeof(char16_t));
}

void TestMetier_MeasurePrint(k52::platform::IDrawSurface* dc, k52::platform::SurfaceRect* rect)
{
    // Twice the text height leaves room between the text at the top and the line that
    // TestMetier_DrawPrint puts on the bottom edge.
    const k52::platform::SurfaceSize size = dc->MeasureText(u"Came de test");
    *rect = {0, 0, size.cx, 2 * size.cy};
}

void TestMetier_DrawPrint(k52::platform::IDrawSurface* dc, const k52::platform::SurfaceRect* rect)
{
    dc->DrawText(rect->left, rect->top, u"Came de test");
    dc->DrawLine(rect->left, rect->bottom, rect->right, rect->bottom);
}

int TestMetier_Picture(int i, int* width, int* height)
{
    // Out of range, neither size is written.
    if (i < 0 || i >= kTestMetierPictures)
        return -1;
    // The 33rd is the icon; the active set repeats the first but for picture 1.
    *width = i == 32 ? 32 : 43;
    *height = *width;
    // Picture 18 returns 2, sharing the identity of picture 2, while 17 and 32 keep their own.
    if (i >= 16 && i < 32 && i != 17)
        return i - 16;
    return i;
}

int TestMetier_HasVariables()
{
    return 0;
}

}  // extern "C"
