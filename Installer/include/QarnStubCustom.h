/* Copying an optional ".custom" directory beside the executable into the extraction directory. */
#ifndef QARNSTUB_CUSTOM_H
#define QARNSTUB_CUSTOM_H

#include "QarnStubExitCode.h"

/* Copies into the extraction directory its owner holds; success also when there is nothing to
   copy. */
QarnExitCode CopyCustomDir(void);

#endif
