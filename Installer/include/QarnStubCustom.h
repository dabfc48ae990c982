/* Copying an optional ".custom" directory beside the executable into the extraction directory. */
#ifndef QARNSTUB_CUSTOM_H
#define QARNSTUB_CUSTOM_H

/* Copies into the held extraction directory hExtractionDir, whose final path is
   pszExtractionPath. 0 when there is nothing to copy or the copy succeeded, 1 after a reported
   failure. */
int CopyCustomDir(const char *pszExtractionPath, void *hExtractionDir);

#endif
