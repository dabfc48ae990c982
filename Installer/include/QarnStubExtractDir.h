/* The extraction directory of a run, from its choice to its removal. This unit alone creates
   or adopts it, opens it, enters and leaves it, and removes it. */
#ifndef QARNSTUB_EXTRACTDIR_H
#define QARNSTUB_EXTRACTDIR_H

#include "QarnStubCmdLine.h"
#include "QarnStubExitCode.h"
#include "QarnStubFileAt.h"

/* The random part of every name the run makes up (the directory, unique package names):
   24 characters, replaced by random ones before a name is used. Defined once, with the
   directory. */
extern const char g_szQarnRandomNameTemplate[24 + 1];

/* Empties the cleanup list and settles the extraction path: a --path as given, the temporary
   directory itself for an extract-only run, otherwise a new private directory under it,
   registered for clean-up. */
QarnExitCode ChooseExtractionDir(QarnStubSettings *pSettings);

/* Creates the directory when missing (or adopts one that existed before the run, which then
   survives the clean-up), registers it for clean-up unless it already is, holds it open and
   makes it the current directory. A directory that is a junction or symbolic link is refused. */
QarnExitCode EnterExtractionDir(QarnStubSettings *pSettings);

/* The extraction directory as the units that work in it see it: every file is made, verified,
   installed and removed through the held handle, and named by the final path. */
struct ExtractionDir
{
    HeldDir    *hDir;         /* null until the directory is held */
    const char *pszFinalPath; /* with no link left in it; empty until the directory is held */
};
ExtractionDir GetExtractionDir(void);

/* Leaves the directory and works off the cleanup list; the directory itself goes only when
   the run made it and nothing is left in it (an installer log written into it keeps it). */
void LeaveAndRemoveExtractionDir(const QarnStubSettings *pSettings);

/* A run that ends before anything was extracted removes the empty directory it made. */
void DiscardExtractionDir(const QarnStubSettings *pSettings);

/* An extract-only run keeps everything: the records go, the files and directory stay. */
void KeepExtractionDir(void);

#endif
