/*
 * Turns a list of type words into a controller description: the list's length becomes the input
 * count, and word i becomes the sole type of input i.
 */
#include "FctTestControllers.h"

#include "dev/DevVexa.h"

#include <cstring>

std::shared_ptr<CDevVexa> MakeTestController(std::initializer_list<const char*> inputTypeWords)
{
    auto controller = std::make_shared<CDevVexa>();
    DES_K7& record = controller->Record();
    record.Nb_e = static_cast<std::uint8_t>(inputTypeWords.size());
    int i = 0;
    for (const char* word : inputTypeWords) {
        record.TabEK7[i].NbTypes = 1;
        std::strncpy(record.TabEK7[i].NomType[0], word, sizeof record.TabEK7[i].NomType[0] - 1);
        ++i;
    }
    return controller;
}
