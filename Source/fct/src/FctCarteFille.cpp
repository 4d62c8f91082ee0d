// The message records and Modbus requests of the daughter-board configuration.
#include "fct/FctCarteFille.h"

#include "fct/FctServices.h"

#include <algorithm>
#include <cstring>

void InitMessageRecord(MessageRecord& record, bool datalogging, int toFile)
{
    record.fill(0xFF);
    SetMessageKind(record, datalogging ? (toFile == 1 ? 4u : 2u) : kMessageKindUnset);
}

std::uint32_t GetMessageKind(const MessageRecord& record)
{
    std::uint32_t kind = 0;
    for (int i = 3; i >= 0; --i)
        kind = (kind << 8) | record[kMessageKindOffset + static_cast<std::size_t>(i)];
    return kind;
}

void SetMessageKind(MessageRecord& record, std::uint32_t kind)
{
    for (std::size_t i = 0; i < 4; ++i)
        record[kMessageKindOffset + i] = static_cast<std::uint8_t>(kind >> (8 * i));
}

bool CompareModbusBlock(const FctModbusClient* a, const FctModbusClient* b)
{
    return a && b && *a == *b;
}

IFctCarteFille* GetActiveCarteFille()
{
    IFctDocument* document = GetActiveProjetDoc();
    return document ? document->GetCarteFille() : nullptr;
}
