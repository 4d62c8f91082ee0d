/*
 * Looks up texts by resource number and shares one message object, built on first use.
 */
#include "dll/DllTexts.h"

#include "base/BaseUserInteraction.h"

QString DllText(std::uint32_t number)
{
    return LoadResString(number);
}

CShellMessages& DllMessages()
{
    static CShellMessages messages([](std::uint32_t number) { return DllText(number); });
    return messages;
}
