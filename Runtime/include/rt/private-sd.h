/* The security descriptor of a private object: a protected DACL (nothing inherited from the
   parent) that gives full control to SYSTEM, the Administrators and one user, each entry
   inherited by what is created inside a directory, and nothing to anyone else.
   Windows only: include from win/nt folders. */
#ifndef RT_PRIVATE_SD_H
#define RT_PRIVATE_SD_H

#include <rt/cdefs.h>

#include <windows.h>

/* Self-relative, in place; no owner and no group, so the creator's defaults apply. */
struct RTFSPRIVATESECDESC
{
    /* Header, ACL header, then three allow-ACEs: SYSTEM (one sub-authority), the
       Administrators (two) and the user (at most SID_MAX_SUB_AUTHORITIES). */
    alignas(4) uint8_t ab[sizeof(SECURITY_DESCRIPTOR_RELATIVE) + sizeof(ACL)
                          + 3 * (sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD)) + 12 + 16 + SECURITY_MAX_SID_SIZE];
};

/* The user the third entry names. */
enum class RTFSPRIVATEUSER
{
    /* The user of the process's token (no entry of its own when that is SYSTEM or the
       Administrators): a private directory (mode 0700), whose entries its contents inherit. */
    Process,
    /* OWNER RIGHTS, whoever owns the object: a file that later runs append to, which on a
       network share belongs to the machine that made it, not to the user. */
    Owner
};

/* Builds it in place. On a file the inheritance flags have no effect. */
int RTFsBuildPrivateSecDesc(RTFSPRIVATESECDESC *pSecDesc, RTFSPRIVATEUSER enmUser);

#endif
