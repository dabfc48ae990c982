/* winbedhook.dll: loaded by the message-box probe into the thread that owns a message box.

   Icon handles belong to the process that loaded them (under Wine a handle from another
   process cannot even be inspected), so the probe cannot tell from outside which icon a
   box shows. It hooks the box's thread with this DLL and sends the box a query message;
   inside the owning process the hook compares the icon of the box's icon control with the
   shared system icons and leaves the answer as a window property the probe can read. */
#include <windows.h>

#include "winbedhook.h"

static int classifyIcon(HICON hIcon)
{
    static const struct { LPCWSTR pwszId; int iKind; } s_aIcons[] = {
        { IDI_ERROR, WINBED_ICON_ERROR },
        { IDI_INFORMATION, WINBED_ICON_INFORMATION },
        { IDI_WARNING, WINBED_ICON_WARNING },
        { IDI_QUESTION, WINBED_ICON_QUESTION },
    };
    if (!hIcon)
        return WINBED_ICON_NONE;
    for (unsigned i = 0; i < sizeof(s_aIcons) / sizeof(s_aIcons[0]); i++)
        if (LoadIconW(NULL, s_aIcons[i].pwszId) == hIcon)
            return s_aIcons[i].iKind;
    return WINBED_ICON_OTHER;
}

typedef struct ICONSEARCH
{
    HICON hIcon;
    int   fFound;
} ICONSEARCH;

static BOOL CALLBACK findIconControl(HWND hwnd, LPARAM lParam)
{
    ICONSEARCH *pSearch = (ICONSEARCH *)lParam;
    wchar_t wszClass[32];
    if (!GetClassNameW(hwnd, wszClass, 32) || lstrcmpiW(wszClass, L"Static") != 0)
        return TRUE;
    if ((GetWindowLongW(hwnd, GWL_STYLE) & SS_TYPEMASK) != SS_ICON)
        return TRUE;
    pSearch->fFound = 1;
    if (IsWindowVisible(hwnd))
        pSearch->hIcon = (HICON)SendMessageW(hwnd, STM_GETICON, 0, 0);
    return FALSE;
}

__declspec(dllexport) LRESULT CALLBACK WinBedCallWndProcHook(int nCode, WPARAM wParam, LPARAM lParam)
{
    if (nCode == HC_ACTION)
    {
        const CWPSTRUCT *pMsg = (const CWPSTRUCT *)lParam;
        if (pMsg->message == RegisterWindowMessageW(WINBED_QUERY_MESSAGE))
        {
            ICONSEARCH Search = { NULL, 0 };
            EnumChildWindows(pMsg->hwnd, findIconControl, (LPARAM)&Search);
            int iKind = Search.fFound ? classifyIcon(Search.hIcon) : WINBED_ICON_NONE;
            SetPropW(pMsg->hwnd, WINBED_ICON_PROPERTY, (HANDLE)(INT_PTR)iKind);
        }
    }
    return CallNextHookEx(NULL, nCode, wParam, lParam);
}

BOOL WINAPI DllMain(HINSTANCE hInstance, DWORD dwReason, LPVOID pvReserved)
{
    return TRUE;
}
