/* Whether the run is silent or verbose and which exit codes it ends with: the settings the
   messages and the run's steps follow. */
#include "QarnStubCmdLine.h"
#include "QarnStubMessages.h"

static const QarnStubSettings *g_pRunSettings = nullptr;

void FollowRunSettings(const QarnStubSettings *pSettings)
{
    g_pRunSettings = pSettings;
}

bool RunIsSilent(void)
{
    return g_pRunSettings && g_pRunSettings->fSilent;
}

bool RunIsVerbose(void)
{
    return g_pRunSettings && g_pRunSettings->cVerbosity != 0;
}

bool RunTakesMsiExitCodes(void)
{
    return g_pRunSettings && g_pRunSettings->fMsiExitCodes;
}
