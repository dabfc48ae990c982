/* The table-driven option parser: long names ("--name", "-name", "/name"), single-character
   options and clusters, indexed options, the "--" marker, deferred non-options and the
   built-in help and version options. Nothing is allocated; reordering is done in place on
   the caller's pointer array. */
#include "getopt-internal.h"
#include <rt/err.h>

namespace {

constexpr RTOPTDEF g_aStdOptions[] =
{
    { "--help",     'h', RTOPT_TYPE_NONE },
    { "-help",      'h', RTOPT_TYPE_NONE },
    { "--version",  'V', RTOPT_TYPE_NONE },
    { "-version",   'V', RTOPT_TYPE_NONE },
};

static_assert(sizeof(RTOPTUNION) == 16, "option value union is 16 bytes");

bool rtGetOptIsAsciiDigit(char ch)
{
    return ch >= '0' && ch <= '9';
}

/* If a dash followed by an ASCII digit stands at psz, the position after the dash, else psz. */
const char *rtGetOptSkipIndexDash(const char *psz)
{
    if (!*psz)
        return psz;
    const char *pszNext = psz;
    RTUNICP cp = 0;
    if (RT_SUCCESS(RTStrDecodeCp(&pszNext, &cp)) && rtGetOptIsDash(cp) && rtGetOptIsAsciiDigit(*pszNext))
        return pszNext;
    return psz;
}

/* Finds the definition whose long name the argument carries; *poffValue receives where the
   value (or the index) starts. */
const RTOPTDEF *rtGetOptLongLookup(const RTOPTSTATE *pState, const char *pszArg, size_t *poffValue)
{
    for (uint32_t i = 0; i < pState->cOptions; i++)
    {
        const RTOPTDEF *pOpt = &pState->paOptions[i];
        if (!pOpt->pszLong)
            continue;
        uint32_t const fFlags = pOpt->fFlags;
        bool const fHasValue = (fFlags & RTOPT_TYPE_MASK) != RTOPT_TYPE_NONE;
        if (fHasValue || (fFlags & RTOPT_FLAG_INDEX))
        {
            size_t cchMatched = 0;
            if (!rtGetOptMatchName(pszArg, pOpt->pszLong, __builtin_strlen(pOpt->pszLong), fFlags, &cchMatched))
                continue;
            const char *psz = pszArg + cchMatched;
            if (fFlags & RTOPT_FLAG_INDEX_DASH)
                psz = rtGetOptSkipIndexDash(psz);
            const char *pszEnd = psz;
            if (fFlags & RTOPT_FLAG_INDEX)
                while (rtGetOptIsAsciiDigit(*pszEnd))
                    pszEnd++;
            if (fHasValue ? (*pszEnd == '\0' || *pszEnd == ':' || *pszEnd == '=') : *pszEnd == '\0')
            {
                *poffValue = (size_t)(psz - pszArg);
                return pOpt;
            }
        }
        else if (rtGetOptMatchName(pszArg, pOpt->pszLong, g_cchGetOptNoMax, fFlags, NULL))
        {
            *poffValue = __builtin_strlen(pszArg);
            return pOpt;
        }
    }
    if (!(pState->fFlags & RTOPTINIT_NO_STD_OPTS))
        for (const RTOPTDEF &Std : g_aStdOptions)
            if (rtGetOptMatchName(pszArg, Std.pszLong, g_cchGetOptNoMax, 0, NULL))
            {
                *poffValue = __builtin_strlen(pszArg);
                return &Std;
            }
    return NULL;
}

const RTOPTDEF *rtGetOptShortLookup(const RTOPTSTATE *pState, char ch)
{
    int32_t const iCh = (signed char)ch;
    for (uint32_t i = 0; i < pState->cOptions; i++)
        if (pState->paOptions[i].iShort == iCh)
            return &pState->paOptions[i];
    if (!(pState->fFlags & RTOPTINIT_NO_STD_OPTS))
    {
        for (const RTOPTDEF &Std : g_aStdOptions)
            if (Std.iShort == iCh)
                return &Std;
        if (ch == '?')
            return &g_aStdOptions[0];
    }
    return NULL;
}

/* Moves the entry at iFrom to iTo (iTo <= iFrom), shifting the ones between up by one. */
void rtGetOptRotate(char **papszArgs, int32_t iTo, int32_t iFrom)
{
    if (iTo >= iFrom)
        return;
    char *pszMoved = papszArgs[iFrom];
    __builtin_memmove(&papszArgs[iTo + 1], &papszArgs[iTo], (size_t)(iFrom - iTo) * sizeof(char *));
    papszArgs[iTo] = pszMoved;
}

int32_t rtGetOptDeferred(const RTOPTSTATE *pState)
{
    return pState->cNonOptions == RTOPT_ALL_NON_OPTIONS ? 0 : pState->cNonOptions;
}

/* The argument after the one at iThis (past the deferred non-options) as the value; it is
   moved next to the option and consumed. */
int rtGetOptFollowingValue(RTOPTSTATE *pState, int32_t iThis, const char **ppszValue)
{
    int64_t iValue = (int64_t)iThis + rtGetOptDeferred(pState) + 1;
    if (iValue >= pState->cArgs)
        return RTERR_ARG_VALUE_MISSING;
    rtGetOptRotate(pState->papszArgs, iThis + 1, (int32_t)iValue);
    pState->iNext++;
    *ppszValue = pState->papszArgs[iThis + 1];
    return 0;
}

/* Finds the value text of an indexed long option and sets the state's index. */
int rtGetOptIndexedValue(RTOPTSTATE *pState, const RTOPTDEF *pOpt, int32_t iThis, const char *pszIndex,
                         const char **ppszValue)
{
    uint32_t const uDefault = (pOpt->fFlags & RTOPT_FLAG_INDEX_DEFAULT_MASK) >> RTOPT_FLAG_INDEX_DEFAULT_SHIFT;
    if (!*pszIndex && !uDefault)
        return RTERR_ARG_INDEX_MISSING;

    char *pszNext = NULL;
    uint32_t uIndex = 0;
    int rc = RTStrConvU32(pszIndex, &pszNext, 10, &uIndex);
    if (rc == RTERR_NO_DIGITS)
    {
        if (!uDefault)
            return RTERR_ARG_BAD_FORMAT;
        uIndex = uDefault - 1;
        pszNext = const_cast<char *>(pszIndex);
    }
    else if (rc != 0 && rc != RTWRN_TRAILING_CHARS)
        return RTERR_ARG_BAD_FORMAT;

    if (*pszNext)
    {
        if (*pszNext != ':' && *pszNext != '=')
            return RTERR_ARG_BAD_FORMAT;
        *ppszValue = pszNext + 1;
    }
    else
    {
        rc = rtGetOptFollowingValue(pState, iThis, ppszValue);
        if (RT_FAILURE(rc))
            return rc;
    }
    pState->uIndex = uIndex;
    return 0;
}

} /* namespace */

int RTGetOptInit(RTOPTSTATE *pState, int cArgs, char **papszArgs, const RTOPTDEF *paOptions,
                 uint32_t cOptions, int iFirst, uint32_t fFlags)
{
    if (fFlags & ~(RTOPTINIT_OPTS_FIRST | RTOPTINIT_NO_STD_OPTS))
        return RTERR_INVALID_PARAMETER;
    /* A negative count or start would make the parser index outside the vector. */
    if (cArgs < 0 || iFirst < 0 || (cArgs > 0 && !papszArgs) || (cOptions > 0 && !paOptions))
        return RTERR_INVALID_PARAMETER;
    /* A null entry ends the vector, as argv[argc] does, so none is ever dereferenced. */
    for (int i = 0; i < cArgs; i++)
        if (!papszArgs[i])
        {
            cArgs = i;
            break;
        }
    pState->iNext        = iFirst;
    pState->papszArgs    = papszArgs;
    pState->cArgs        = cArgs;
    pState->paOptions    = paOptions;
    pState->cOptions     = cOptions;
    pState->pszNextShort = NULL;
    pState->pDef         = NULL;
    pState->uIndex       = UINT32_MAX;
    pState->fFlags       = fFlags;
    pState->cNonOptions  = 0;
    return 0;
}

int RTGetOptNext(RTOPTSTATE *pState, RTOPTUNION *pValue)
{
    pState->pDef = NULL;
    pState->uIndex = UINT32_MAX;
    pValue->u64 = 0;

    const RTOPTDEF *pOpt = NULL;
    const char *pszArg;         /* the argument (or cluster text) worked on */
    size_t offValue;
    bool fShort;
    int32_t iThis;
    if (pState->pszNextShort)
    {
        pszArg = pState->pszNextShort;
        pOpt = rtGetOptShortLookup(pState, *pszArg);
        if (!pOpt)
        {
            pValue->psz = pszArg;
            return RTERR_ARG_UNKNOWN_OPTION;
        }
        pState->pszNextShort++;
        offValue = 1;
        fShort = true;
        iThis = pState->iNext;
    }
    else
    {
        bool const fOptsFirst = (pState->fFlags & RTOPTINIT_OPTS_FIRST) != 0;
        for (;;)
        {
            if (pState->iNext >= pState->cArgs)
                return 0;
            if (pState->cNonOptions == RTOPT_ALL_NON_OPTIONS)
            {
                pValue->psz = pState->papszArgs[pState->iNext++];
                return RTINF_ARG_NOT_OPTION;
            }
            if (pState->cNonOptions != 0 && (int64_t)pState->iNext + pState->cNonOptions >= pState->cArgs)
            {
                pState->cNonOptions = RTOPT_ALL_NON_OPTIONS;
                continue;
            }

            iThis = pState->iNext++;
            int32_t const iArg = iThis + pState->cNonOptions;
            pszArg = pState->papszArgs[iArg];

            fShort = false;
            pOpt = rtGetOptLongLookup(pState, pszArg, &offValue);
            if (!pOpt)
            {
                const char *pszAfterDash = pszArg;
                RTUNICP cpFirst = 0;
                if (*pszArg)
                {
                    int rc = RTStrDecodeCp(&pszAfterDash, &cpFirst);
                    if (RT_FAILURE(rc))
                    {
                        /* Keep the deferred non-options right behind the next index. */
                        rtGetOptRotate(pState->papszArgs, iThis, iArg);
                        return rc;
                    }
                }
                char const chShort = *pszAfterDash;
                if (   rtGetOptIsDash(cpFirst) && chShort != '\0' && chShort != '-'
                    && (unsigned char)chShort < 0x80)
                {
                    pOpt = rtGetOptShortLookup(pState, chShort);
                    if (pOpt)
                    {
                        fShort = true;
                        offValue = (size_t)(pszAfterDash + 1 - pszArg);
                    }
                }
                if (!pOpt)
                {
                    if (rtGetOptMatchName(pszArg, "--", g_cchGetOptNoMax, 0, NULL))
                    {
                        rtGetOptRotate(pState->papszArgs, iThis, iArg);
                        pState->cNonOptions = RTOPT_ALL_NON_OPTIONS;
                        continue;
                    }
                    if (!fOptsFirst)
                    {
                        pValue->psz = pszArg;
                        return *pszArg == '-' ? RTERR_ARG_UNKNOWN_OPTION : RTINF_ARG_NOT_OPTION;
                    }
                    if (rtGetOptIsDash(cpFirst))
                    {
                        rtGetOptRotate(pState->papszArgs, iThis, iArg);
                        pValue->psz = pszArg;
                        return RTERR_ARG_UNKNOWN_OPTION;
                    }
                    pState->iNext = iThis;
                    pState->cNonOptions++;
                    if ((int64_t)pState->iNext + pState->cNonOptions >= pState->cArgs)
                        pState->cNonOptions = RTOPT_ALL_NON_OPTIONS;
                    continue;
                }
            }
            rtGetOptRotate(pState->papszArgs, iThis, iArg);
            break;
        }
    }

    pValue->pDef = pOpt;
    if ((pOpt->fFlags & RTOPT_TYPE_MASK) != RTOPT_TYPE_NONE)
    {
        const char *pszValue = NULL;
        int rc = 0;
        if (fShort)
        {
            char const ch = pszArg[offValue];
            bool const fFollowing = ch == '\0';
            if (ch == ':' || ch == '=')
                pszValue = &pszArg[offValue + 1];
            else
                pszValue = &pszArg[offValue];
            if (pState->pszNextShort)
            {
                pState->iNext++;
                pState->pszNextShort = NULL;
            }
            if (fFollowing)
                rc = rtGetOptFollowingValue(pState, iThis, &pszValue);
        }
        else if (pOpt->fFlags & RTOPT_FLAG_INDEX)
            rc = rtGetOptIndexedValue(pState, pOpt, iThis, &pszArg[offValue], &pszValue);
        else if (pszArg[offValue] == '\0')
            rc = rtGetOptFollowingValue(pState, iThis, &pszValue);
        else
            pszValue = &pszArg[offValue + 1];
        if (RT_FAILURE(rc))
            return rc;

        rc = rtGetOptConvertValue(pOpt->fFlags, pszValue, pValue);
        if (RT_FAILURE(rc))
            return rc;
    }
    else if (fShort)
    {
        if (pszArg[offValue] != '\0')
        {
            if (!pState->pszNextShort)
            {
                pState->iNext--;
                pState->pszNextShort = &pszArg[offValue];
            }
        }
        else if (pState->pszNextShort)
        {
            pState->iNext++;
            pState->pszNextShort = NULL;
        }
    }
    else if (pOpt->fFlags & RTOPT_FLAG_INDEX)
    {
        const char *pszIndex = &pszArg[offValue];
        if (*pszIndex)
        {
            uint32_t uIndex = 0;
            if (RTStrConvU32Whole(pszIndex, 10, &uIndex) != 0)
                return RTERR_ARG_BAD_FORMAT;
            pState->uIndex = uIndex;
        }
        else if (!(pOpt->fFlags & RTOPT_FLAG_INDEX_DEFAULT_MASK))
            return RTERR_ARG_INDEX_MISSING;
    }

    pState->pDef = pOpt;
    return pOpt->iShort;
}

int RTGetOptNextValue(RTOPTSTATE *pState, RTOPTUNION *pValue, uint32_t fFlags)
{
    if ((fFlags & RTOPT_TYPE_MASK) == RTOPT_TYPE_NONE || (fFlags & ~RTOPT_VALID_MASK))
        return RTERR_INVALID_PARAMETER;
    pValue->u64 = 0;

    int64_t const iArg = (int64_t)pState->iNext + rtGetOptDeferred(pState);
    if (iArg >= pState->cArgs)
        return RTERR_ARG_VALUE_MISSING;
    int32_t const iTaken = pState->iNext++;
    pValue->pDef = pState->pDef;
    rtGetOptRotate(pState->papszArgs, iTaken, (int32_t)iArg);
    return rtGetOptConvertValue(fFlags, pState->papszArgs[iTaken], pValue);
}
