/* The store step of the publisher's certificate, which the program carries as a resource. */
#ifndef QARNSTUB_CERTUTIL_H
#define QARNSTUB_CERTUTIL_H

#include <rt/cdefs.h>

/* True when the certificate is in the store. */
bool AddCertificateToStore(uint32_t fStoreLocation, const char *pszStoreName, const void *pvCert, uint32_t cbCert);

#endif
