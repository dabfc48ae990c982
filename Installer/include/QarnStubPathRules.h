/* Rules on the extraction directory's path text that hold on every platform. */
#ifndef QARNSTUB_PATHRULES_H
#define QARNSTUB_PATHRULES_H

/* True when the last component of pszPath (trailing separators aside) ends in a dot or a
   blank. Windows drops those characters when it creates a name but keeps them when the same
   path is opened, so such a path names two things. */
bool PathEndsInDotOrBlank(const char *pszPath);

/* True when pszFinal is pszParentFinal followed by a separator (unless the parent ends in one)
   and pszName, ASCII case aside: the final path a directory shows when no link led to it. */
bool IsFinalPathOfChild(const char *pszFinal, const char *pszParentFinal, const char *pszName);

#endif
