/* The directive parser: flags, width, precision and size of one "%" directive. */
#include "format-internal.h"

#include <limits.h>

namespace {

/* Decimal digits at psz into *piValue, saturating at INT_MAX (a width that large is the
   caller's mistake, but must not overflow); returns the position after them. The position is
   returned rather than updated through a pointer, so that the parser's keeps to a register. */
const char *rtFmtParseDigits(const char *psz, int *piValue)
{
    int iValue = 0;
    while (*psz >= '0' && *psz <= '9')
    {
        int iDigit = *psz - '0';
        iValue = iValue > (INT_MAX - iDigit) / 10 ? INT_MAX : iValue * 10 + iDigit;
        psz++;
    }
    *piValue = iValue;
    return psz;
}

unsigned rtFmtFlagOf(char ch)
{
    switch (ch)
    {
        case ' ':  return RTFMT_F_BLANK;
        case '#':  return RTFMT_F_SPECIAL;
        case '\'': return RTFMT_F_THOUSANDS;
        case '+':  return RTFMT_F_PLUS;
        case '-':  return RTFMT_F_LEFT;
        case '0':  return RTFMT_F_ZEROPAD;
        default:   return 0;
    }
}

} // namespace

const char *rtFmtParseDirective(const char *psz, RTFMTCONV *pDirective)
{
    va_list *pArgs = pDirective->pArgs;
    pDirective->fFlags = 0;
    pDirective->cchWidth = -1;
    pDirective->cchPrecision = -1;
    pDirective->chArgSize = 0;

    for (unsigned fFlag; (fFlag = rtFmtFlagOf(*psz)) != 0; psz++)
        pDirective->fFlags |= fFlag;

    if (*psz >= '0' && *psz <= '9')
    {
        psz = rtFmtParseDigits(psz, &pDirective->cchWidth);
        pDirective->fFlags |= RTFMT_F_WIDTH;
    }
    else if (*psz == '*')
    {
        psz++;
        int cchWidth = va_arg(*pArgs, int);
        if (cchWidth < 0)
        {
            pDirective->fFlags |= RTFMT_F_LEFT;
            cchWidth = cchWidth == INT_MIN ? INT_MAX : -cchWidth;
        }
        pDirective->cchWidth = cchWidth;
        pDirective->fFlags |= RTFMT_F_WIDTH;
    }

    if (*psz == '.')
    {
        psz++;
        int cchPrecision = 0;
        if (*psz >= '0' && *psz <= '9')
            psz = rtFmtParseDigits(psz, &cchPrecision);
        else if (*psz == '*')
        {
            psz++;
            cchPrecision = va_arg(*pArgs, int);
        }
        pDirective->cchPrecision = cchPrecision < 0 ? 0 : cchPrecision;
        pDirective->fFlags |= RTFMT_F_PRECISION;
    }

    char const chSize = *psz;
    if (chSize == 'I')
    {
        if (psz[1] == '6' && psz[2] == '4')
        {
            pDirective->chArgSize = 'L';
            psz += 3;
        }
        else if (psz[1] == '3' && psz[2] == '2')
            psz += 3;
        else
        {
            pDirective->chArgSize = 'j';
            psz++;
        }
    }
    else if ((chSize == 'h' || chSize == 'l') && psz[1] == chSize)
    {
        pDirective->chArgSize = chSize == 'h' ? 'H' : 'L'; /* "hh", "ll" */
        psz += 2;
    }
    else if (chSize == 'q')
    {
        pDirective->chArgSize = 'L';
        psz++;
    }
    else if (chSize == 'h' || chSize == 'l' || chSize == 'L' || chSize == 'j' || chSize == 't' || chSize == 'z')
        pDirective->chArgSize = *psz++;
    return psz;
}
