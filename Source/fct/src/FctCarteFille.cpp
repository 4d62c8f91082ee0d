/*
 * Gets the CProgCarteFille of the active project, or null without one.
 */
#include "fct/FctCarteFille.h"

#include "fct/FctServices.h"

CProgCarteFille* GetActiveCarteFille()
{
    IFctDocument* document = GetActiveProjetDoc();
    return document ? document->GetCarteFille() : nullptr;
}
