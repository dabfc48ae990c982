/* The publisher's certificate, carried in the program, and its store step. */
#ifndef QARNSTUB_CERTUTIL_H
#define QARNSTUB_CERTUTIL_H

#include <rt/cdefs.h>

struct EmbeddedCertificate
{
    const uint8_t *pbCert;  /* DER-encoded X.509 */
    uint32_t cbCert;
};

/* Filled by the build (the builder generates the certificate bytes). */
extern const EmbeddedCertificate g_aEmbeddedCertificates[];
extern const unsigned g_cEmbeddedCertificates;

/* True when the certificate is in the store. */
bool AddCertificateToStore(uint32_t fStoreLocation, const char *pszStoreName, const void *pvCert, uint32_t cbCert);

#endif
