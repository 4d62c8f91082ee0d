/*
 * A square diagram graphic that stores the id of a wizard and runs that wizard's dialog when
 * instantiated.
 */
#include "gfx/GfxWizard.h"

#include "base/BaseBuffer.h"
#include "fct/FctGestModele.h"
#include "fct/FctWizard.h"
#include "gfx/GfxKinds.h"

CGfxWizard::CGfxWizard() : CGfxObjet(gfxkind::kWizard)
{
    m_rect = {0, 0, kSize, kSize};
}

CGfxWizard::~CGfxWizard()
{
    LeaveOwner();
}

bool CGfxWizard::Serialize(CBaseBuffer& stream)
{
    CGfxObjet::Serialize(stream);
    if (stream.IsStoring())
        return stream.WriteWord(m_wizardId);
    stream.RequireBytes(2);
    return stream.ReadWord(m_wizardId);
}

uint32_t CGfxWizard::GetMaskKind() const
{
    return BaseKind::kGfxFonction;
}

int CGfxWizard::Instantiate(CBaseGestObjet& list)
{
    // Looked up by id on each call, so no pointer is kept; an id without a wizard gives 0.
    CFctBaseWizard* wizard = CFctGestModele::Instance().FindWizard(m_wizardId);
    return wizard ? wizard->RunDialog(list) : 0;
}
