/* Reading process environment variables (GetEnvironmentVariableW), handed out as UTF-8. */
#include "../../common/env/env-internal.h"

#include <rt/err.h>
#include <rt/mem.h>
#include <rt/nt-path.h>
#include <rt/utf16.h>

namespace {

constexpr DWORD kcwcStackBuf = 512;
/* The platform keeps values below 32768 units; a buffer this large that still does not
   suffice means something is wrong. */
constexpr DWORD kcwcGiveUp = 32768;

/* A value read from the platform: the stack buffer or a heap buffer. */
struct RTENVVALUE
{
    WCHAR  wszStack[kcwcStackBuf];
    WCHAR *pwsz;      /* wszStack or pwszHeap */
    WCHAR *pwszHeap;
    DWORD  cwc;       /* length without terminator */
};

/* Reads the variable; RTERR_ENV_VAR_NOT_FOUND (converted platform error) when not set. */
int rtEnvReadValue(const RTUTF16 *pwszVar, RTENVVALUE *pValue)
{
    pValue->pwsz = pValue->wszStack;
    pValue->pwszHeap = NULL;
    DWORD cwcBuf = kcwcStackBuf;
    DWORD cwc;
    for (DWORD cRetries = 0;; cRetries++)
    {
        SetLastError(NO_ERROR);
        cwc = GetEnvironmentVariableW((LPCWSTR)pwszVar, pValue->pwsz, cwcBuf);
        if (cwc < cwcBuf)
            break;
        /* Too small: cwc is the size needed, terminator included. */
        if (cwcBuf >= kcwcGiveUp)
            return RTERR_INTERNAL_ERROR_3;
        DWORD cwcNew = cwc + cRetries;
        if (cwcNew < kcwcStackBuf * cRetries)
            cwcNew = kcwcStackBuf * cRetries;
        RTMemFree(pValue->pwszHeap);
        pValue->pwszHeap = (WCHAR *)RTMemAlloc(cwcNew * sizeof(WCHAR));
        if (!pValue->pwszHeap)
            return RTERR_NO_TMP_MEMORY;
        pValue->pwsz = pValue->pwszHeap;
        cwcBuf = cwcNew;
    }
    pValue->cwc = cwc;
    if (cwc != 0)
        return 0;
    DWORD dwErr = GetLastError();
    if (dwErr == NO_ERROR)
    {
        /* An empty value is a set variable; NT 3.x needs asking once more. */
        if (rtNtPebOsMajorVersion() != 3 || GetEnvironmentVariableW((LPCWSTR)pwszVar, NULL, 0) != 0)
        {
            pValue->pwsz[0] = 0;
            return 0;
        }
        dwErr = ERROR_ENVVAR_NOT_FOUND;
    }
    return RTErrConvertFromWin32(dwErr);
}

} /* namespace */

int RTEnvQueryVar(const char *pszVar, char *pszValue, size_t cbValue, size_t *pcchActual)
{
    int rc = rtEnvCheckQueryArgs(pszVar, pszValue, cbValue, pcchActual);
    if (RT_FAILURE(rc))
        return rc;

    RTUTF16 *pwszVar = NULL;
    rc = RTStrToUtf16(pszVar, &pwszVar);
    if (RT_FAILURE(rc))
        return rc;
    RTENVVALUE Value;
    rc = rtEnvReadValue(pwszVar, &Value);
    if (RT_SUCCESS(rc))
    {
        const RTUTF16 *pwszValue = (const RTUTF16 *)Value.pwsz;
        if (pszValue && cbValue)
            rc = RTUtf16ToUtf8Ex(pwszValue, Value.cwc, &pszValue, cbValue, pcchActual);
        else
        {
            /* Length only (a buffer of size 0 never fits, and must not be allocated for). */
            size_t cch = 0;
            rc = RTUtf16CountUtf8Bytes(pwszValue, Value.cwc, &cch);
            if (RT_SUCCESS(rc))
            {
                *pcchActual = cch;
                if (pszValue)
                    rc = RTERR_BUFFER_OVERFLOW;
            }
        }
    }
    RTMemFree(Value.pwszHeap);
    RTStrRelease(pwszVar);
    return rc;
}

const char *RTEnvGetTransient(const char *pszVar)
{
    if (!rtEnvIsLookupName(pszVar))
        return NULL;
    RTUTF16 *pwszVar = NULL;
    if (RT_FAILURE(RTStrToUtf16(pszVar, &pwszVar)))
        return NULL;
    RTENVVALUE Value;
    char *pszCopy = NULL;
    if (RT_SUCCESS(rtEnvReadValue(pwszVar, &Value))
        && RT_FAILURE(RTUtf16ToUtf8Ex((const RTUTF16 *)Value.pwsz, Value.cwc, &pszCopy, 0, NULL)))
        pszCopy = NULL;
    RTMemFree(Value.pwszHeap);
    RTStrRelease(pwszVar);
    return pszCopy ? rtEnvKeepTransient(pszCopy) : NULL;
}
