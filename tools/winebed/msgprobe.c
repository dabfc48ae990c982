/* msgprobe: waits for message boxes of the program under test, reports them and presses OK.

   Usage: msgprobe.exe [--pid N | --pid-file PATH] [--count N] [--timeout MS] [--title TEXT]
                       [--keep-open] [--verbose]
   Waits (each box at most MS milliseconds, default 30000) for a visible top-level dialog
   whose title is TEXT (default "Quarnell Installer"), optionally only one of process N
   (--pid-file: a file that will hold the number, as the launcher writes it). For each of the
   COUNT boxes (default 1) it prints one JSON line on standard output:
     {"title": "...", "text": "...", "icon": "error", "buttons": ["OK"], "pid": 123}
   icon is one of none, error, information, warning, question, other, unknown. Then it
   posts WM_COMMAND/IDOK to the box (unless --keep-open) and waits until the box is gone.
   When a box does not come in time it prints {"error": "timeout", "boxes": K} and exits 1.
   --verbose traces the steps with times on standard error. Text is escaped as \uXXXX per UTF-16 unit beyond ASCII, so unpaired surrogates survive. */
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

#include "winbedhook.h"

typedef struct PROBEOPTS
{
    /* 0 means any process. With a PID file it stays 0 until the file yields a number. */
    DWORD          idProcess;
    const wchar_t *pwszPidFile;
    unsigned       cBoxes;
    DWORD          cMsTimeout;
    const wchar_t *pwszTitle;
    int            fKeepOpen;
    int            fVerbose;
} PROBEOPTS;

static DWORD g_msProbeStart;
static int g_fVerbose;

static void trace(const char *pszWhat)
{
    if (g_fVerbose)
        fprintf(stderr, "msgprobe: %5lu ms: %s\n", (unsigned long)(GetTickCount() - g_msProbeStart), pszWhat);
}

/* Carries the search through the LPARAM of EnumWindows: what to look for, the box already handled,
   and the result, which stays NULL until matchBox accepts a window. */
typedef struct BOXSEARCH
{
    const PROBEOPTS *pOpts;
    HWND             hwndSkip;
    HWND             hwndFound;
} BOXSEARCH;

static void printJsonString(const wchar_t *pwsz)
{
    putchar('"');
    for (; *pwsz; pwsz++)
    {
        unsigned uch = (unsigned)*pwsz;
        if (uch == '"' || uch == '\\')
            printf("\\%c", (char)uch);
        else if (uch >= 0x20 && uch < 0x7f)
            putchar((int)uch);
        else
            printf("\\u%04x", uch);
    }
    putchar('"');
}

/* Returns a zero-terminated copy that the caller frees. A window without text gives an empty
   string; NULL means that memory ran out. */
static wchar_t *allocWindowText(HWND hwnd)
{
    int cch = GetWindowTextLengthW(hwnd);
    if (cch < 0)
        cch = 0;
    wchar_t *pwsz = (wchar_t *)calloc((size_t)cch + 2, sizeof(wchar_t));
    if (pwsz && cch)
        GetWindowTextW(hwnd, pwsz, cch + 1);
    return pwsz;
}

static int hasClass(HWND hwnd, const wchar_t *pwszClass)
{
    wchar_t wszClass[64];
    return GetClassNameW(hwnd, wszClass, 64) && lstrcmpiW(wszClass, pwszClass) == 0;
}

/* Returning TRUE continues the enumeration and FALSE ends it, so the first match wins. The title
   is compared last because it needs an allocation, and it must match exactly, including case. */
static BOOL CALLBACK matchBox(HWND hwnd, LPARAM lParam)
{
    BOXSEARCH *pSearch = (BOXSEARCH *)lParam;
    /* #32770 is the window class of system dialogs, which message boxes use. */
    if (hwnd == pSearch->hwndSkip || !IsWindowVisible(hwnd) || !hasClass(hwnd, L"#32770"))
        return TRUE;
    if (pSearch->pOpts->idProcess)
    {
        DWORD idProcess = 0;
        GetWindowThreadProcessId(hwnd, &idProcess);
        if (idProcess != pSearch->pOpts->idProcess)
            return TRUE;
    }
    wchar_t *pwszTitle = allocWindowText(hwnd);
    int fMatch = pwszTitle && wcscmp(pwszTitle, pSearch->pOpts->pwszTitle) == 0;
    free(pwszTitle);
    if (!fMatch)
        return TRUE;
    pSearch->hwndFound = hwnd;
    return FALSE;
}

/* pwszText is allocated by collectControls and freed by wmain; the button handles are merely
   borrowed. The structure must be zeroed before the enumeration, because the callback tests
   pwszText and counts up from cButtons. */
typedef struct BOXCONTENT
{
    wchar_t *pwszText;
    HWND     ahwndButtons[8];
    unsigned cButtons;
} BOXCONTENT;

static BOOL CALLBACK collectControls(HWND hwnd, LPARAM lParam)
{
    BOXCONTENT *pContent = (BOXCONTENT *)lParam;
    if (hasClass(hwnd, L"Static"))
    {
        /* A message box shows its icon in a static control too, so that one is passed over and the
           first other static control supplies the text. */
        if ((GetWindowLongW(hwnd, GWL_STYLE) & SS_TYPEMASK) != SS_ICON && !pContent->pwszText)
            pContent->pwszText = allocWindowText(hwnd);
    }
    else if (hasClass(hwnd, L"Button") && IsWindowVisible(hwnd) && pContent->cButtons < 8)
        pContent->ahwndButtons[pContent->cButtons++] = hwnd;
    return TRUE;
}

/* Hooks the thread that owns the box, sends it the query message and reads the answer from a
   window property. Any failure on the way ends in "unknown", so the box is still reported. */
static const char *queryIconKind(HWND hwndBox, HMODULE hHookDll, HOOKPROC pfnHook)
{
    /* The order must match the numbers stored in the property. "unknown" has to stay at index 0,
       because GetPropW returns NULL when the property is missing. */
    static const char *const s_apszKinds[] = { "unknown", "none", "error", "information",
                                               "warning", "question", "other" };
    if (!hHookDll || !pfnHook)
        return "unknown";
    DWORD idThread = GetWindowThreadProcessId(hwndBox, NULL);
    HHOOK hHook = SetWindowsHookExW(WH_CALLWNDPROC, pfnHook, hHookDll, idThread);
    if (!hHook)
        return "unknown";
    DWORD_PTR uIgnored;
    /* The message has to be sent, not posted, since a WH_CALLWNDPROC hook sees sent messages. The
       ten-second limit keeps a hung box from blocking the probe, and the hook must stay installed
       until the call returns. */
    SendMessageTimeoutW(hwndBox, RegisterWindowMessageW(WINBED_QUERY_MESSAGE), 0, 0,
                        SMTO_NORMAL, 10000, &uIgnored);
    UnhookWindowsHookEx(hHook);
    INT_PTR iKind = (INT_PTR)GetPropW(hwndBox, WINBED_ICON_PROPERTY);
    if (iKind < 0 || iKind >= (INT_PTR)(sizeof(s_apszKinds) / sizeof(s_apszKinds[0])))
        iKind = 0;
    return s_apszKinds[iKind];
}

/* Returns 0 and leaves *pidProcess unchanged while the file is missing or holds no nonzero number,
   so the caller can simply try again. Zero is refused because it stands for "any process". */
static int readPidFile(const wchar_t *pwszPath, DWORD *pidProcess)
{
    FILE *pFile = _wfopen(pwszPath, L"rb");
    if (!pFile)
        return 0;
    unsigned long ulPid = 0;
    int fOk = fscanf(pFile, "%lu", &ulPid) == 1 && ulPid != 0;
    fclose(pFile);
    if (fOk)
        *pidProcess = (DWORD)ulPid;
    return fOk;
}

static int parseArgs(int argc, wchar_t **argv, PROBEOPTS *pOpts)
{
    memset(pOpts, 0, sizeof(*pOpts));
    pOpts->cBoxes = 1;
    pOpts->cMsTimeout = 30000;
    pOpts->pwszTitle = L"Quarnell Installer";
    for (int i = 1; i < argc; i++)
    {
        const wchar_t *pwszArg = argv[i];
        /* An option that needs a value but comes last matches no branch and is reported as a bad
           argument. Numbers are read with base 0, so 0x10 means 16. */
        int fHasValue = i + 1 < argc;
        if (!wcscmp(pwszArg, L"--keep-open"))
            pOpts->fKeepOpen = 1;
        else if (!wcscmp(pwszArg, L"--verbose"))
            pOpts->fVerbose = 1;
        else if (!wcscmp(pwszArg, L"--pid") && fHasValue)
            pOpts->idProcess = (DWORD)wcstoul(argv[++i], NULL, 0);
        else if (!wcscmp(pwszArg, L"--pid-file") && fHasValue)
            pOpts->pwszPidFile = argv[++i];
        else if (!wcscmp(pwszArg, L"--count") && fHasValue)
            pOpts->cBoxes = (unsigned)wcstoul(argv[++i], NULL, 0);
        else if (!wcscmp(pwszArg, L"--timeout") && fHasValue)
            pOpts->cMsTimeout = (DWORD)wcstoul(argv[++i], NULL, 0);
        else if (!wcscmp(pwszArg, L"--title") && fHasValue)
            pOpts->pwszTitle = argv[++i];
        else
        {
            fprintf(stderr, "msgprobe: bad argument '%ls'\n", pwszArg);
            return 0;
        }
    }
    return 1;
}

static HMODULE loadHookDll(HOOKPROC *ppfnHook)
{
    wchar_t wszPath[MAX_PATH + 32];
    DWORD cch = GetModuleFileNameW(NULL, wszPath, MAX_PATH);
    *ppfnHook = NULL;
    /* A result of MAX_PATH means the path was cut off. The 32 extra units in the buffer leave room
       for the DLL's name even when the program sits directly behind a long path. */
    if (!cch || cch >= MAX_PATH)
        return NULL;
    wchar_t *pwszName = wcsrchr(wszPath, L'\\');
    wcscpy(pwszName ? pwszName + 1 : wszPath, L"winbedhook.dll");
    HMODULE hDll = LoadLibraryW(wszPath);
    /* The DLL is looked for beside the probe itself. If it or its export is missing, the probe
       carries on and queryIconKind answers "unknown". */
    if (hDll)
        *ppfnHook = (HOOKPROC)(void (*)(void))GetProcAddress(hDll, "WinBedCallWndProcHook");
    return hDll;
}

static void printTimeout(unsigned cFound)
{
    printf("{\"error\": \"timeout\", \"boxes\": %u}\n", cFound);
    fflush(stdout);
}

/* Exit code 0 means all requested boxes were handled, 1 that a box did not come or did not close
   in time, and 2 that the arguments were bad. With --keep-open the first box ends the run,
   whatever --count says. */
int wmain(int argc, wchar_t **argv)
{
    PROBEOPTS Opts;
    g_msProbeStart = GetTickCount();
    if (!parseArgs(argc, argv, &Opts))
        return 2;
    g_fVerbose = Opts.fVerbose;
    HOOKPROC pfnHook;
    HMODULE hHookDll = loadHookDll(&pfnHook);

    HWND hwndPrevious = NULL;
    for (unsigned iBox = 0; iBox < Opts.cBoxes; iBox++)
    {
        DWORD msStart = GetTickCount();
        BOXSEARCH Search = { &Opts, hwndPrevious, NULL };
        for (;;)
        {
            if (Opts.pwszPidFile && !Opts.idProcess)
                readPidFile(Opts.pwszPidFile, &Opts.idProcess);
            /* While the PID file has no number yet, no search takes place; idProcess would still
               be 0 and a box of any process would match. */
            if (!Opts.pwszPidFile || Opts.idProcess)
            {
                EnumWindows(matchBox, (LPARAM)&Search);
                if (Search.hwndFound)
                    break;
            }
            /* Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
               gives 32 ms. The check follows the search, so even a timeout of 0 looks once if the
               process is known. */
            if (GetTickCount() - msStart >= Opts.cMsTimeout)
            {
                printTimeout(iBox);
                return 1;
            }
            Sleep(50);
        }
        HWND hwndBox = Search.hwndFound;
        trace("box found");

        BOXCONTENT Content;
        memset(&Content, 0, sizeof(Content));
        EnumChildWindows(hwndBox, collectControls, (LPARAM)&Content);
        wchar_t *pwszTitle = allocWindowText(hwndBox);
        trace("controls read");
        const char *pszIcon = queryIconKind(hwndBox, hHookDll, pfnHook);
        trace("icon queried");
        DWORD idProcess = 0;
        GetWindowThreadProcessId(hwndBox, &idProcess);

        printf("{\"title\": ");
        printJsonString(pwszTitle ? pwszTitle : L"");
        printf(", \"text\": ");
        printJsonString(Content.pwszText ? Content.pwszText : L"");
        printf(", \"icon\": \"%s\", \"buttons\": [", pszIcon);
        for (unsigned i = 0; i < Content.cButtons; i++)
        {
            wchar_t *pwszButton = allocWindowText(Content.ahwndButtons[i]);
            printf(i ? ", " : "");
            printJsonString(pwszButton ? pwszButton : L"");
            free(pwszButton);
        }
        printf("], \"pid\": %lu}\n", (unsigned long)idProcess);
        /* Flushed before OK is pressed, so a reader on a pipe has the report even if the box then
           refuses to close. */
        fflush(stdout);
        free(pwszTitle);
        free(Content.pwszText);

        if (Opts.fKeepOpen)
            return 0;
        /* Posting returns at once, without waiting for the box's thread to act. The wait for the
           window to vanish follows separately, with a fresh time limit. */
        PostMessageW(hwndBox, WM_COMMAND, IDOK, 0);
        trace("OK pressed");
        msStart = GetTickCount();
        while (IsWindow(hwndBox))
        {
            if (GetTickCount() - msStart >= Opts.cMsTimeout)
            {
                /* This count includes the current box, which has already been reported, whereas
                   the timeout message counts just the boxes before it. */
                printf("{\"error\": \"box stays open\", \"boxes\": %u}\n", iBox + 1);
                fflush(stdout);
                return 1;
            }
            Sleep(20);
        }
        trace("box gone");
        /* The next search skips this handle, so the same box is not taken for a new one. */
        hwndPrevious = hwndBox;
    }
    return 0;
}
