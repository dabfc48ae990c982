/* The payload records in the program's own resources, read in place from the loaded image. */
#include "QarnStubResources.h"
#include "QarnStubMessages.h"
#include "QarnStubPathRules.h"
#include "QarnStubVersion.h"

#include <rt/err.h>
#include <rt/format.h>
#include <rt/mem.h>
#include <rt/string.h>
#include <rt/text-table.h>

#include <windows.h>

/* A resource that is missing or cannot be loaded is reported as the generic failure -257. */
#define QARN_RC_RESOURCE_MISSING RTERR_DEV_FAILURE

PFNQARNISWOW64PROCESS g_pfnQarnIsWow64Process;

/* Finds, sizes and locks a resource of the program's own image. The language is neutral so
   that the system's fallback finds the resource whatever language it is stored under. */
static int findOwnResource(LPCWSTR pwszType, LPCWSTR pwszName, const void **ppvData, uint32_t *pcb)
{
    HRSRC hRsrc = FindResourceExW(NULL, pwszType, pwszName, 0);
    if (!hRsrc)
        return QARN_RC_RESOURCE_MISSING;
    DWORD cb = SizeofResource(NULL, hRsrc);
    if (!cb)
        return RTERR_NO_DATA;
    if (pcb)
        *pcb = cb;
    HGLOBAL hGlobal = LoadResource(NULL, hRsrc);
    if (!hGlobal)
        return QARN_RC_RESOURCE_MISSING;
    const void *pv = LockResource(hGlobal);
    *ppvData = pv;
    if (!pv)
        return QARN_RC_RESOURCE_MISSING;
    return RTINF_SUCCESS;
}

/* An RT_RCDATA resource by UTF-8 name. */
int FindResourceData(const char *pszName, const void **ppvData, uint32_t *pcb)
{
    if (!pszName)
        return RTERR_INVALID_PARAMETER;
    RTUTF16 *pwszName = NULL;
    int rc = RTStrToUtf16(pszName, &pwszName);
    if (RT_FAILURE(rc))
        return rc;
    rc = findOwnResource(RT_RCDATA, (LPCWSTR)pwszName, ppvData, pcb);
    RTStrRelease(pwszName);
    return rc;
}

bool IsResourceMissing(int rc)
{
    return rc == QARN_RC_RESOURCE_MISSING;
}

void ReadOwnVersion(QarnVersionInfo *pVersion)
{
    const void *pv = NULL;
    uint32_t cb = 0;
    if (RT_FAILURE(findOwnResource(RT_VERSION, MAKEINTRESOURCEW(VS_VERSION_INFO), &pv, &cb)))
        cb = 0;
    ParseVersionResource(pv, cb, pVersion);
}

static bool isTerminated(const char *pch, size_t cch)
{
    for (size_t i = 0; i < cch; i++)
        if (pch[i] == '\0')
            return true;
    return false;
}

/* Why a header's file name cannot be a file in the extraction directory, for the message. */
constexpr RTTEXTKEYED g_aNameFaultFormats[] =
{
    { (size_t)PackageNameFault::None,              "" },
    { (size_t)PackageNameFault::NoFile,            "it names no file" },
    { (size_t)PackageNameFault::NotUtf8,           "it is no valid UTF-8 text" },
    { (size_t)PackageNameFault::Separator,         "it holds a directory separator and would leave the extraction "
                                                   "directory" },
    { (size_t)PackageNameFault::ReservedCharacter, "it holds U+%04X, which Windows does not allow in file names" },
    { (size_t)PackageNameFault::ControlCharacter,  "it holds the control character U+%04X, which Windows does not "
                                                   "allow" },
    { (size_t)PackageNameFault::BidiControl,       "it holds the bidirectional control character U+%04X, which "
                                                   "makes it display as another name" },
    { (size_t)PackageNameFault::EndsInDotOrBlank,  "it ends in a dot or a blank, which Windows drops" },
    { (size_t)PackageNameFault::Device,            "it is a device, which Windows opens instead of a file" },
};
constexpr auto g_NameFaultFormats = RT_TEXT_TABLE(g_aNameFaultFormats);

/* A header the extraction can use: it names a data resource and a file Windows can hold. */
static bool isUsableHeader(const char *pszHeader, const PackageHeader *pHdr)
{
    if (!pHdr->szResourceName[0])
    {
        ShowError("Internal package error: The package header '%s' names no data resource.", pszHeader);
        return false;
    }
    uint32_t uCodePoint = 0;
    PackageNameFault const enmFault = CheckPackageFileName(pHdr->szFileName, &uCodePoint);
    if (enmFault == PackageNameFault::None)
        return true;
    char szWhy[128];
    const char *pszWhy = g_NameFaultFormats.text((size_t)enmFault);
    RTFmtToBuf(szWhy, sizeof(szWhy), pszWhy ? pszWhy : "", uCodePoint);
    ShowError("Internal package error: The package header '%s' names the file '%s': %s.", pszHeader,
              pHdr->szFileName, szWhy);
    return false;
}

const PackageHeader *FindPackageHeader(unsigned iPackage)
{
    char szName[32];
    RTFmtToBuf(szName, sizeof(szName), "HDR_%02d", iPackage);
    const void *pv = NULL;
    uint32_t cb = 0;
    int rc = FindResourceData(szName, &pv, &cb);
    if (RT_FAILURE(rc))
    {
        ShowError("Internal error: Could not find package header #%u: %Rrc", iPackage, rc);
        return NULL;
    }
    const PackageHeader *pHdr = (const PackageHeader *)pv;
    if (   cb < sizeof(PackageHeader)
        || !isTerminated(pHdr->szResourceName, sizeof(pHdr->szResourceName))
        || !isTerminated(pHdr->szFileName, sizeof(pHdr->szFileName)))
    {
        /* A short header is accepted, but read in place it would run past the resource, and an
           unterminated name past the header: such a header is used through a zero-padded,
           terminated copy instead, kept for the whole run like the resources (there are at most
           256 headers, and the static copies cost the file nothing). */
        static PackageHeader s_aPaddedHeaders[256];
        PackageHeader *pCopy = &s_aPaddedHeaders[iPackage & 0xFF];
        __builtin_memcpy(pCopy, pv, cb < sizeof(*pCopy) ? cb : sizeof(*pCopy));
        pCopy->szResourceName[sizeof(pCopy->szResourceName) - 1] = '\0';
        pCopy->szFileName[sizeof(pCopy->szFileName) - 1] = '\0';
        pHdr = pCopy;
    }
    return isUsableHeader(szName, pHdr) ? pHdr : NULL;
}

bool IsHost64Bit(void)
{
    BOOL fResult = TRUE;
    if (g_pfnQarnIsWow64Process)
    {
        if (!g_pfnQarnIsWow64Process(GetCurrentProcess(), &fResult))
            return false;
    }
    return fResult != FALSE;
}

bool PackageSuitsHost(const PackageHeader *pHeader)
{
    uint32_t const uHostArch = IsHost64Bit() ? (uint32_t)PackageArch::Host64 : (uint32_t)PackageArch::Host32;
    return pHeader->uArch == (uint32_t)PackageArch::Any || pHeader->uArch == uHostArch;
}
