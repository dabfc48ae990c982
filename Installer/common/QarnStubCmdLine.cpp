/* The installer's option table and the parse loop with the effect of each option. */
#include "QarnStubCmdLine.h"
#include "QarnStubExitCode.h"
#include "QarnStubMessages.h"

#include <rt/err.h>
#include <rt/format.h>
#include <rt/path.h>
#include <rt/string.h>

namespace {

/* Each one-dash spelling of an option is the tail of its two-dash spelling, so the table points
   one character into that text instead of holding the name twice. */
constexpr char g_szExtractOpt[]      = "--extract";
constexpr char g_szSilentOpt[]       = "--silent";
constexpr char g_szNoSilentCertOpt[] = "--no-silent-cert";
constexpr char g_szLoggingOpt[]      = "--logging";
constexpr char g_szPathOpt[]         = "--path";
constexpr char g_szMsiParamsOpt[]    = "--msiparams";
constexpr char g_szReinstallOpt[]    = "--reinstall";
constexpr char g_szVerboseOpt[]      = "--verbose";
constexpr char g_szVersionOpt[]      = "--version";
constexpr char g_szHelpOpt[]         = "--help";
constexpr char g_szUninstallOpt[]    = "--uninstall";

} /* namespace */

const RTOPTDEF g_aQarnOptions[42] =
{
    { g_szExtractOpt,                 'x', RTOPT_TYPE_NONE },
    { g_szExtractOpt + 1,             'x', RTOPT_TYPE_NONE },
    { "/extract",                     'x', RTOPT_TYPE_NONE },
    { g_szSilentOpt,                  's', RTOPT_TYPE_NONE },
    { g_szSilentOpt + 1,              's', RTOPT_TYPE_NONE },
    { "/silent",                      's', RTOPT_TYPE_NONE },
    { g_szNoSilentCertOpt,            'c', RTOPT_TYPE_NONE },
    { g_szNoSilentCertOpt + 1,        'c', RTOPT_TYPE_NONE },
    { "/no-silent-cert",              'c', RTOPT_TYPE_NONE },
    { "--no-install-timestamp-ca",    't', RTOPT_TYPE_NONE },
    { "--force-install-timestamp-ca", 'T', RTOPT_TYPE_NONE },
    { g_szLoggingOpt,                 'l', RTOPT_TYPE_NONE },
    { g_szLoggingOpt + 1,             'l', RTOPT_TYPE_NONE },
    { "--msi-log-file",               QARN_OPT_MSI_LOG_FILE, RTOPT_TYPE_STRING },
    { "-msilogfile",                  QARN_OPT_MSI_LOG_FILE, RTOPT_TYPE_STRING },
    { "/logging",                     'l', RTOPT_TYPE_NONE },
    { g_szPathOpt,                    'p', RTOPT_TYPE_STRING },
    { g_szPathOpt + 1,                'p', RTOPT_TYPE_STRING },
    { "/path",                        'p', RTOPT_TYPE_STRING },
    { g_szMsiParamsOpt,               'm', RTOPT_TYPE_STRING },
    { g_szMsiParamsOpt + 1,           'm', RTOPT_TYPE_STRING },
    { "--msi-prop",                   'P', RTOPT_TYPE_STRING },
    { g_szReinstallOpt,               'f', RTOPT_TYPE_NONE },
    { g_szReinstallOpt + 1,           'f', RTOPT_TYPE_NONE },
    { "/reinstall",                   'f', RTOPT_TYPE_NONE },
    { "--ignore-reboot",              'r', RTOPT_TYPE_NONE },
    { g_szVerboseOpt,                 'v', RTOPT_TYPE_NONE },
    { g_szVerboseOpt + 1,             'v', RTOPT_TYPE_NONE },
    { "/verbose",                     'v', RTOPT_TYPE_NONE },
    { g_szVersionOpt,                 'V', RTOPT_TYPE_NONE },
    { g_szVersionOpt + 1,             'V', RTOPT_TYPE_NONE },
    { "/version",                     'V', RTOPT_TYPE_NONE },
    { g_szHelpOpt,                    'h', RTOPT_TYPE_NONE },
    { g_szHelpOpt + 1,                'h', RTOPT_TYPE_NONE },
    { "/help",                        'h', RTOPT_TYPE_NONE },
    { "/?",                           'h', RTOPT_TYPE_NONE },
    { "--log-file",                   QARN_OPT_LOG_FILE, RTOPT_TYPE_STRING },
    { "--msi-exit-codes",             QARN_OPT_MSI_EXIT_CODES, RTOPT_TYPE_NONE },
    { g_szUninstallOpt,               QARN_OPT_UNINSTALL, RTOPT_TYPE_NONE },
    { g_szUninstallOpt + 1,           QARN_OPT_UNINSTALL, RTOPT_TYPE_NONE },
    { "/uninstall",                   QARN_OPT_UNINSTALL, RTOPT_TYPE_NONE },
    { "--rollback",                   QARN_OPT_ROLLBACK, RTOPT_TYPE_NONE },
};

/* The help text's one source is QarnStubHelp.txt beside this file; the build turns it into
   this literal, and the tests read the same file. */
const char g_szQarnHelpFormat[] =
#include "QarnStubHelp.inc"
    ;

const char g_szQarnProductName[] = QARN_PRODUCT_NAME;

namespace {

constexpr char g_szWhiteSpace[] = " \t\n\r";
constexpr char g_szReinstall[] = "REINSTALLMODE=vomus REINSTALL=ALL";

QarnExitCode OutOfMsiParamSpace()
{
    return ShowSyntaxError("Out of space for MSI parameters and properties");
}

/* Where cchMore more characters go at the end of the MSI parameters, after a separating space
   when they are not empty; null when they do not fit whole (with the terminating NUL), so that
   nothing is ever cut. The caller writes them, NUL included. */
char *MsiParamAppendPosition(QarnStubSettings *pSettings, size_t cchMore)
{
    size_t const cchUsed = __builtin_strlen(pSettings->szMsiParams);
    bool const fSeparator = cchUsed != 0;
    if (fSeparator + cchMore >= sizeof(pSettings->szMsiParams) - cchUsed)
        return NULL;
    char *psz = &pSettings->szMsiParams[cchUsed];
    if (fSeparator)
        *psz++ = ' ';
    return psz;
}

bool AppendMsiParam(QarnStubSettings *pSettings, const char *pszText)
{
    size_t const cchText = __builtin_strlen(pszText);
    char *psz = MsiParamAppendPosition(pSettings, cchText);
    if (!psz)
        return false;
    __builtin_memcpy(psz, pszText, cchText + 1);
    return true;
}

/* A property value as the Windows Installer's command line reads it back. Plain when it holds
   nothing that ends a value or opens a quoted one; otherwise in double quotes with each double
   quote inside doubled. An empty value is written "", else the next property would become its
   value. Backslashes mean nothing to that syntax and stay as they are. */
constexpr char g_szQuoteValueIfAny[] = " \t\n\r\"";

size_t QuotedValueLength(const char *pszValue, bool fQuote)
{
    size_t cch = __builtin_strlen(pszValue);
    if (!fQuote)
        return cch;
    for (const char *psz = pszValue; *psz; psz++)
        if (*psz == '"')
            cch++;
    return cch + 2;
}

/* Writes the value (quoted as QuotedValueLength counted) to pszDst, which has room for it and a NUL. */
void WriteQuotedValue(char *pszDst, const char *pszValue, bool fQuote)
{
    if (fQuote)
        *pszDst++ = '"';
    for (const char *psz = pszValue; *psz; psz++)
    {
        if (fQuote && *psz == '"')
            *pszDst++ = '"';
        *pszDst++ = *psz;
    }
    if (fQuote)
        *pszDst++ = '"';
    *pszDst = '\0';
}

/* --msi-prop NAME VALUE: NAME=VALUE, the value quoted as the Windows Installer expects it. */
QarnExitCode AddMsiProperty(QarnStubSettings *pSettings, RTOPTSTATE *pState, RTOPTUNION *pValue)
{
    const char *pszName = pValue->psz;
    if (RTStrFindAnyOf(pszName, g_szWhiteSpace))
        return ShowSyntaxError("The first argument to --msi-prop must not contain spaces: %s", pszName);

    int rc = RTGetOptNextValue(pState, pValue, RTOPT_TYPE_STRING);
    if (rc == RTERR_ARG_VALUE_MISSING)
        return ShowSyntaxError("--msi-prop takes two arguments, the 2nd is missing");
    if (RT_FAILURE(rc))
        return ShowSyntaxError("Failed to get 2nd --msi-prop argument: %Rrc", rc);
    const char *pszPropValue = pValue->psz;

    bool const fQuote = !*pszPropValue || RTStrFindAnyOf(pszPropValue, g_szQuoteValueIfAny) != NULL;
    size_t const cchName = __builtin_strlen(pszName);
    char *psz = MsiParamAppendPosition(pSettings, cchName + 1 + QuotedValueLength(pszPropValue, fQuote));
    if (!psz)
        return OutOfMsiParamSpace();
    __builtin_memcpy(psz, pszName, cchName);
    psz[cchName] = '=';
    WriteQuotedValue(&psz[cchName + 1], pszPropValue, fQuote);
    return QARN_CMDLINE_CONTINUE;
}

/* --path and --msi-log-file: the absolute form of the value; an empty value clears it. */
QarnExitCode SetPathSetting(char *pszSetting, const char *pszValue, const char *pszTooLongFormat)
{
    if (!*pszValue)
    {
        pszSetting[0] = '\0';
        return QARN_CMDLINE_CONTINUE;
    }
    int rc = RTPathMakeAbsolute(pszValue, pszSetting, RTPATH_MAX);
    if (RT_FAILURE(rc))
        return ShowSyntaxError(pszTooLongFormat, rc);
    return QARN_CMDLINE_CONTINUE;
}

/* A command-line error with the hint that points to the help: pszFirstLine formatted with
   the arguments that follow it, then the hint on lines of its own. */
QarnExitCode ShowParseError(const char *pszFirstLine, ...)
{
    va_list va;
    va_start(va, pszFirstLine);
    QarnExitCode rcExit = ShowSyntaxError("%N\n"
                                          "Please refer to the command line help by specifying \"-?\"\n"
                                          "to get more information.", pszFirstLine, &va);
    va_end(va);
    return rcExit;
}

RT_SIZE_HINT_NOINLINE(ReportParseError)
QarnExitCode ReportParseError(int rc, const RTOPTUNION *pValue)
{
    if (g_fQarnSilent)
        return (QarnExitCode)RTGetOptReportError(rc, pValue);
    if (rc == RTERR_ARG_UNKNOWN_OPTION)
        return ShowParseError("Unknown option \"%s\"", pValue->psz);
    return ShowParseError("Parameter parsing error: %Rrc", rc);
}

/* Acts on one result of the parser: QARN_CMDLINE_CONTINUE or the exit code. */
RT_SIZE_HINT_NOINLINE(HandleOption)
QarnExitCode HandleOption(int ch, QarnStubSettings *pSettings, RTOPTSTATE *pState, RTOPTUNION *pValue,
                          const char *pszProgram, const QarnVersionInfo *pVersion)
{
    switch (ch)
    {

        case QARN_OPT_MSI_LOG_FILE:
            return SetPathSetting(pSettings->szMsiLogFile, pValue->psz, "MSI log file path is too long (%Rrc)");

        case 'p':
            return SetPathSetting(pSettings->szExtractPath, pValue->psz, "Extraction path is too long (%Rrc)");

        case QARN_OPT_LOG_FILE:
            return SetPathSetting(pSettings->szRunLogFile, pValue->psz, "Log file path is too long (%Rrc)");

        case QARN_OPT_MSI_EXIT_CODES:
            g_fQarnMsiExitCodes = true;
            return QARN_CMDLINE_CONTINUE;

        case QARN_OPT_UNINSTALL:
            pSettings->fUninstall = true;
            return QARN_CMDLINE_CONTINUE;
        case QARN_OPT_ROLLBACK:
            pSettings->fRollback = true;
            return QARN_CMDLINE_CONTINUE;

        case RTINF_ARG_NOT_OPTION:
            if (!pSettings->szMsiParams[0])
                break; /* a parse error before any MSI parameter */
            [[fallthrough]]; /* later plain arguments are MSI parameters as --msiparams gives them */
        case 'm':
        case 'f':
            if (!AppendMsiParam(pSettings, ch == 'f' ? g_szReinstall : pValue->psz))
                return OutOfMsiParamSpace();
            return QARN_CMDLINE_CONTINUE;

        case 'P':
            return AddMsiProperty(pSettings, pState, pValue);

        case 'c':
            pSettings->fInstallCert = false;
            return QARN_CMDLINE_CONTINUE;
        case 'l':
            pSettings->fLogging = true;
            return QARN_CMDLINE_CONTINUE;
        case 'r':
            pSettings->fIgnoreReboot = true;
            return QARN_CMDLINE_CONTINUE;
        case 's':
            g_fQarnSilent = true;
            return QARN_CMDLINE_CONTINUE;
        case 'v':
            g_cQarnVerbosity++;
            return QARN_CMDLINE_CONTINUE;
        case 'x':
            pSettings->fExtractOnly = true;
            return QARN_CMDLINE_CONTINUE;
        case 't':
        case 'T':
            /* Accepted for compatibility; there is no timestamp CA to install. */
            return QARN_CMDLINE_CONTINUE;

        case 'V':
            ShowInfo("Version: %u.%u.%ur%u", pVersion->uMajor, pVersion->uMinor, pVersion->uBuild,
                     pVersion->uRevision);
            return QARN_EXIT_SUCCESS;

        case 'h':
            ShowInfo(g_szQarnHelpFormat, g_szQarnProductName, pVersion->uMajor, pVersion->uMinor,
                     pVersion->uBuild, pVersion->uRevision, pszProgram, pszProgram);
            return QARN_EXIT_SUCCESS;

        default:
            break;
    }
    return ReportParseError(ch, pValue);
}

} /* namespace */

void InitSettings(QarnStubSettings *pSettings)
{
    __builtin_memset(pSettings, 0, sizeof(*pSettings));
    pSettings->fInstallCert = true;
}

QarnExitCode ParseCommandLine(int argc, char **argv, QarnStubSettings *pSettings, const QarnVersionInfo *pVersion)
{
    InitSettings(pSettings);

    RTOPTSTATE State;
    int rc = RTGetOptInit(&State, argc, argv, g_aQarnOptions, RT_ELEMENTS(g_aQarnOptions), 1, 0);
    if (RT_FAILURE(rc))
        return ShowError("RTGetOptInit failed: %Rrc", rc);

    const char *pszProgram = argc > 0 && argv[0] ? argv[0] : "";
    RTOPTUNION Value;
    int ch;
    while ((ch = RTGetOptNext(&State, &Value)) != 0)
    {
        QarnExitCode rcExit = HandleOption(ch, pSettings, &State, &Value, pszProgram, pVersion);
        if (rcExit != QARN_CMDLINE_CONTINUE)
            return rcExit;
    }
    return QARN_CMDLINE_CONTINUE;
}
