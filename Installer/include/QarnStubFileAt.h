/* Files and directories named relative to a directory the run holds open, never through a
   link: the held handle pins the directory, so retargeting a junction or symbolic link on the
   way to it changes nothing the run writes, verifies, installs or deletes. */
#ifndef QARNSTUB_FILEAT_H
#define QARNSTUB_FILEAT_H

#include <rt/cdefs.h>
#include <rt/file.h>
#include <rt/path.h>

/* A directory held open through the NT interfaces (OpenDirNoLinks); null is none. Opaque, so
   that callers need no platform header; only this unit turns it into the native handle. */
struct HeldDir;

/* Opens the directory pszPath itself, not what a link there points to: its parent is opened by
   path, the last component relative to it without following a reparse point. A directory that
   is a junction or symbolic link (seen either as a reparse point or as a final path that is not
   the parent's followed by the name) is RTERR_IS_A_SYMLINK. On success *phDir is the held
   handle and pszFinal (cbFinal bytes) the directory's final path, with no link left in it.
   The handle shares reading and writing only: while it is open nobody can rename or delete the
   directory (a Linux process under Wine excepted), which also means that it is removed only
   after ReleaseHeldDir. */
int OpenDirNoLinks(const char *pszPath, HeldDir **phDir, char *pszFinal, size_t cbFinal);

/* Was the open object h (a native handle) reached at the absolute path pszPath without a link
   in its last component: is its final path that of pszPath's directory followed by that
   component? RTERR_IS_A_SYMLINK when not. (Wine does not show a Unix symbolic link as a reparse
   point on a handle opened through it; its final path shows where the link led.) 0 as well when
   the platform shows no final path. */
int CheckReachedWithoutLink(void *h, const char *pszPath);

/* Creates the new file pszName in hDir for writing, private as the extraction directory is;
   others may only read it, and with fRenamable also open it for deletion, which RenameOverAt
   needs (RTERR_ALREADY_EXISTS when the name is taken, by whatever, a link included). */
int CreateFileAt(HeldDir *hDir, const char *pszName, bool fRenamable, RTFILE *phFile);

/* Renames pszFrom in hDir, the file that hFile (from CreateFileAt with fRenamable) writes, to
   pszTo there, replacing the directory entry of that name if there is one: a file, or a link
   itself, never what a link points to or what another name of the same file holds.
   RTERR_MISMATCH when pszFrom is no longer that file. */
int RenameOverAt(HeldDir *hDir, const char *pszFrom, RTFILE hFile, const char *pszTo);

/* Opens the existing file pszName in hDir for reading without following a reparse point;
   others may read and write, or with fDenyWrite only read. */
int OpenFileAt(HeldDir *hDir, const char *pszName, bool fDenyWrite, RTFILE *phFile);

/* Deletes pszName in hDir (an empty name: hDir itself) through a handle opened relative to hDir,
   never following a link. A file whose identifier is not idFile (when not 0) is not the one
   the run made and is left alone (RTERR_MISMATCH). A directory must be empty
   (RTERR_DIR_NOT_EMPTY). Nothing there is RTERR_FILE_NOT_FOUND. */
int RemoveAt(HeldDir *hDir, const char *pszName, bool fDirectory, uint64_t idFile);

/* A held directory whose handle was closed: where it was last seen, and its identifier there. */
struct ReleasedDir
{
    uint64_t idDir;         /* 0: not known */
    char szPath[RTPATH_MAX];
};

/* Closes the held directory's handle *phDir (null afterwards) so that the directory can be
   removed (nothing, this run included, can open it for deletion while it is held), keeping in
   pReleased where it is now (pszPath when it has no final path) and what it is. */
void ReleaseHeldDir(HeldDir **phDir, const char *pszPath, ReleasedDir *pReleased);

/* Removes the released directory, opened by its path without following a link, only when it
   is still the directory that was held (RTERR_MISMATCH otherwise). It must be empty
   (RTERR_DIR_NOT_EMPTY); nothing there is RTERR_FILE_NOT_FOUND. */
int RemoveReleasedDir(const ReleasedDir *pReleased);

/* Does the path pszPath, opened as any program opens it (links followed), still lead to the
   file that hFile holds, and its directory to the held directory hDir? RTERR_MISMATCH when
   either is another object now, or the status of the failed open. */
int CheckPathLeadsTo(const char *pszPath, HeldDir *hDir, RTFILE hFile);

/* What tells one file from another: its identifier on its volume and its size. */
struct FileIdentity
{
    uint64_t idFile;
    uint64_t cbFile;
};

/* The identity of the open file hFile. */
int QueryFileIdentity(RTFILE hFile, FileIdentity *pIdentity);

/* Closes a handle from OpenDirNoLinks; null is harmless. */
void CloseDirHandle(HeldDir *hDir);

#endif
