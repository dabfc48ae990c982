/* boxdemo: shows the two kinds of message box the installer shows, for the test of the
   message-box probe: first an error box, then an information box, both titled
   "Quarnell Installer" and owned by the desktop. The exit code records both results
   (0x5100 + 16 * first + second), so a test sees that both boxes were closed with OK (1)
   and that the program went on after each. */
#include <windows.h>

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR pszCmdLine, int nShow)
{
    static const wchar_t s_wszTitle[] = L"Quarnell Installer";
    int rc1 = MessageBoxW(GetDesktopWindow(), L"Installation failed: \u00c4rger \u20ac", s_wszTitle,
                          MB_ICONERROR);
    int rc2 = MessageBoxW(GetDesktopWindow(), L"Installation finished.\nSecond line.", s_wszTitle,
                          MB_ICONINFORMATION);
    ExitProcess(0x5100 + 16 * rc1 + rc2);
}
