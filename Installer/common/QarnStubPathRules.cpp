/* Path text rules of the extraction directory: plain text work, tested natively. */
#include "QarnStubPathRules.h"

#include <rt/path.h>
#include <rt/string.h>

static char lowerAscii(char ch)
{
    return ch >= 'A' && ch <= 'Z' ? (char)(ch - 'A' + 'a') : ch;
}

bool PathEndsInDotOrBlank(const char *pszPath)
{
    size_t cch = __builtin_strlen(pszPath);
    while (cch > 0 && RTPathIsSep(pszPath[cch - 1]))
        cch--;
    return cch > 0 && (pszPath[cch - 1] == '.' || pszPath[cch - 1] == ' ');
}

bool IsFinalPathOfChild(const char *pszFinal, const char *pszParentFinal, const char *pszName)
{
    size_t const cchParent = __builtin_strlen(pszParentFinal);
    if (cchParent == 0)
        return false;
    for (size_t i = 0; i < cchParent; i++)
        if (lowerAscii(pszFinal[i]) != lowerAscii(pszParentFinal[i]))
            return false;
    const char *pszRest = pszFinal + cchParent;
    if (!RTPathIsSep(pszParentFinal[cchParent - 1]))
    {
        if (!RTPathIsSep(*pszRest))
            return false;
        pszRest++;
    }
    return RTStrICmpAscii(pszRest, pszName) == 0;
}

namespace {

bool isReservedCharacter(uint32_t uCp)
{
    for (const char *psz = "<>:\"|?*"; *psz; psz++)
        if (uCp == (uint32_t)*psz)
            return true;
    return false;
}

bool isBidiControl(uint32_t uCp)
{
    return (uCp >= 0x202A && uCp <= 0x202E) || (uCp >= 0x2066 && uCp <= 0x2069);
}

/* Is the stem (up to the first dot, trailing blanks dropped) one of the devices? */
bool isDeviceStem(const char *pszName)
{
    size_t cch = 0;
    while (pszName[cch] && pszName[cch] != '.')
        cch++;
    while (cch && pszName[cch - 1] == ' ')
        cch--;
    /* One block of names, each ended by a NUL, the block by an empty one. */
    static const char s_achDevices[] = "con\0prn\0aux\0nul\0conin$\0conout$\0";
    for (const char *pszDevice = s_achDevices; *pszDevice; pszDevice += __builtin_strlen(pszDevice) + 1)
    {
        size_t const cchDevice = __builtin_strlen(pszDevice);
        size_t i = 0;
        while (i < cchDevice && i < cch && lowerAscii(pszName[i]) == pszDevice[i])
            i++;
        if (i == cchDevice && i == cch)
            return true;
    }
    /* COM and LPT with a digit, or a superscript one (U+00B9, U+00B2, U+00B3). */
    if (cch < 4)
        return false;
    bool const fPort =    (lowerAscii(pszName[0]) == 'c' && lowerAscii(pszName[1]) == 'o' && lowerAscii(pszName[2]) == 'm')
                       || (lowerAscii(pszName[0]) == 'l' && lowerAscii(pszName[1]) == 'p' && lowerAscii(pszName[2]) == 't');
    if (!fPort)
        return false;
    if (cch == 4 && pszName[3] >= '0' && pszName[3] <= '9')
        return true;
    return cch == 5 && pszName[3] == '\xC2'
        && (pszName[4] == '\xB9' || pszName[4] == '\xB2' || pszName[4] == '\xB3');
}

} /* namespace */

PackageNameFault CheckPackageFileName(const char *pszName, uint32_t *puCodePoint)
{
    *puCodePoint = 0;
    if (!*pszName || (pszName[0] == '.' && (!pszName[1] || (pszName[1] == '.' && !pszName[2]))))
        return PackageNameFault::NoFile;
    for (const char *psz = pszName; *psz;)
    {
        /* Decoded as the conversion for the file system decodes it, so that both see the same
           characters (a lenient decoder would find a '/' in an overlong form). */
        RTUNICP uCp;
        if (RT_FAILURE(RTStrDecodeCp(&psz, &uCp)))
        {
            *puCodePoint = 0;
            return PackageNameFault::NotUtf8;
        }
        *puCodePoint = uCp;
        if (uCp < 0x80 && RTPathIsSep((char)uCp))
            return PackageNameFault::Separator;
        if (isReservedCharacter(uCp))
            return PackageNameFault::ReservedCharacter;
        if (uCp < 0x20)
            return PackageNameFault::ControlCharacter;
        if (isBidiControl(uCp))
            return PackageNameFault::BidiControl;
    }
    *puCodePoint = 0;
    if (PathEndsInDotOrBlank(pszName))
        return PackageNameFault::EndsInDotOrBlank;
    if (isDeviceStem(pszName))
        return PackageNameFault::Device;
    return PackageNameFault::None;
}
