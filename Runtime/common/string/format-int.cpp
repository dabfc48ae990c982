/* Converters of the integer conversions 'd', 'i', 'u', 'o', 'x', 'X', 'p' and 'c'. */
#include "format-internal.h"

namespace {

/* The argument of an integer conversion, widened to 64 bits as its size character says,
   together with the size hint for the flags. 'h' and 'H' do not narrow the value. */
uint64_t rtFmtReadInteger(va_list *pArgs, char chArgSize, bool fSigned, unsigned *pfSizeHint)
{
    switch (chArgSize)
    {
        case 'L':
        case 'j':
            *pfSizeHint = RTFMT_F_64BIT;
            return va_arg(*pArgs, uint64_t);
        case 'h':
            *pfSizeHint = RTFMT_F_16BIT;
            return (uint64_t)(int64_t)va_arg(*pArgs, int32_t);
        case 'H':
            *pfSizeHint = RTFMT_F_8BIT;
            return (uint64_t)(int64_t)va_arg(*pArgs, int32_t);
        case 'z':
            /* size_t: 32 bits in the product; the full width where it is wider. */
            *pfSizeHint = sizeof(size_t) > 4 ? RTFMT_F_64BIT : RTFMT_F_32BIT;
            return va_arg(*pArgs, size_t);
        case 't':
            *pfSizeHint = sizeof(ptrdiff_t) > 4 ? RTFMT_F_64BIT : RTFMT_F_32BIT;
            return (uint64_t)(int64_t)va_arg(*pArgs, ptrdiff_t);
        default: /* 'l' and none */
            *pfSizeHint = RTFMT_F_32BIT;
            if (fSigned)
                return (uint64_t)(int64_t)va_arg(*pArgs, int32_t);
            return va_arg(*pArgs, uint32_t);
    }
}

} // namespace

size_t rtFmtConvInteger(const RTFMTCONV *pConv, char chConv)
{
    unsigned fFlags = pConv->fFlags;
    unsigned uiBase = 10;
    switch (chConv)
    {
        case 'd': case 'i': fFlags |= RTFMT_F_SIGNED; break;
        case 'o': uiBase = 8; break;
        case 'x': uiBase = 16; break;
        case 'X': uiBase = 16; fFlags |= RTFMT_F_CAPITAL; break;
        default: break;
    }
    unsigned fSizeHint = 0;
    uint64_t u64 = rtFmtReadInteger(pConv->pArgs, pConv->chArgSize, (fFlags & RTFMT_F_SIGNED) != 0,
                                    &fSizeHint);
    return rtFmtOutNumber(pConv, u64, uiBase, pConv->cchWidth, pConv->cchPrecision, fFlags | fSizeHint);
}

size_t rtFmtConvPointer(const RTFMTCONV *pConv)
{
    void *pv = va_arg(*pConv->pArgs, void *);
    int const cchWidth = pConv->cchWidth >= 0 ? pConv->cchWidth : RTFMT_PTR_DIGITS;
    return rtFmtOutNumber(pConv, (uintptr_t)pv, 16, cchWidth, pConv->cchPrecision,
                          pConv->fFlags | RTFMT_F_ZEROPAD);
}

size_t rtFmtConvChar(const RTFMTCONV *pConv)
{
    char ch = (char)(uint8_t)va_arg(*pConv->pArgs, uint32_t);
    return rtFmtOutPadded(pConv, &ch, 1);
}
