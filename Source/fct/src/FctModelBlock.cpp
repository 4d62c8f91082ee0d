/*
 * Holds the model record of one block type, filled by the first successful LoadModel; later calls
 * return 1 without reading it again.
 */
#include "fct/FctModelBlock.h"

#include "fct/FctBaseFonction.h"

CFctModelBlock::CFctModelBlock(std::uint16_t type) : m_type(type)
{
    SetKind(kKindBlock);
}

CFctModelBlock::~CFctModelBlock()
{
    ::FreeModelRecord(m_model);
}

int CFctModelBlock::LoadModel()
{
    if (m_model)
        return 1;
    m_model = AllocateModelRecord();
    if (m_model && FillModelRecord(m_type, m_model))
        return 1;
    ::FreeModelRecord(m_model);
    return 0;
}

void CFctModelBlock::FreeModel()
{
    ::FreeModelRecord(m_model);
}
