/* The table-driven option parser: long names ("--name", "-name", "/name"), single-character
   options and clusters, indexed options, the "--" marker, deferred non-options and the
   built-in help and version options. Nothing is allocated; reordering is done in place on
   the caller's pointer array. */
#include "getopt-internal.h"
#include <rt/err.h>

namespace {

static_assert(sizeof(RTOPTUNION) == 16, "option value union is 16 bytes");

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

/* Whether the argument cAfter places after index i is past the vector. Both are
   non-negative 32-bit values, so their unsigned sum is exact. */
bool rtGetOptPastEnd(const RTOPTSTATE *pState, int32_t i, int32_t cAfter)
{
    return (uint32_t)i + (uint32_t)cAfter >= (uint32_t)pState->cArgs;
}

/* The argument after the one at iThis (past the deferred non-options) as the value; it is
   moved next to the option and consumed. */
int rtGetOptFollowingValue(RTOPTSTATE *pState, int32_t iThis, const char **ppszValue)
{
    int32_t const cAfter = rtGetOptDeferred(pState) + 1;
    if (rtGetOptPastEnd(pState, iThis, cAfter))
        return RTERR_ARG_VALUE_MISSING;
    rtGetOptRotate(pState->papszArgs, iThis + 1, iThis + cAfter);
    pState->iNext++;
    *ppszValue = pState->papszArgs[iThis + 1];
    return 0;
}

/* The index digits at *ppsz, which the long lookup has checked to be ASCII digits followed
   by the end, ':' or '='; *ppsz moves past them. False when there are none or when they
   exceed 32 bits. */
bool rtGetOptReadIndexDigits(const char **ppsz, uint32_t *puIndex)
{
    const char *psz = *ppsz;
    uint32_t uIndex = 0;
    for (; *psz >= '0' && *psz <= '9'; psz++)
    {
        unsigned const uDigit = (unsigned)(*psz - '0');
        if (uIndex > (UINT32_MAX - uDigit) / 10)
            return false;
        uIndex = uIndex * 10 + uDigit;
    }
    *puIndex = uIndex;
    bool const fDigits = psz != *ppsz;
    *ppsz = psz;
    return fDigits;
}

/* Reads the index of an indexed long option at *ppsz (or takes its default) and moves *ppsz
   past it, to the ':' or '=' before the value or to the end. */
int rtGetOptReadIndex(const RTOPTDEF *pOpt, const char **ppsz, uint32_t *puIndex)
{
    uint32_t const uDefault = (pOpt->fFlags & RTOPT_FLAG_INDEX_DEFAULT_MASK) >> RTOPT_FLAG_INDEX_DEFAULT_SHIFT;
    if (**ppsz >= '0' && **ppsz <= '9')
        return rtGetOptReadIndexDigits(ppsz, puIndex) ? 0 : RTERR_ARG_BAD_FORMAT;
    if (!uDefault)
        return **ppsz ? RTERR_ARG_BAD_FORMAT : RTERR_ARG_INDEX_MISSING;
    *puIndex = uDefault - 1;
    return 0;
}

/* A value or the end of its argument ends a cluster: the next call goes on with the argument
   after it. */
void rtGetOptEndCluster(RTOPTSTATE *pState)
{
    if (pState->pszNextShort)
    {
        pState->iNext++;
        pState->pszNextShort = NULL;
    }
}

/* The option an argument (or a cluster position) stands for, and where its value starts. */
struct RTGETOPTFOUND
{
    const RTOPTDEF *pOpt;
    const char     *pszArg;     /* the argument, or the cluster text from the option's character */
    size_t          offValue;   /* where the value (or the index, or the rest of a cluster) starts */
    bool            fShort;     /* a single-character option */
    int32_t         iThis;      /* the argument's index */
};

/* Inside a cluster ("-abc"): the option of the next character. An undefined character stays
   current, so a further call reports it again. */
bool rtGetOptContinueCluster(RTOPTSTATE *pState, RTOPTUNION *pValue, RTGETOPTFOUND *pFound, int *prc)
{
    const char *pszArg = pState->pszNextShort;
    const RTOPTDEF *pOpt = rtGetOptShortLookup(pState, *pszArg);
    if (!pOpt)
    {
        pValue->psz = pszArg;
        *prc = RTERR_ARG_UNKNOWN_OPTION;
        return false;
    }
    pState->pszNextShort++;
    *pFound = { pOpt, pszArg, 1, true, pState->iNext };
    return true;
}

/* The definition an argument names: a long name first, else a dash and one defined ASCII
   character. *pcpFirst receives the argument's first code point (0 after a long match); an
   invalid first sequence gives the decoder's status. */
int rtGetOptLookupArg(const RTOPTSTATE *pState, const char *pszArg, RTGETOPTFOUND *pFound, RTUNICP *pcpFirst)
{
    *pcpFirst = 0;
    pFound->pszArg = pszArg;
    pFound->fShort = false;
    pFound->pOpt = rtGetOptLongLookup(pState, pszArg, &pFound->offValue);
    if (pFound->pOpt)
        return 0;

    const char *pszAfterDash = pszArg;
    if (*pszArg)
    {
        int rc = RTStrDecodeCp(&pszAfterDash, pcpFirst);
        if (RT_FAILURE(rc))
            return rc;
    }
    char const chShort = *pszAfterDash;
    if (rtGetOptIsDash(*pcpFirst) && chShort != '\0' && chShort != '-' && (unsigned char)chShort < 0x80)
    {
        pFound->pOpt = rtGetOptShortLookup(pState, chShort);
        if (pFound->pOpt)
        {
            pFound->fShort = true;
            pFound->offValue = (size_t)(pszAfterDash + 1 - pszArg);
        }
    }
    return 0;
}

/* Outside a cluster: walks the arguments to the next option. The end, a non-option, an
   unknown option or a bad argument is settled here (false, *prc the result); "--" and, with
   RTOPTINIT_OPTS_FIRST, deferred non-options are passed over. The option found is moved in
   front of the deferred non-options. */
bool rtGetOptFindNextOption(RTOPTSTATE *pState, RTOPTUNION *pValue, RTGETOPTFOUND *pFound, int *prc)
{
    bool const fOptsFirst = (pState->fFlags & RTOPTINIT_OPTS_FIRST) != 0;
    for (;;)
    {
        if (pState->iNext >= pState->cArgs)
        {
            *prc = 0;
            return false;
        }
        if (pState->cNonOptions == RTOPT_ALL_NON_OPTIONS)
        {
            pValue->psz = pState->papszArgs[pState->iNext++];
            *prc = RTINF_ARG_NOT_OPTION;
            return false;
        }
        if (pState->cNonOptions != 0 && rtGetOptPastEnd(pState, pState->iNext, pState->cNonOptions))
        {
            pState->cNonOptions = RTOPT_ALL_NON_OPTIONS;
            continue;
        }

        int32_t const iThis = pState->iNext++;
        int32_t const iArg = iThis + pState->cNonOptions;
        const char *pszArg = pState->papszArgs[iArg];
        RTUNICP cpFirst = 0;
        int rc = rtGetOptLookupArg(pState, pszArg, pFound, &cpFirst);
        if (RT_FAILURE(rc) || pFound->pOpt)
        {
            /* Keep the deferred non-options right behind the next index. */
            rtGetOptRotate(pState->papszArgs, iThis, iArg);
            pFound->iThis = iThis;
            *prc = rc;
            return RT_SUCCESS(rc);
        }

        const char *pszAfterMarker = rtGetOptMatchName(pszArg, "--", 0);
        if (pszAfterMarker && !*pszAfterMarker)
        {
            rtGetOptRotate(pState->papszArgs, iThis, iArg);
            pState->cNonOptions = RTOPT_ALL_NON_OPTIONS;
            continue;
        }
        if (!fOptsFirst)
        {
            pValue->psz = pszArg;
            *prc = *pszArg == '-' ? RTERR_ARG_UNKNOWN_OPTION : RTINF_ARG_NOT_OPTION;
            return false;
        }
        if (rtGetOptIsDash(cpFirst))
        {
            rtGetOptRotate(pState->papszArgs, iThis, iArg);
            pValue->psz = pszArg;
            *prc = RTERR_ARG_UNKNOWN_OPTION;
            return false;
        }
        pState->iNext = iThis;
        pState->cNonOptions++;
        if (rtGetOptPastEnd(pState, pState->iNext, pState->cNonOptions))
            pState->cNonOptions = RTOPT_ALL_NON_OPTIONS;
    }
}

/* The value of an option that takes one, converted into the union: from the argument itself
   ("--name=VALUE", "-pVALUE", "--disk2:VALUE") or the following argument. A value ends a
   cluster. */
int rtGetOptTakeValue(RTOPTSTATE *pState, const RTGETOPTFOUND *pFound, RTOPTUNION *pValue)
{
    const RTOPTDEF *pOpt = pFound->pOpt;
    /* Where a ':' or '=' before the value stands, or the end of the argument. */
    const char *pszEnd = &pFound->pszArg[pFound->offValue];
    const char *pszValue = NULL;
    uint32_t uIndex = UINT32_MAX;
    if (pFound->fShort)
    {
        rtGetOptEndCluster(pState);
        if (*pszEnd && *pszEnd != ':' && *pszEnd != '=')
            pszValue = pszEnd; /* "-pVALUE" */
    }
    else if (pOpt->fFlags & RTOPT_FLAG_INDEX)
    {
        int rc = rtGetOptReadIndex(pOpt, &pszEnd, &uIndex);
        if (RT_FAILURE(rc))
            return rc;
    }
    if (!pszValue)
    {
        if (*pszEnd)
            pszValue = pszEnd + 1;
        else
        {
            int rc = rtGetOptFollowingValue(pState, pFound->iThis, &pszValue);
            if (RT_FAILURE(rc))
                return rc;
        }
    }
    pState->uIndex = uIndex;
    return rtGetOptConvertValue(pOpt->fFlags, pszValue, pValue);
}

/* An option without a value: a single character starts, continues or ends a cluster; an
   indexed one reads its index. */
int rtGetOptWithoutValue(RTOPTSTATE *pState, const RTGETOPTFOUND *pFound)
{
    const RTOPTDEF *pOpt = pFound->pOpt;
    const char *pszRest = &pFound->pszArg[pFound->offValue];
    if (pFound->fShort)
    {
        if (*pszRest != '\0')
        {
            if (!pState->pszNextShort)
            {
                pState->iNext--;
                pState->pszNextShort = pszRest;
            }
        }
        else
            rtGetOptEndCluster(pState);
    }
    else if (pOpt->fFlags & RTOPT_FLAG_INDEX)
    {
        if (*pszRest)
        {
            /* Only digits follow the name here (the long lookup checked that). */
            if (!rtGetOptReadIndexDigits(&pszRest, &pState->uIndex))
                return RTERR_ARG_BAD_FORMAT;
        }
        else if (!(pOpt->fFlags & RTOPT_FLAG_INDEX_DEFAULT_MASK))
            return RTERR_ARG_INDEX_MISSING;
    }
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

    RTGETOPTFOUND Found;
    int rc = 0;
    bool const fFound = pState->pszNextShort ? rtGetOptContinueCluster(pState, pValue, &Found, &rc)
                                             : rtGetOptFindNextOption(pState, pValue, &Found, &rc);
    if (!fFound)
        return rc;

    pValue->pDef = Found.pOpt;
    rc = (Found.pOpt->fFlags & RTOPT_TYPE_MASK) != RTOPT_TYPE_NONE ? rtGetOptTakeValue(pState, &Found, pValue)
                                                                   : rtGetOptWithoutValue(pState, &Found);
    if (RT_FAILURE(rc))
        return rc;
    pState->pDef = Found.pOpt;
    return Found.pOpt->iShort;
}

int RTGetOptNextValue(RTOPTSTATE *pState, RTOPTUNION *pValue, uint32_t fFlags)
{
    if ((fFlags & RTOPT_TYPE_MASK) == RTOPT_TYPE_NONE || (fFlags & ~RTOPT_VALID_MASK))
        return RTERR_INVALID_PARAMETER;
    pValue->u64 = 0;

    int32_t const cDeferred = rtGetOptDeferred(pState);
    if (rtGetOptPastEnd(pState, pState->iNext, cDeferred))
        return RTERR_ARG_VALUE_MISSING;
    int32_t const iTaken = pState->iNext++;
    pValue->pDef = pState->pDef;
    rtGetOptRotate(pState->papszArgs, iTaken, iTaken + cDeferred);
    return rtGetOptConvertValue(fFlags, pState->papszArgs[iTaken], pValue);
}
