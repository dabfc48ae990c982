/* The publisher's certificate into a system certificate store, so that the Windows Installer
   trusts the packages signed with it. CRYPT32.DLL is bound on the first call (lazy import
   tables). This step runs in silent installations only, so its messages are error lines on
   standard error, never boxes. */
#include "QarnStubCertUtil.h"

#include <rt/message.h>
#include <rt/string.h>

#include <windows.h>
#include <wincrypt.h>

static constexpr DWORD g_fCertEncoding = X509_ASN_ENCODING | PKCS_7_ASN_ENCODING;

/* Windows error codes are printed signed, as the platform's own tools do. */
static int lastErrorSigned(void)
{
    return (int)GetLastError();
}

bool AddCertificateToStore(uint32_t fStoreLocation, const char *pszStoreName, const void *pvCert, uint32_t cbCert)
{
    PCCERT_CONTEXT pCert = CertCreateCertificateContext(g_fCertEncoding, (const BYTE *)pvCert, cbCert);
    if (!pCert)
    {
        RTMsgOutError("Unable to get certificate context: %d", lastErrorSigned());
        return false;
    }

    /* Without the open-existing flag the system creates a store the machine does not have yet. */
    HCERTSTORE hStore = nullptr;
    RTUTF16 *pwszStoreName = nullptr;
    if (RT_SUCCESS(RTStrToUtf16(pszStoreName, &pwszStoreName)))
    {
        hStore = CertOpenStore(CERT_STORE_PROV_SYSTEM_W /* provider 10 */, g_fCertEncoding, 0,
                               fStoreLocation & ~(uint32_t)CERT_STORE_OPEN_EXISTING_FLAG, pwszStoreName);
        RTStrRelease(pwszStoreName);
    }

    bool fAdded = false;
    if (!hStore)
        RTMsgOutError("Unable to open certificates store: %d", lastErrorSigned());
    else
    {
        /* A copy already in the store is replaced, so a repeated installation succeeds. */
        fAdded = CertAddCertificateContextToStore(hStore, pCert, CERT_STORE_ADD_REPLACE_EXISTING, nullptr) != FALSE;
        if (!fAdded)
            RTMsgOutError("Unable to install certificate: %d", lastErrorSigned());
        CertCloseStore(hStore, CERT_CLOSE_STORE_CHECK_FLAG);
    }
    CertFreeCertificateContext(pCert);
    return fAdded;
}
