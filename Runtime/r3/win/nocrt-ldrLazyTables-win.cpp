/* The system libraries the installer binds lazily, one block per library. Only the product
   links these: test programs reach the same functions through the import libraries. */
#include "ldrLazy-win.h"

RTLDRLAZY_LIBRARY(Msi, "MSI.DLL")
RTLDRLAZY_FUNCTION(Msi, MsiInstallProductW, 8);
RTLDRLAZY_FUNCTION(Msi, MsiEnableLogW, 12);
RTLDRLAZY_FUNCTION(Msi, MsiSetInternalUI, 8);
/* The message handler, the product code read from a package, and removal. */
RTLDRLAZY_FUNCTION(Msi, MsiSetExternalUIW, 12);
RTLDRLAZY_FUNCTION(Msi, MsiOpenDatabaseW, 12);
RTLDRLAZY_FUNCTION(Msi, MsiDatabaseOpenViewW, 12);
RTLDRLAZY_FUNCTION(Msi, MsiViewExecute, 8);
RTLDRLAZY_FUNCTION(Msi, MsiViewFetch, 8);
RTLDRLAZY_FUNCTION(Msi, MsiRecordGetStringW, 16);
RTLDRLAZY_FUNCTION(Msi, MsiCloseHandle, 4);
RTLDRLAZY_FUNCTION(Msi, MsiQueryProductStateW, 4);
RTLDRLAZY_FUNCTION(Msi, MsiEnumRelatedProductsW, 16);
RTLDRLAZY_FUNCTION(Msi, MsiConfigureProductExW, 16);

RTLDRLAZY_LIBRARY(Crypt32, "CRYPT32.DLL")
RTLDRLAZY_FUNCTION(Crypt32, CertCreateCertificateContext, 12);
RTLDRLAZY_FUNCTION(Crypt32, CertOpenStore, 20);
RTLDRLAZY_FUNCTION(Crypt32, CertFreeCertificateContext, 4);
RTLDRLAZY_FUNCTION(Crypt32, CertAddCertificateContextToStore, 16);
RTLDRLAZY_FUNCTION(Crypt32, CertCloseStore, 8);

RTLDRLAZY_LIBRARY(Ws2_32, "WS2_32.DLL")
RTLDRLAZY_FUNCTION(Ws2_32, WSASetLastError, 4);
RTLDRLAZY_FUNCTION(Ws2_32, WSAGetLastError, 0);

RTLDRLAZY_LIBRARY(User32, "USER32.DLL")
RTLDRLAZY_FUNCTION(User32, MessageBoxW, 16);
RTLDRLAZY_FUNCTION(User32, MessageBoxA, 16);
RTLDRLAZY_FUNCTION(User32, GetDesktopWindow, 0);

RTLDRLAZY_LIBRARY(Shell32, "SHELL32.DLL")
RTLDRLAZY_FUNCTION(Shell32, CommandLineToArgvW, 8);
RTLDRLAZY_FUNCTION(Shell32, SHFileOperationW, 4);

/* The common controls: with the program's manifest the side-by-side redirection of the
   loader picks version 6 from the component store. */
RTLDRLAZY_LIBRARY(Comctl32, "COMCTL32.DLL")
RTLDRLAZY_FUNCTION(Comctl32, InitCommonControlsEx, 4);
