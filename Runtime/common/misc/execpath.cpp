/* The executable path record; the process entry fills it. */
#include <rt/process.h>

RTEXECPATH g_rtExecPath;
