/* Writing the packages into the extraction directory and proving them byte for byte. */
#ifndef QARNSTUB_EXTRACT_H
#define QARNSTUB_EXTRACT_H

#include <rt/file.h>
#include "QarnStubCleanup.h"

/* Writes every package for this host (every package at all when fExtractOnly) into the
   extraction directory pszPath, which the run has entered. 0 on success, 1 after a reported
   failure. */
int ExtractPackages(unsigned cPackages, const char *pszPath, bool fExtractOnly);
/* Status; hFile is an already created file or NIL_RTFILE. */
int ExtractFile(const char *pszResourceName, const char *pszTarget, RTFILE hFile, unsigned iPackage);

#endif
