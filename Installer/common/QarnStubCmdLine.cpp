/* The installer's option table and the parse loop with the effect of each option. */
#include "QarnStubCmdLine.h"
#include "QarnStubExitCode.h"
#include "QarnStubMessages.h"

#include <rt/err.h>
#include <rt/format.h>
#include <rt/path.h>
#include <rt/string.h>

namespace {

/* What an option does to the run. */
enum class QarnOptAction : uint8_t
{
    SetFlag,      /* the bool setting := true */
    ClearFlag,    /* the bool setting := false */
    Count,        /* the uint32_t setting += 1 */
    SetPath,      /* the path setting (RTPATH_MAX bytes) := the value made absolute; empty clears it */
    AppendParam,  /* the value appended to the MSI parameters */
    Reinstall,    /* the reinstall properties appended to the MSI parameters */
    AddProperty,  /* NAME=VALUE from the value and the next argument appended to them */
    ShowVersion,
    ShowHelp,
    Nothing       /* accepted for compatibility, changes nothing */
};

/* One way an option is written, and its row in the parser's table (the order forms are
   matched in, which the older forms keep). */
struct QarnOptForm
{
    const char *psz;
    uint8_t     iRow;
};

/* The QarnStubSettings field an action sets: where it lies and how big it is. */
struct QarnSettingRef
{
    uint16_t off;
    uint16_t cb;
};
#define QARN_SETTING(a_Field) QarnSettingRef{ (uint16_t)offsetof(QarnStubSettings, a_Field), \
                                              (uint16_t)sizeof(QarnStubSettings::a_Field) }
constexpr QarnSettingRef kNoSetting = { 0, 0 };

/* One option: all its written forms, what the parser returns for it and the value it takes,
   what it does to which setting, and its lines in the help text (none: not in the help). */
struct QarnOption
{
    QarnOptForm    aForms[4];     /* the unused ones null */
    int32_t        iId;
    uint32_t       fType;         /* RTOPT_TYPE_NONE or RTOPT_TYPE_STRING */
    QarnOptAction  enmAction;
    QarnSettingRef Setting;       /* the field the action sets, where it sets one */
    const char    *pszValueError; /* SetPath: the message for a path that does not fit */
    const char    *pszHelp;
};

/* Each one-dash spelling of an option is the tail of its two-dash spelling, so the form points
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

using Act = QarnOptAction;
constexpr uint32_t kNone = RTOPT_TYPE_NONE;
constexpr uint32_t kText = RTOPT_TYPE_STRING;

/* Every option, the ones in the help text first and in its order. Adding an option is one
   record here (its forms in the next free rows) and, for a new kind of effect, its action. */
constexpr QarnOption g_aOptionRecords[] =
{
    { { { g_szExtractOpt, 0 }, { g_szExtractOpt + 1, 1 }, { "/extract", 2 } }, 'x', kNone,
      Act::SetFlag, QARN_SETTING(fExtractOnly), nullptr,
      "--extract\n"
      "    Extract file contents to temporary directory\n" },
    { { { g_szLoggingOpt, 11 }, { g_szLoggingOpt + 1, 12 }, { "/logging", 15 } }, 'l', kNone,
      Act::SetFlag, QARN_SETTING(fLogging), nullptr,
      "--logging\n"
      "    Enables MSI installer logging (to extract path)\n" },
    { { { "--msi-log-file", 13 }, { "-msilogfile", 14 } }, QARN_OPT_MSI_LOG_FILE, kText,
      Act::SetPath, QARN_SETTING(szMsiLogFile), "MSI log file path is too long (%Rrc)",
      "--msi-log-file <path/to/file>\n"
      "    Sets MSI logging to <file>\n" },
    { { { g_szMsiParamsOpt, 19 }, { g_szMsiParamsOpt + 1, 20 } }, 'm', kText,
      Act::AppendParam, kNoSetting, nullptr,
      "--msiparams <parameters>\n"
      "    Specifies extra parameters for the MSI installers\n"
      "    double quoted arguments must be doubled and put\n"
      "    in quotes: --msiparams \"PROP=\"\"a b c\"\"\"\n" },
    { { { "--msi-prop", 21 } }, 'P', kText,
      Act::AddProperty, kNoSetting, nullptr,
      "--msi-prop <prop> <value>\n"
      "    Adds <prop>=<value> to the MSI parameters,\n"
      "    quoting the property value if necessary\n" },
    { { { g_szNoSilentCertOpt, 6 }, { g_szNoSilentCertOpt + 1, 7 }, { "/no-silent-cert", 8 } }, 'c', kNone,
      Act::ClearFlag, QARN_SETTING(fInstallCert), nullptr,
      "--no-silent-cert\n"
      "    Do not install Quarnell Certificate automatically\n"
      "    when --silent option is specified\n" },
    { { { g_szPathOpt, 16 }, { g_szPathOpt + 1, 17 }, { "/path", 18 } }, 'p', kText,
      Act::SetPath, QARN_SETTING(szExtractPath), "Extraction path is too long (%Rrc)",
      "--path\n"
      "    Sets the path of the extraction directory\n" },
    { { { g_szReinstallOpt, 22 }, { g_szReinstallOpt + 1, 23 }, { "/reinstall", 24 } }, 'f', kNone,
      Act::Reinstall, kNoSetting, nullptr,
      "--reinstall\n"
      "    Forces Quarnell to get re-installed\n" },
    { { { "--ignore-reboot", 25 } }, 'r', kNone,
      Act::SetFlag, QARN_SETTING(fIgnoreReboot), nullptr,
      "--ignore-reboot\n"
      "   Do not set exit code to 3010 if a reboot is required\n" },
    { { { g_szSilentOpt, 3 }, { g_szSilentOpt + 1, 4 }, { "/silent", 5 } }, 's', kNone,
      Act::SetFlag, QARN_SETTING(fSilent), nullptr,
      "--silent\n"
      "   Enables silent mode installation\n" },
    { { { g_szVersionOpt, 29 }, { g_szVersionOpt + 1, 30 }, { "/version", 31 } }, 'V', kNone,
      Act::ShowVersion, kNoSetting, nullptr,
      "--version\n"
      "   Displays version number and exit\n" },
    { { { g_szHelpOpt, 32 }, { g_szHelpOpt + 1, 33 }, { "/help", 34 }, { "/?", 35 } }, 'h', kNone,
      Act::ShowHelp, kNoSetting, nullptr,
      "-?, -h, --help\n"
      "   Displays this help text and exit\n" },
    { { { "--no-install-timestamp-ca", 9 } }, 't', kNone,
      Act::Nothing, kNoSetting, nullptr, nullptr }, /* there is no timestamp CA to install */
    { { { "--force-install-timestamp-ca", 10 } }, 'T', kNone,
      Act::Nothing, kNoSetting, nullptr, nullptr },
    { { { g_szVerboseOpt, 26 }, { g_szVerboseOpt + 1, 27 }, { "/verbose", 28 } }, 'v', kNone,
      Act::Count, QARN_SETTING(cVerbosity), nullptr, nullptr },
    { { { "--log-file", 36 } }, QARN_OPT_LOG_FILE, kText,
      Act::SetPath, QARN_SETTING(szRunLogFile), "Log file path is too long (%Rrc)", nullptr },
    { { { "--msi-exit-codes", 37 } }, QARN_OPT_MSI_EXIT_CODES, kNone,
      Act::SetFlag, QARN_SETTING(fMsiExitCodes), nullptr, nullptr },
    { { { g_szUninstallOpt, 38 }, { g_szUninstallOpt + 1, 39 }, { "/uninstall", 40 } }, QARN_OPT_UNINSTALL, kNone,
      Act::SetFlag, QARN_SETTING(fUninstall), nullptr, nullptr },
    { { { "--rollback", 41 } }, QARN_OPT_ROLLBACK, kNone,
      Act::SetFlag, QARN_SETTING(fRollback), nullptr, nullptr },
};

constexpr size_t kcOptionForms = QARN_OPTION_FORMS;

/* The parser's table: every form in its row, with its option's identifier and value type. */
struct QarnOptTable
{
    RTOPTDEF a[kcOptionForms];
};

constexpr QarnOptTable buildOptionTable()
{
    QarnOptTable Table{};
    for (const QarnOption &Opt : g_aOptionRecords)
        for (const QarnOptForm &Form : Opt.aForms)
            if (Form.psz)
                Table.a[Form.iRow] = RTOPTDEF{ Form.psz, Opt.iId, Opt.fType };
    return Table;
}
constexpr QarnOptTable g_OptionTable = buildOptionTable();

constexpr bool everyRowOnce()
{
    unsigned acUses[kcOptionForms] = {};
    for (const QarnOption &Opt : g_aOptionRecords)
        for (const QarnOptForm &Form : Opt.aForms)
            if (Form.psz && (Form.iRow >= kcOptionForms || acUses[Form.iRow]++))
                return false;
    for (unsigned cUses : acUses)
        if (cUses != 1)
            return false;
    return true;
}
static_assert(everyRowOnce(), "every row of the parser's table holds exactly one written form");

/* The size of the field each kind of action writes through its offset; none for the others. */
constexpr size_t settingSizeOf(QarnOptAction enmAction)
{
    return enmAction == QarnOptAction::SetFlag || enmAction == QarnOptAction::ClearFlag ? sizeof(bool)
         : enmAction == QarnOptAction::Count ? sizeof(uint32_t)
         : enmAction == QarnOptAction::SetPath ? RTPATH_MAX
         : 0;
}

/* The actions that read the option's value text. */
constexpr bool takesText(QarnOptAction enmAction)
{
    return enmAction == QarnOptAction::SetPath || enmAction == QarnOptAction::AppendParam
        || enmAction == QarnOptAction::AddProperty;
}

constexpr bool everyRecordFitsItsAction()
{
    for (const QarnOption &Opt : g_aOptionRecords)
        if (Opt.Setting.cb != settingSizeOf(Opt.enmAction) || (Opt.fType == kText) != takesText(Opt.enmAction))
            return false;
    return true;
}
static_assert(everyRecordFitsItsAction(),
              "each option's action writes a field of the type it names and reads a value only when it has one");

/* What the handler needs of an option at run time, without its forms and help. */
struct QarnOptEffect
{
    int32_t       iId;
    QarnOptAction enmAction;
    uint16_t      offSetting;
    const char   *pszValueError;
};
struct QarnOptEffects
{
    QarnOptEffect a[RT_ELEMENTS(g_aOptionRecords)];
};
constexpr QarnOptEffects buildEffects()
{
    QarnOptEffects Effects{};
    for (size_t i = 0; i < RT_ELEMENTS(g_aOptionRecords); i++)
        Effects.a[i] = QarnOptEffect{ g_aOptionRecords[i].iId, g_aOptionRecords[i].enmAction,
                                      g_aOptionRecords[i].Setting.off, g_aOptionRecords[i].pszValueError };
    return Effects;
}
constexpr QarnOptEffects g_OptionEffects = buildEffects();

/* The help text: its title, the lines of each option that has some, in record order, and the
   examples. Its golden copy is QarnStubHelp.txt, which the tests compare with. */
constexpr char g_szHelpHead[] = "-- %s v%u.%u.%ur%u --\n"
                                "\n"
                                "Command Line Parameters:\n"
                                "\n";
constexpr char g_szHelpTail[] = "\n"
                                "Examples:\n"
                                "  %s --msiparams \"INSTALLDIR=\"\"C:\\Program Files\\Quarnell\"\"\"\n"
                                "  %s --extract -path C:\\Qarn";

constexpr size_t textLength(const char *psz)
{
    size_t cch = 0;
    while (psz[cch])
        cch++;
    return cch;
}

constexpr size_t helpLength()
{
    size_t cch = textLength(g_szHelpHead) + textLength(g_szHelpTail);
    for (const QarnOption &Opt : g_aOptionRecords)
        if (Opt.pszHelp)
            cch += textLength(Opt.pszHelp);
    return cch;
}

struct QarnHelpText
{
    char sz[helpLength() + 1];
};

constexpr void appendText(QarnHelpText &Help, size_t &off, const char *psz)
{
    while (*psz)
        Help.sz[off++] = *psz++;
}

constexpr QarnHelpText buildHelp()
{
    QarnHelpText Help{};
    size_t off = 0;
    appendText(Help, off, g_szHelpHead);
    for (const QarnOption &Opt : g_aOptionRecords)
        if (Opt.pszHelp)
            appendText(Help, off, Opt.pszHelp);
    appendText(Help, off, g_szHelpTail);
    Help.sz[off] = '\0';
    return Help;
}
constexpr QarnHelpText g_Help = buildHelp();

} /* namespace */

const RTOPTDEF (&g_aQarnOptions)[QARN_OPTION_FORMS] = g_OptionTable.a;
const char *const g_pszQarnHelpFormat = g_Help.sz;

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

QarnExitCode ReportParseError(int rc, const RTOPTUNION *pValue)
{
    if (RunIsSilent())
    {
        RTGetOptReportError(rc, pValue);
        return QARN_EXIT_SYNTAX_ERROR;
    }
    if (rc == RTERR_ARG_UNKNOWN_OPTION)
        return ShowParseError("Unknown option \"%s\"", pValue->psz);
    return ShowParseError("Parameter parsing error: %Rrc", rc);
}

/* The run-time effect of the option the parser returned as iId, or null. */
const QarnOptEffect *findEffect(int iId)
{
    for (const QarnOptEffect &Effect : g_OptionEffects.a)
        if (Effect.iId == iId)
            return &Effect;
    return nullptr;
}

/* Acts on one result of the parser: QARN_CMDLINE_CONTINUE or the exit code. */
RT_SIZE_HINT_NOINLINE(HandleOption)
QarnExitCode HandleOption(int ch, QarnStubSettings *pSettings, RTOPTSTATE *pState, RTOPTUNION *pValue,
                          const char *pszProgram, const QarnVersionInfo *pVersion)
{
    const QarnOptEffect *pEffect = findEffect(ch);
    if (!pEffect)
    {
        /* Plain arguments after the first MSI parameter are MSI parameters as --msiparams gives
           them; before it, and anything else the parser returns, a parse error. */
        if (ch == RTINF_ARG_NOT_OPTION && pSettings->szMsiParams[0])
            return AppendMsiParam(pSettings, pValue->psz) ? QARN_CMDLINE_CONTINUE : OutOfMsiParamSpace();
        return ReportParseError(ch, pValue);
    }

    char *pbSetting = (char *)pSettings + pEffect->offSetting;
    switch (pEffect->enmAction)
    {
        case QarnOptAction::SetFlag:
            *(bool *)pbSetting = true;
            break;
        case QarnOptAction::ClearFlag:
            *(bool *)pbSetting = false;
            break;
        case QarnOptAction::Count:
            (*(uint32_t *)pbSetting)++;
            break;
        case QarnOptAction::SetPath:
            return SetPathSetting(pbSetting, pValue->psz, pEffect->pszValueError);
        case QarnOptAction::AppendParam:
        case QarnOptAction::Reinstall:
            if (!AppendMsiParam(pSettings, pEffect->enmAction == QarnOptAction::Reinstall ? g_szReinstall : pValue->psz))
                return OutOfMsiParamSpace();
            break;
        case QarnOptAction::AddProperty:
            return AddMsiProperty(pSettings, pState, pValue);
        case QarnOptAction::ShowVersion:
            ShowInfo("Version: %u.%u.%ur%u", pVersion->uMajor, pVersion->uMinor, pVersion->uBuild,
                     pVersion->uRevision);
            return QARN_EXIT_SUCCESS;
        case QarnOptAction::ShowHelp:
            ShowInfo(g_pszQarnHelpFormat, g_szQarnProductName, pVersion->uMajor, pVersion->uMinor,
                     pVersion->uBuild, pVersion->uRevision, pszProgram, pszProgram);
            return QARN_EXIT_SUCCESS;
        case QarnOptAction::Nothing:
            break;
    }
    return QARN_CMDLINE_CONTINUE;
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
    /* From here on the flags read so far decide how a message is shown (--silent --help prints
       the help, --help --silent shows it in a box). */
    FollowRunSettings(pSettings);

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
