/* The payload records in the installer's own resources. Layouts are fixed: the builder
   writes them and the stub reads them in place from the loaded image. */
#ifndef QARNSTUB_RESOURCES_H
#define QARNSTUB_RESOURCES_H

#include <rt/cdefs.h>

/* Host architectures a package is for. */
enum class PackageArch : uint32_t
{
    Any = 1,    /* every host */
    Host32 = 2, /* 32-bit Windows hosts */
    Host64 = 3  /* 64-bit Windows hosts */
};

#pragma pack(push, 1)
/* Resource "MANIFEST". */
struct PackageManifest
{
    char szMagic[15];      /* "QarnInstV1", NUL-padded; not checked */
    uint8_t cPackages;     /* number of "HDR_nn" resources */
};

/* Resource "HDR_00", "HDR_01", ... one per package. */
struct PackageHeader
{
    uint32_t uArch;              /* a PackageArch value; anything else matches no host */
    char szResourceName[28];     /* resource holding the package bytes, e.g. "BIN_00" */
    char szFileName[224];        /* file name under which the package is written */
};
#pragma pack(pop)

static_assert(sizeof(PackageManifest) == 16, "manifest layout");
static_assert(sizeof(PackageHeader) == 256, "header layout");
static_assert(offsetof(PackageHeader, szResourceName) == 4, "header layout");
static_assert(offsetof(PackageHeader, szFileName) == 32, "header layout");

#define QARN_MANIFEST_MAGIC "QarnInstV1"
/* The RT_RCDATA resource with the publisher's certificate (one DER-encoded X.509 certificate)
   that a silent installation adds to "TrustedPublisher". The plain stub has none. */
#define QARN_CERT_RESOURCE "PUBLISHER_CERT"

/* Finds an RT_RCDATA resource of the running program by UTF-8 name; pcb may be null. */
int FindResourceData(const char *pszName, const void **ppvData, uint32_t *pcb);
/* Is this status of FindResourceData the one of a resource the program does not carry? */
bool IsResourceMissing(int rc);
/* Header of package i ("HDR_%02d"), or null after a reported failure. */
const PackageHeader *FindPackageHeader(unsigned iPackage);
#ifdef _WIN32 /* the architectures above are shared with portable code (the run log's lines) */
/* IsWow64Process, resolved by runtime initialisation (one of the program's optional
   functions); null where the system lacks it. */
typedef int (__stdcall *PFNQARNISWOW64PROCESS)(void *hProcess, int *pfWow64);
extern PFNQARNISWOW64PROCESS g_pfnQarnIsWow64Process;
#endif
/* True on a 64-bit host (and when that cannot be told). */
bool IsHost64Bit(void);
/* Does this package suit this host? Architecture "any", or the host's own. */
bool PackageSuitsHost(const PackageHeader *pHeader);

#endif
