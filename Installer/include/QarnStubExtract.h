/* Writing the packages into the extraction directory and proving them byte for byte. */
#ifndef QARNSTUB_EXTRACT_H
#define QARNSTUB_EXTRACT_H

#include <rt/file.h>
#include "QarnStubCleanup.h"

/* 0 on success, 1 after a reported failure; may set *ppDirRecord. */
int ExtractPackages(unsigned cPackages, const char *pszPath, bool fExtractOnly, CleanupRecord **ppDirRecord);
/* Status; hFile is an already created file or NIL_RTFILE. */
int ExtractFile(const char *pszResourceName, const char *pszTarget, RTFILE hFile, unsigned iPackage);

#endif
