/* Writing the packages into the extraction directory and proving them byte for byte. */
#ifndef QARNSTUB_EXTRACT_H
#define QARNSTUB_EXTRACT_H

#include <rt/file.h>
#include "QarnStubCleanup.h"

/* Writes every package for this host (every package at all when fExtractOnly) into the held
   extraction directory hDir, whose final path is pszPath. 0 on success, 1 after a reported
   failure. */
int ExtractPackages(unsigned cPackages, const char *pszPath, void *hDir, bool fExtractOnly);
/* Status; pszTarget is the file's path in the held directory hDir, hFile the file just created
   there for writing, which the file's cleanup record owns from the start. */
int ExtractFile(const char *pszResourceName, const char *pszTarget, void *hDir, RTFILE hFile, unsigned iPackage);

#endif
