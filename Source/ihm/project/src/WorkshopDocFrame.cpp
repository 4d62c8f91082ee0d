/*
 * Passes the documents' requests on to the controller password check and the firmware update; only
 * a result of 1 counts as success.
 */
#include "project/WorkshopDocFrame.h"

#include "frame/IhmMainFrame.h"
#include "project/ControllerPassword.h"
#include "project/FirmwareUpdate.h"

bool CWorkshopDocFrame::PrepareControllerOperation(int operation)
{
    return CheckTargetPassword(m_frame.GetCurrentDllChargeur(), operation, AskPasswordWithDialog) == 1;
}

bool CWorkshopDocFrame::DownloadFirmware()
{
    return m_firmware.DownloadFirmware({}) == 1;
}
