/* The families of the runtime types of "%R", chosen per program. The dispatcher finds the
   family by the letter after 'R' in g_aRtFmtFamilies. The runtime library defines that table
   with every family; a program that defines it itself (in an object it links before the
   library) carries only the families it names, and the others stay out of its image. */
#ifndef RT_FORMAT_FAMILIES_H
#define RT_FORMAT_FAMILIES_H

#include <stddef.h>

struct RTFMTCONV;

/* A family gets *ppsz on its letter and moves it past the type name it recognises; leaving
   it unchanged means "unknown name". Returns the bytes output. */
typedef size_t (*PFNRTFMTFAMILY)(const RTFMTCONV *pConv, const char **ppsz);

struct RTFMTFAMILY
{
    char           szLetters[10]; /* the letters after 'R' that select the family */
    PFNRTFMTFAMILY pfnFormat;
};

/* Ends with an entry without letters. */
extern const RTFMTFAMILY g_aRtFmtFamilies[];

size_t rtFmtRtTypeTable(const RTFMTCONV *pConv, const char **ppsz);   /* every typed name */
size_t rtFmtRtNumberTypes(const RTFMTCONV *pConv, const char **ppsz); /* the integer, hex and boolean ones */
size_t rtFmtRtSizedTypes(const RTFMTCONV *pConv, const char **ppsz);  /* I, U, X of 8 to 64 bits; Tbool */
size_t rtFmtRtStatus(const RTFMTCONV *pConv, const char **ppsz);      /* 'r' */
size_t rtFmtRtWinError(const RTFMTCONV *pConv, const char **ppsz);    /* 'w' */
size_t rtFmtRtHexFamily(const RTFMTCONV *pConv, const char **ppsz);   /* 'h' */
size_t rtFmtRtEscaped(const RTFMTCONV *pConv, const char **ppsz);     /* 'M' */
size_t rtFmtRtCtrlReg(const RTFMTCONV *pConv, const char **ppsz);     /* 'A' */
size_t rtFmtRtNanoseconds(const RTFMTCONV *pConv, const char **ppsz); /* 'D' */
size_t rtFmtRtNames(const RTFMTCONV *pConv, const char **ppsz);       /* 'b', 'f' */

/* The floating-point conversions ('a', 'A', 'e', 'E', 'f', 'F', 'g', 'G') are chosen the same
   way: the runtime library defines g_pfnRtFmtConvDouble as rtFmtConvDouble; a program that
   defines it as null carries none, and such a conversion then only consumes its argument. */
typedef size_t (*PFNRTFMTCONVDOUBLE)(const RTFMTCONV *pConv);
extern const PFNRTFMTCONVDOUBLE g_pfnRtFmtConvDouble;
size_t rtFmtConvDouble(const RTFMTCONV *pConv);

#endif
