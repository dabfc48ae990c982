/* Build data of the plain stub (no payload): the project's version and no certificate.
   The builder links its own generated unit in place of this one. */
#include "QarnStubVersion.h"
#include "QarnStubCertUtil.h"

const QarnVersionInfo g_QarnVersion = {QARN_VERSION_MAJOR, QARN_VERSION_MINOR, QARN_VERSION_BUILD,
                                       QARN_VERSION_REVISION};

/* A zero-length array is not C++; one unused slot, and a count of 0. */
const EmbeddedCertificate g_aEmbeddedCertificates[1] = {{nullptr, 0}};
const unsigned g_cEmbeddedCertificates = 0;
