// The frame as the workshop's project document sees it: the controller's
// password checked before each controller operation on the frame's loader
// bridge, and the software update the document offers before a write.
#pragma once

#include "frame/FrameDocHost.h"

class CFirmwareUpdate;
class CIhmMainFrame;

class CWorkshopDocFrame : public CFrameDocHost {
public:
    CWorkshopDocFrame(CIhmMainFrame& frame, CFirmwareUpdate& firmware)
        : CFrameDocHost(frame), m_frame(frame), m_firmware(firmware)
    {
    }
    bool PrepareControllerOperation(int operation) override;
    bool DownloadFirmware() override;

private:
    CIhmMainFrame& m_frame;
    CFirmwareUpdate& m_firmware;
};
