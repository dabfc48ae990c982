/* Creating directories and files under unique names made from a template: a run of 'X'
   in the name is filled from a 36-character alphabet until a name is free. The characters
   come from the system's cryptographic random source, so that nobody can predict a name
   and plant something under it first. */
#include <rt/dir.h>
#include <rt/err.h>
#include <rt/file.h>
#include <rt/path.h>
#include <rt/rand.h>

namespace {

/* Where the run of 'X' to replace lies; false when the text holds no template. Runs are
   looked at from the right: one that ends the text is the template whatever its length;
   otherwise the first of at least three, when the file name is longer than three. */
bool rtDirFindTemplateRun(const char *pszTemplate, size_t *poffRun, size_t *pcchRun)
{
    const size_t cch = __builtin_strlen(pszTemplate);
    const char *pszName = RTPathFindFilename(pszTemplate);
    const size_t offName = pszName ? (size_t)(pszName - pszTemplate) : cch;
    const bool fLongName = cch - offName > 3;

    size_t offEnd = cch;
    while (offEnd > offName)
    {
        size_t offStart = offEnd;
        while (offStart > offName && pszTemplate[offStart - 1] == 'X')
            offStart--;
        if (offStart < offEnd && (offEnd == cch || (fLongName && offEnd - offStart >= 3)))
        {
            *poffRun = offStart;
            *pcchRun = offEnd - offStart;
            return true;
        }
        /* Past the run, or past one character that is no 'X'. */
        offEnd = offStart < offEnd ? offStart : offEnd - 1;
    }
    return false;
}

constexpr unsigned kTemplateAttempts = 10000;

/* Creates the object under one name; RTERR_ALREADY_EXISTS asks for the next name. */
typedef int FNTRYNAME(const char *pszName, void *pvUser);

/* Tries names until one can be created; the buffer is emptied on failure. */
int rtDirCreateFromTemplate(char *pszTemplate, FNTRYNAME *pfnTryName, void *pvUser)
{
    size_t offRun = 0;
    size_t cchRun = 0;
    if (!rtDirFindTemplateRun(pszTemplate, &offRun, &cchRun))
    {
        *pszTemplate = '\0';
        return RTERR_INVALID_PARAMETER;
    }
    int rc = RTERR_ALREADY_EXISTS;
    for (unsigned iAttempt = 0; iAttempt < kTemplateAttempts; iAttempt++)
    {
        /* Without the random source there is no name to try: never a weaker one. */
        rc = RTRandNameFill(pszTemplate + offRun, cchRun);
        if (RT_FAILURE(rc))
            break;
        rc = pfnTryName(pszTemplate, pvUser);
        if (RT_SUCCESS(rc))
            return rc;
        if (rc != RTERR_ALREADY_EXISTS)
            break;
    }
    *pszTemplate = '\0';
    return rc;
}

struct RTFILETEMPLATEARGS
{
    RTFILE  *phFile;
    uint64_t fOpen;
};

int rtDirTryMakeDir(const char *pszName, void *pvUser)
{
    return RTDirMake(pszName, *(const uint32_t *)pvUser, 0);
}

int rtDirTryCreateFile(const char *pszName, void *pvUser)
{
    const RTFILETEMPLATEARGS *pArgs = (const RTFILETEMPLATEARGS *)pvUser;
    return RTFileOpenPath(pArgs->phFile, pszName, pArgs->fOpen);
}

} // namespace

int RTDirCreateFromTemplate(char *pszTemplate, uint32_t fMode)
{
    if (!RT_VALID_PTR(pszTemplate))
        return RTERR_INVALID_POINTER;
    return rtDirCreateFromTemplate(pszTemplate, rtDirTryMakeDir, &fMode);
}

int RTFileCreateFromTemplate(RTFILE *phFile, char *pszTemplate, uint64_t fOpen)
{
    if (!RT_VALID_PTR(phFile) || !RT_VALID_PTR(pszTemplate))
        return RTERR_INVALID_POINTER;
    *phFile = NIL_RTFILE;
    if ((fOpen & RTFOPEN_ACTION_MASK) != RTFOPEN_CREATE_NEW)
    {
        *pszTemplate = '\0';
        return RTERR_INVALID_FLAGS;
    }
    RTFILETEMPLATEARGS Args = { phFile, fOpen };
    return rtDirCreateFromTemplate(pszTemplate, rtDirTryCreateFile, &Args);
}
