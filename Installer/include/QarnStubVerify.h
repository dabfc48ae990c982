/* Proving that an extracted package file is byte for byte what the program carries. */
#ifndef QARNSTUB_VERIFY_H
#define QARNSTUB_VERIFY_H

#include "QarnStubCleanup.h"
#include "QarnStubFileAt.h"

/* Verifies the file of pRec, just written in the held directory hDir through the write handle
   the record holds, against the cbData bytes at pbData: its identity is taken through that
   handle, then it is re-opened twice by name in hDir (the second time denying writes to
   everyone else), and its size, identity and content are compared. The record owns each
   handle from the moment it is opened and keeps the last one, so the file cannot change
   until the clean-up. Status; RTERR_MISMATCH for a difference, reported on standard error. */
int VerifyExtractedFile(CleanupRecord *pRec, HeldDir *hDir, const uint8_t *pbData, uint32_t cbData);

#endif
