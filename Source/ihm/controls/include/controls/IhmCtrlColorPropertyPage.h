// The base of every property page: the page in the button-face colour, its
// static controls (labels, group captions, read-only fields) in the page's
// colours; the other controls keep their own. It handles no data: the
// derived pages do.
#pragma once

#include <cstdint>

#include "platform/ui/PropertySheet.h"

class CIhmCtrlColorPropertyPage : public k52::ui::PropertyPage {
    Q_OBJECT
public:
    // The caption is the text of `captionId` (none for 0).
    explicit CIhmCtrlColorPropertyPage(int templateId = 0, std::uint32_t captionId = 0, QWidget* parent = nullptr);

    int TemplateId() const { return m_templateId; }

    // Gives the page's statics the page colours; run when the page shows,
    // and by pages that add statics later.
    void ColourStatics();

protected:
    void showEvent(QShowEvent* event) override;

private:
    int m_templateId;
};
