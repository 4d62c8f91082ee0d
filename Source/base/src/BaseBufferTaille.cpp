/*
 * Measures serialized size by adding up byte counts and storing no data.
 */
#include "base/BaseBuffer.h"

CBaseBufferTaille::CBaseBufferTaille(uint32_t medium) : CBaseBuffer(true, medium) {}

bool CBaseBufferTaille::WriteRaw(const void*, uint32_t count)
{
    m_count += count;
    return true;
}
