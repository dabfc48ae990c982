/* Reading a package's product code from its Property table, and asking the Windows Installer
   for the product's state. MSI.DLL is bound on the first call (lazy import tables). */
#include "QarnStubMsiProduct.h"

#include <rt/err.h>
#include <rt/string.h>
#include <rt/utf16.h>

#include <windows.h>
#include <msi.h>
#include <msiquery.h>

namespace {

const WCHAR g_wszProductCodeQuery[] = L"SELECT `Value` FROM `Property` WHERE `Property` = 'ProductCode'";
const WCHAR g_wszUpgradeCodeQuery[] = L"SELECT `Value` FROM `Property` WHERE `Property` = 'UpgradeCode'";

/* A Windows Installer result as a status; "no more items" is a package without the property. */
int statusOf(UINT uResult)
{
    if (uResult == ERROR_SUCCESS)
        return RTINF_SUCCESS;
    if (uResult == ERROR_NO_MORE_ITEMS)
        return RTERR_NOT_FOUND;
    return RTErrConvertFromWin32(uResult);
}

/* The first field of the query's one row, a code in braces, into pszCode. */
int fetchCode(MSIHANDLE hDatabase, const WCHAR *pwszQuery, char *pszCode)
{
    MSIHANDLE hView = 0;
    int rc = statusOf(MsiDatabaseOpenViewW(hDatabase, pwszQuery, &hView));
    if (RT_SUCCESS(rc))
        rc = statusOf(MsiViewExecute(hView, 0));
    MSIHANDLE hRecord = 0;
    if (RT_SUCCESS(rc))
        rc = statusOf(MsiViewFetch(hView, &hRecord));
    if (RT_SUCCESS(rc))
    {
        /* One unit more than a code: a longer value does not fit and is refused. */
        WCHAR wszCode[QARN_PRODUCT_CODE_SIZE + 1];
        DWORD cwcCode = RT_ELEMENTS(wszCode);
        rc = statusOf(MsiRecordGetStringW(hRecord, 1, wszCode, &cwcCode));
        if (RT_SUCCESS(rc) && cwcCode != QARN_PRODUCT_CODE_SIZE - 1)
            rc = RTERR_INVALID_NAME;
        if (RT_SUCCESS(rc))
            rc = RTUtf16ToUtf8Ex((const RTUTF16 *)wszCode, RTSTR_MAX, &pszCode, QARN_PRODUCT_CODE_SIZE, nullptr);
    }
    if (hRecord)
        MsiCloseHandle(hRecord);
    if (hView)
        MsiCloseHandle(hView);
    return rc;
}

INSTALLSTATE queryState(const char *pszCode)
{
    RTUTF16 *pwszCode = nullptr;
    if (RT_FAILURE(RTStrToUtf16(pszCode, &pwszCode)))
        return INSTALLSTATE_INVALIDARG;
    INSTALLSTATE const enmState = MsiQueryProductStateW((LPCWSTR)pwszCode);
    RTStrRelease(pwszCode);
    return enmState;
}

bool isProductKnown(const char *pszCode)
{
    /* A state that cannot be told counts as known: a product is never removed on a guess. */
    INSTALLSTATE const enmState = queryState(pszCode);
    return enmState != INSTALLSTATE_UNKNOWN;
}

/* Whether a product of the package's upgrade code (another version of its product, which
   installing the package may replace) is on the machine. */
bool isRelatedProductKnown(MSIHANDLE hDatabase)
{
    /* A package without an upgrade code has no other versions; one that cannot be read, or
       a search that fails, counts as found: a product is never removed on a guess. */
    char szUpgradeCode[QARN_PRODUCT_CODE_SIZE];
    int rc = fetchCode(hDatabase, g_wszUpgradeCodeQuery, szUpgradeCode);
    if (rc == RTERR_NOT_FOUND)
        return false;
    RTUTF16 *pwszUpgradeCode = nullptr;
    if (RT_FAILURE(rc) || RT_FAILURE(RTStrToUtf16(szUpgradeCode, &pwszUpgradeCode)))
        return true;
    WCHAR wszProduct[QARN_PRODUCT_CODE_SIZE];
    UINT const uResult = MsiEnumRelatedProductsW((LPCWSTR)pwszUpgradeCode, 0, 0, wszProduct);
    RTStrRelease(pwszUpgradeCode);
    return uResult != ERROR_NO_MORE_ITEMS;
}

/* Reads the product code of the package at pszPackage (UTF-8) into pszCode (empty on
   failure); with pfKnown, also whether its product or a related one is on the machine (true
   when that cannot be told), from the same open of the package. */
int readProductCode(const char *pszPackage, char pszCode[QARN_PRODUCT_CODE_SIZE], bool *pfKnown)
{
    pszCode[0] = '\0';
    RTUTF16 *pwszPackage = nullptr;
    int rc = RTStrToUtf16(pszPackage, &pwszPackage);
    MSIHANDLE hDatabase = 0;
    if (RT_SUCCESS(rc))
    {
        rc = statusOf(MsiOpenDatabaseW((LPCWSTR)pwszPackage, MSIDBOPEN_READONLY, &hDatabase));
        RTStrRelease(pwszPackage);
    }
    if (RT_SUCCESS(rc))
        rc = fetchCode(hDatabase, g_wszProductCodeQuery, pszCode);
    if (RT_FAILURE(rc))
        pszCode[0] = '\0';
    if (pfKnown)
        *pfKnown = RT_FAILURE(rc) || isProductKnown(pszCode) || isRelatedProductKnown(hDatabase);
    /* Closed before the package goes to the Windows Installer, which opens the file itself. */
    if (hDatabase)
        MsiCloseHandle(hDatabase);
    return rc;
}

} /* namespace */

int ReadPackageProductCode(const char *pszPackage, char pszCode[QARN_PRODUCT_CODE_SIZE])
{
    return readProductCode(pszPackage, pszCode, nullptr);
}

int IsPackageProductKnown(const char *pszPackage, bool *pfKnown)
{
    char szCode[QARN_PRODUCT_CODE_SIZE];
    return readProductCode(pszPackage, szCode, pfKnown);
}

bool IsProductInstalled(const char *pszCode)
{
    INSTALLSTATE const enmState = queryState(pszCode);
    return enmState == INSTALLSTATE_DEFAULT || enmState == INSTALLSTATE_ADVERTISED;
}
