/* Escaped strings: "%RMas" (XML attribute value), "%RMes" (XML element text), "%RMjs" (JSON
   string) and "%RMpp", "%RMpa", "%RMpq", "%RMpf" (URL encodings). */
#include "format-internal.h"

namespace {

// Copies a text to the output while replacing the bytes that its target syntax does not accept.
// The entry point maps the format letters to an escape kind and takes the argument; the output
// loop then asks for the replacement of one byte at a time and writes unchanged stretches in one
// piece. Quotes and padding depend on the kind as well. The order of the values matters: the
// padding code treats everything from UrlPath on as a URL encoding.
enum class RTFMTESCAPE : uint8_t { XmlAttr, XmlElem, Json, UrlPath, UrlAll, UrlQuery, UrlForm };

/* The replacement of one byte into pszBuf (at most 8 bytes), or null when it stays. */
const char *rtFmtEscapeByte(RTFMTESCAPE enmEscape, unsigned char ch, char *pszBuf)
{
    static const char s_achHex[] = "0123456789abcdef";
    static const char s_achHexUpper[] = "0123456789ABCDEF";
    switch (enmEscape)
    {
        case RTFMTESCAPE::XmlAttr:
        case RTFMTESCAPE::XmlElem:
            switch (ch)
            {
                case '<': return "&lt;";
                case '>': return "&gt;";
                case '&': return "&amp;";
                case '"': return "&quot;";
                // The attribute form is written between double quotes, so an apostrophe cannot end
                // it and stays as it is.
                case '\'': return enmEscape == RTFMTESCAPE::XmlElem ? "&apos;" : NULL;
                // An XML parser turns a raw line break inside an attribute value into a blank; the
                // character reference keeps it.
                case '\n': return enmEscape == RTFMTESCAPE::XmlAttr ? "&#xA;" : NULL;
                case '\r': return enmEscape == RTFMTESCAPE::XmlAttr ? "&#xD;" : NULL;
                default: return NULL;
            }
        case RTFMTESCAPE::Json:
            switch (ch)
            {
                case '"': return "\\\"";
                case '\\': return "\\\\";
                case '\b': return "\\b";
                case '\f': return "\\f";
                case '\n': return "\\n";
                case '\t': return "\\t";
                default:
                    if (ch >= 0x20)
                        return NULL;
                    __builtin_memcpy(pszBuf, "\\u00", 4);
                    pszBuf[4] = s_achHex[ch >> 4];
                    pszBuf[5] = s_achHex[ch & 0xF];
                    pszBuf[6] = '\0';
                    return pszBuf;
            }
        default:
        {
            bool const fAlnum = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9');
            if (fAlnum || ch == '-' || ch == '.' || ch == '_' || ch == '~')
                return NULL;
            if (ch == '/' && enmEscape == RTFMTESCAPE::UrlPath)
                return NULL;
            if (ch == '+' && enmEscape == RTFMTESCAPE::UrlQuery)
                return NULL;
            // A blank becomes '+' in the form encoding, while a real '+' falls through to %2B, so
            // the two remain distinct.
            if (ch == ' ' && enmEscape == RTFMTESCAPE::UrlForm)
                return "+";
            // Works on single bytes, so a UTF-8 character gives several escapes: the bytes C3 A9
            // become %C3%A9. The '%' itself becomes %25.
            pszBuf[0] = '%';
            pszBuf[1] = s_achHexUpper[ch >> 4];
            pszBuf[2] = s_achHexUpper[ch & 0xF];
            pszBuf[3] = '\0';
            return pszBuf;
        }
    }
}

size_t rtFmtOutEscapePad(const RTFMTCONV *pConv, RTFMTESCAPE enmEscape, size_t cPad)
{
    if (enmEscape < RTFMTESCAPE::UrlPath)
        return rtFmtOutRepeat(pConv, ' ', cPad);
    // A raw blank is not allowed in a URL, so each pad position is written as an encoded blank and
    // takes three output bytes.
    size_t cbDone = 0;
    for (size_t i = 0; i < cPad; i++)
        cbDone += rtFmtOut(pConv, "%20", 3);
    return cbDone;
}

size_t rtFmtOutEscaped(const RTFMTCONV *pConv, RTFMTESCAPE enmEscape, const char *psz)
{
    if (!RT_VALID_PTR(psz))
        psz = "<NULL>";
    // Precision and width both count source bytes, before escaping. "a<b" with width 5 gets two
    // pads although its escaped form is already six characters long. The quotes are not counted
    // either, and the padding goes inside them.
    size_t const cch = rtFmtStrNLen(psz, pConv->cchPrecision);
    bool const fQuoted = enmEscape == RTFMTESCAPE::XmlAttr || enmEscape == RTFMTESCAPE::Json;

    size_t cbDone = fQuoted ? rtFmtOut(pConv, "\"", 1) : 0;
    cbDone += rtFmtOutEscapePad(pConv, enmEscape, rtFmtPadCount(cch, pConv->cchWidth, pConv->fFlags, false));
    size_t offRun = 0; /* start of the bytes that stay as they are */
    for (size_t off = 0; off < cch; off++)
    {
        char szBuf[8];
        const char *pszReplacement = rtFmtEscapeByte(enmEscape, (unsigned char)psz[off], szBuf);
        if (!pszReplacement)
            continue;
        // Writes the pending unchanged bytes before the replacement to keep the order. For "a&b"
        // this sends "a", then "&amp;", and the call after the loop sends "b".
        cbDone += rtFmtOut(pConv, psz + offRun, off - offRun);
        cbDone += rtFmtOutSz(pConv, pszReplacement);
        offRun = off + 1;
    }
    cbDone += rtFmtOut(pConv, psz + offRun, cch - offRun);
    cbDone += rtFmtOutEscapePad(pConv, enmEscape, rtFmtPadCount(cch, pConv->cchWidth, pConv->fFlags, true));
    if (fQuoted)
        cbDone += rtFmtOut(pConv, "\"", 1);
    return cbDone;
}

} // namespace

size_t rtFmtRtEscaped(const RTFMTCONV *pConv, const char **ppsz)
{
    const char *psz = *ppsz; /* on the 'M' */
    RTFMTESCAPE enmEscape;
    // The && tests look at psz[2] only after psz[1] has matched a letter, so a format that ends
    // right after the 'M' is not read past its terminator.
    if (psz[1] == 'a' && psz[2] == 's')
        enmEscape = RTFMTESCAPE::XmlAttr;
    else if (psz[1] == 'e' && psz[2] == 's')
        enmEscape = RTFMTESCAPE::XmlElem;
    else if (psz[1] == 'j' && psz[2] == 's')
        enmEscape = RTFMTESCAPE::Json;
    else if (psz[1] == 'p')
    {
        // Taken before the last letter is known, so that later conversions stay in step with their
        // arguments even when that letter is unknown.
        const char *pszText = va_arg(*pConv->pArgs, const char *);
        char const chForm = psz[2];
        *ppsz = chForm ? psz + 3 : psz + 2;
        switch (chForm)
        {
            case 'p': return rtFmtOutEscaped(pConv, RTFMTESCAPE::UrlPath, pszText);
            case 'a': return rtFmtOutEscaped(pConv, RTFMTESCAPE::UrlAll, pszText);
            case 'q': return rtFmtOutEscaped(pConv, RTFMTESCAPE::UrlQuery, pszText);
            case 'f': return rtFmtOutEscaped(pConv, RTFMTESCAPE::UrlForm, pszText);
            default:  return 0; /* the argument is consumed all the same */
        }
    }
    else
        return 0;
    *ppsz = psz + 3;
    return rtFmtOutEscaped(pConv, enmEscape, va_arg(*pConv->pArgs, const char *));
}
