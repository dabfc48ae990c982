/* The early standard-error writer for the native tests: bytes to file descriptor 2. */
#include <rt/nocrt.h>

#include <unistd.h>

extern "C" void rtNoCrtWriteStdErr(const char *pch, size_t cch)
{
    ssize_t cbIgnored = write(2, pch, cch);
    (void)cbIgnored;
}
