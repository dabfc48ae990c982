/* The one writer of bytes to the standard error handle that needs nothing initialised: the
   entry's failure reports and the loader's messages both go through it, in the product and
   in the test programs. */
#include <rt/nocrt.h>

#include <windows.h>

extern "C" void rtNoCrtWriteStdErr(const char *pch, size_t cch)
{
    DWORD cbWritten;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), pch, (DWORD)cch, &cbWritten, nullptr);
}
