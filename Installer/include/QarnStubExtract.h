/* Writing the packages into the extraction directory and proving them byte for byte. */
#ifndef QARNSTUB_EXTRACT_H
#define QARNSTUB_EXTRACT_H

#include <rt/file.h>
#include "QarnStubCleanup.h"
#include "QarnStubExitCode.h"
#include "QarnStubFileAt.h"

/* Writes every package for this host (every package at all when fExtractOnly) into the
   extraction directory its owner holds, and verifies each. */
QarnExitCode ExtractPackages(unsigned cPackages, bool fExtractOnly);
/* Writes the resource's bytes into hFile, the file just created for writing as pszTarget in the
   held directory hDir, whose cleanup record owns it from the start, and verifies the file.
   Status. */
int ExtractFile(const char *pszResourceName, const char *pszTarget, HeldDir *hDir, RTFILE hFile, unsigned iPackage);

#endif
