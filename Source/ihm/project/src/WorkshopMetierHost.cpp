#include "project/WorkshopMetierHost.h"

#include "doc/DocHosts.h"
#include "platform/ui/Dialog.h"

bool CWorkshopMetierHost::ShowList(const QStringList& lines, std::uint32_t questionText)
{
    return m_dialogs.ShowList(lines, questionText) == k52::ui::kIdOk;
}
