/* Rules on the extraction directory's path text that hold on every platform. */
#ifndef QARNSTUB_PATHRULES_H
#define QARNSTUB_PATHRULES_H

#include <rt/cdefs.h>

/* True when the last component of pszPath (trailing separators aside) ends in a dot or a
   blank. Windows drops those characters when it creates a name but keeps them when the same
   path is opened, so such a path names two things. */
bool PathEndsInDotOrBlank(const char *pszPath);

/* True when pszFinal is pszParentFinal followed by a separator (unless the parent ends in one)
   and pszName, ASCII case aside: the final path a directory shows when no link led to it. */
bool IsFinalPathOfChild(const char *pszFinal, const char *pszParentFinal, const char *pszName);

/* Why Windows could not hold a package's file name in the extraction directory (the builder
   refuses the same names; a header that names one anyway is broken). */
enum class PackageNameFault
{
    None,
    NoFile,             /* empty, "." or ".." */
    NotUtf8,            /* a byte sequence that is no UTF-8 (nor a surrogate or non-character) */
    Separator,          /* '\\' or '/': it would leave the directory */
    ReservedCharacter,  /* one of <>:"|?* (':' would name a stream of another file) */
    ControlCharacter,   /* below U+0020 */
    BidiControl,        /* U+202A-U+202E, U+2066-U+2069: it would display as another name */
    EndsInDotOrBlank,   /* which Windows drops, so the name would name another file */
    Device              /* CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM0-9, LPT0-9 (and the
                           superscript digits), with or without a suffix */
};

/* The first fault of the UTF-8 name pszName; *puCodePoint gets the character at fault (0 when
   the fault is no single character). */
PackageNameFault CheckPackageFileName(const char *pszName, uint32_t *puCodePoint);

#endif
