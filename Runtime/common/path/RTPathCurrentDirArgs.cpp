/* The current-directory functions' argument checks, shared by the platform unit and the
   native stand-in so that the native tests run the product's own checks. */
#include "path-internal.h"

#include <rt/err.h>

int rtPathCheckQueryCurrentDirArgs(const char *pszPath, size_t cbPath)
{
    if (!RT_VALID_PTR(pszPath))
        return RTERR_INVALID_POINTER;
    if (!cbPath)
        return RTERR_BUFFER_OVERFLOW;
    return 0;
}

int rtPathCheckQueryCurrentDirOnDriveArgs(char chDrive, const char *pszPath, size_t cbPath)
{
    if (!RT_VALID_PTR(pszPath))
        return RTERR_INVALID_POINTER;
    if (!((chDrive >= 'A' && chDrive <= 'Z') || (chDrive >= 'a' && chDrive <= 'z')))
        return RTERR_INVALID_PARAMETER;
    if (!cbPath)
        return RTERR_BUFFER_OVERFLOW;
    return 0;
}

int rtPathCheckChangeCurrentDirArgs(const char *pszPath)
{
    if (!RT_VALID_PTR(pszPath))
        return RTERR_INVALID_POINTER;
    if (!*pszPath)
        return RTERR_INVALID_PARAMETER;
    return 0;
}
