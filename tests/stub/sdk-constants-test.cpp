/* The platform constants the installer passes to the Windows Installer, the certificate store,
   the shell copy and the message-text lookup, against the values those calls are documented
   with. The product names the SDK's constants; this table catches a header that defines one
   differently. */
#include "QarnStubExitCode.h"

#include <windows.h>
#include <commctrl.h>
#include <msi.h>
#include <shellapi.h>
#include <wincrypt.h>

#include <gtest/gtest.h>

namespace {

struct SdkConstant
{
    const char *pszName;
    unsigned long uHeader;
    unsigned long uDocumented;
};

const SdkConstant g_aConstants[] = {
    /* Windows Installer results with a handling of their own, and its log settings. */
    { "ERROR_SUCCESS_REBOOT_REQUIRED", ERROR_SUCCESS_REBOOT_REQUIRED, 3010 },
    { "ERROR_INSTALL_USEREXIT", ERROR_INSTALL_USEREXIT, 1602 },
    { "ERROR_INSTALL_PACKAGE_VERSION", ERROR_INSTALL_PACKAGE_VERSION, 1613 },
    { "ERROR_INSTALL_PLATFORM_UNSUPPORTED", ERROR_INSTALL_PLATFORM_UNSUPPORTED, 1633 },
    { "ERROR_SUCCESS_REBOOT_INITIATED", ERROR_SUCCESS_REBOOT_INITIATED, QARN_MSI_REBOOT_INITIATED },
    { "INSTALLLOGMODE_VERBOSE", INSTALLLOGMODE_VERBOSE, 0x1000 },
    { "INSTALLLOGATTRIBUTES_FLUSHEACHLINE", INSTALLLOGATTRIBUTES_FLUSHEACHLINE, 2 },
    /* The window classes of the installer's dialogs. */
    { "ICC_* of the installer's dialogs",
      ICC_WIN95_CLASSES | ICC_USEREX_CLASSES | ICC_PAGESCROLLER_CLASS | ICC_STANDARD_CLASSES | ICC_LINK_CLASS,
      0xD2FF },
    /* The message-text lookup. */
    { "FORMAT_MESSAGE_* from the system",
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_FROM_SYSTEM, 0x1300 },
    { "FORMAT_MESSAGE_FROM_HMODULE", FORMAT_MESSAGE_FROM_HMODULE, 0x800 },
    { "MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT)", MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), 0x0400 },
    /* The certificate store. */
    { "X509_ASN_ENCODING | PKCS_7_ASN_ENCODING", X509_ASN_ENCODING | PKCS_7_ASN_ENCODING, 0x10001 },
    { "CERT_STORE_OPEN_EXISTING_FLAG", CERT_STORE_OPEN_EXISTING_FLAG, 0x4000 },
    { "CERT_STORE_ADD_REPLACE_EXISTING", CERT_STORE_ADD_REPLACE_EXISTING, 3 },
    { "CERT_CLOSE_STORE_CHECK_FLAG", CERT_CLOSE_STORE_CHECK_FLAG, 2 },
    { "CERT_SYSTEM_STORE_LOCAL_MACHINE", CERT_SYSTEM_STORE_LOCAL_MACHINE, 0x20000 },
    /* The shell copy of the custom files. */
    { "FO_COPY", FO_COPY, 2 },
    { "FOF_* of the custom-files copy", FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOCONFIRMMKDIR | FOF_NOERRORUI, 0x614 },
};

TEST(SdkConstants, HaveTheirDocumentedValues)
{
    for (const SdkConstant &Constant : g_aConstants)
        EXPECT_EQ(Constant.uHeader, Constant.uDocumented) << Constant.pszName;
}

} // namespace
