/* The search both platform error conversions share. */
#include "errconvert-map.h"

int rtErrMapCode(const RTERRCODEMAP *paMap, size_t cEntries, uint32_t uCode)
{
    for (size_t i = 0; i < cEntries; i++)
        if (paMap[i].uCode == uCode)
            return paMap[i].rc;
    return RTERR_UNMAPPED_ERROR;
}
