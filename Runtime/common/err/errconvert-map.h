/* Internal: the mapping tables of the platform error conversions. */
#ifndef RT_COMMON_ERR_ERRCONVERT_MAP_H
#define RT_COMMON_ERR_ERRCONVERT_MAP_H

#include <rt/err.h>

/* One platform code that fits 16 bits (as each conversion reduces it) and its status. A table
   takes a quarter of the bytes the same mapping takes as a switch. */
struct RTERRCODEMAP
{
    uint16_t uCode;
    int16_t  rc;
};

/* The status of uCode in the table, searched in order; RTERR_UNMAPPED_ERROR when absent
   (values above 16 bits never match). */
int rtErrMapCode(const RTERRCODEMAP *paMap, size_t cEntries, uint32_t uCode);

#endif
