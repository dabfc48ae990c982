/* The installer's command line: its option table, the settings of one run, and the parse
   loop that fills them (help, version and every command-line error end the run here). */
#ifndef QARNSTUB_CMDLINE_H
#define QARNSTUB_CMDLINE_H

#include <rt/cdefs.h>
#include <rt/getopt.h>

#include "QarnStubExitCode.h"
#include "QarnStubVersion.h"

struct CleanupRecord;

/* Size of the Windows Installer parameter text, terminating NUL included. */
constexpr size_t QARN_MSI_PARAMS_MAX = 4096;

/* The identifier of --msi-log-file / -msilogfile (the older options use their letter). */
constexpr int QARN_OPT_MSI_LOG_FILE = 1000;
/* The identifiers of the options for deployment tools: --log-file and --msi-exit-codes. */
constexpr int QARN_OPT_LOG_FILE = 1001;
constexpr int QARN_OPT_MSI_EXIT_CODES = 1002;
/* The identifiers of the chain's options: --uninstall and --rollback. */
constexpr int QARN_OPT_UNINSTALL = 1003;
constexpr int QARN_OPT_ROLLBACK = 1004;

/* Settings of one run, kept by main. */
struct QarnStubSettings
{
    char szExtractPath[RTPATH_MAX];         /* empty: choose automatically */
    char szMsiParams[QARN_MSI_PARAMS_MAX];  /* extra properties for the Windows Installer */
    char szMsiLogFile[RTPATH_MAX];          /* empty: no explicit log file */
    char szRunLogFile[RTPATH_MAX];          /* --log-file; empty: no run log */
    bool fInstallCert;                      /* add the certificate in silent installs */
    bool fExtractOnly;
    bool fLogging;
    bool fIgnoreReboot;
    bool fUninstall;                        /* remove the carried products instead */
    bool fRollback;                         /* a failed package removes what the run installed */
    bool fMsiExitCodes;                     /* --msi-exit-codes: a failed package's exit code is its result */
    bool fSilent;                           /* --silent: messages on the console streams, no boxes */
    uint32_t cVerbosity;                    /* counted by --verbose; only whether it is zero matters */
    CleanupRecord *pDirRecord;              /* the extraction directory's record, or null */
    void *hInstanceLock;                    /* the named mutex's handle, or null */
};

/* The written forms of every option, in the order they are matched: the parser's table, made
   from the option records. */
constexpr size_t QARN_OPTION_FORMS = 42;
extern const RTOPTDEF (&g_aQarnOptions)[QARN_OPTION_FORMS];

/* ParseCommandLine's result when the run goes on; any other result is the exit code. */
constexpr QarnExitCode QARN_CMDLINE_CONTINUE = (QarnExitCode)-1;

/* Sets the defaults of a run (zero-filled texts, certificate installation on). */
void InitSettings(QarnStubSettings *pSettings);

/* Sets the defaults, then reads the options of argv (argv[0] is the program's name, used in
   the help text) into pSettings, and has the messages follow pSettings. Returns
   QARN_CMDLINE_CONTINUE, 0 after the help or version was shown, 1 when the parser could not
   start, and 2 after a command-line error was shown. The vector may be reordered. */
QarnExitCode ParseCommandLine(int argc, char **argv, QarnStubSettings *pSettings, const QarnVersionInfo *pVersion);

/* The help text's format, made from the option records: title, the four version numbers,
   then the program name twice. */
extern const char *const g_pszQarnHelpFormat;
/* The product's name: the help text's title, the title of every message box and the first
   words of the run log. The macro is for the one literal that needs another character type. */
#define QARN_PRODUCT_NAME "Quarnell Installer"
extern const char g_szQarnProductName[];

#endif
