/* The product a Windows Installer package installs, and whether that product is on the
   machine: what --uninstall and --rollback decide by. */
#ifndef QARNSTUB_MSIPRODUCT_H
#define QARNSTUB_MSIPRODUCT_H

#include <rt/cdefs.h>

/* A product code: a GUID in braces, 38 characters, and the NUL. */
constexpr size_t QARN_PRODUCT_CODE_SIZE = 39;

/* Reads the ProductCode property of the package at pszPackage (UTF-8) into pszCode. Returns
   a status; reports nothing. */
int ReadPackageProductCode(const char *pszPackage, char pszCode[QARN_PRODUCT_CODE_SIZE]);

/* Whether the product of the package at pszPackage is known to the machine in any way
   (installed, advertised, or installed for another user), or a product of its upgrade code
   (another version of it, which installing the package may replace) is on the machine: such a
   product was not made by this run. *pfKnown is true when that cannot be told. Returns the
   status of reading the product code; the package is read through one open. */
int IsPackageProductKnown(const char *pszPackage, bool *pfKnown);
/* Whether the product is installed or advertised for this user or the machine: one that
   the Windows Installer can remove here. */
bool IsProductInstalled(const char *pszCode);

#endif
