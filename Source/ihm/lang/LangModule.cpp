// A language module: the generated table of its language behind the entry.
#include "LangModule.h"
#include "LangTable.h"

extern const LangTable kModuleTexts;

extern "C" __attribute__((visibility("default"))) std::int32_t LANG_LOAD_STRING(std::uint32_t number,
                                                                              char16_t* buffer,
                                                                              std::int32_t bufferSize)
{
    return CopyLangText(kModuleTexts, number, buffer, bufferSize);
}
