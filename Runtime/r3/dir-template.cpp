/* Creating directories and files under unique names made from a template: a run of 'X'
   in the name is filled from a 36-character alphabet until a name is free. The characters
   come from the system's cryptographic random source, so that nobody can predict a name
   and plant something under it first. */
#include <rt/dir.h>
#include <rt/err.h>
#include <rt/file.h>
#include <rt/rand.h>

namespace {

/* Where the run of 'X' to replace lies; false when the text holds no template. */
bool rtDirFindTemplateRun(const char *pszTemplate, size_t *poffRun, size_t *pcchRun)
{
    size_t cch = __builtin_strlen(pszTemplate);
    if (cch > 0 && pszTemplate[cch - 1] == 'X')
    {
        size_t off = cch;
        while (off > 0 && pszTemplate[off - 1] == 'X')
            off--;
        *poffRun = off;
        *pcchRun = cch - off;
        return true;
    }

    size_t offName = cch;
    while (offName > 0 && pszTemplate[offName - 1] != '/' && pszTemplate[offName - 1] != '\\' && pszTemplate[offName - 1] != ':')
        offName--;
    if (cch - offName <= 3)
        return false;

    /* The rightmost run of at least three 'X' inside the file name. */
    size_t offEnd = cch;
    while (offEnd > offName)
    {
        if (pszTemplate[offEnd - 1] != 'X')
        {
            offEnd--;
            continue;
        }
        size_t offStart = offEnd;
        while (offStart > offName && pszTemplate[offStart - 1] == 'X')
            offStart--;
        if (offEnd - offStart >= 3)
        {
            *poffRun = offStart;
            *pcchRun = offEnd - offStart;
            return true;
        }
        offEnd = offStart;
    }
    return false;
}

constexpr unsigned kTemplateAttempts = 10000;

/* Tries names until one can be created; the buffer is emptied on failure. */
template<typename TryName>
int rtDirCreateFromTemplate(char *pszTemplate, TryName tryName)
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
        rc = tryName(pszTemplate);
        if (RT_SUCCESS(rc))
            return rc;
        if (rc != RTERR_ALREADY_EXISTS)
            break;
    }
    *pszTemplate = '\0';
    return rc;
}

} // namespace

int RTDirCreateFromTemplate(char *pszTemplate, uint32_t fMode)
{
    if (!RT_VALID_PTR(pszTemplate))
        return RTERR_INVALID_POINTER;
    return rtDirCreateFromTemplate(pszTemplate, [fMode](const char *pszName) { return RTDirMake(pszName, fMode, 0); });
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
    return rtDirCreateFromTemplate(pszTemplate, [phFile, fOpen](const char *pszName) { return RTFileOpenPath(phFile, pszName, fOpen); });
}
