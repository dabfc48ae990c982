/* Helpers of the path tests: environment variables and the current directory, set for one
   test and put back afterwards. Built natively and for Windows. */
#ifndef QARN_TESTS_PATH_TEST_UTIL_H
#define QARN_TESTS_PATH_TEST_UTIL_H

#include <rt/path.h>

#include <string>

#ifdef _WIN32
# include <windows.h>
#else
# include <stdlib.h>
#endif

/* Sets (pszValue non-null) or removes a variable of the process environment. */
inline void PathTestSetEnv(const char *pszName, const char *pszValue)
{
#ifdef _WIN32
    SetEnvironmentVariableA(pszName, pszValue);
#else
    if (pszValue)
        setenv(pszName, pszValue, 1);
    else
        unsetenv(pszName);
#endif
}

/* Keeps a variable's value and restores it when destroyed. */
class PathTestEnvGuard
{
public:
    explicit PathTestEnvGuard(const char *pszName) : m_strName(pszName)
    {
#ifdef _WIN32
        char szBuf[32768];
        DWORD cch = GetEnvironmentVariableA(pszName, szBuf, sizeof(szBuf));
        m_fSet = cch != 0 || GetLastError() != ERROR_ENVVAR_NOT_FOUND;
        if (m_fSet)
            m_strValue.assign(szBuf, cch);
#else
        const char *psz = getenv(pszName);
        m_fSet = psz != nullptr;
        if (psz)
            m_strValue = psz;
#endif
    }
    ~PathTestEnvGuard() { PathTestSetEnv(m_strName.c_str(), m_fSet ? m_strValue.c_str() : nullptr); }

private:
    std::string m_strName;
    std::string m_strValue;
    bool        m_fSet;
};

/* Directory that exists both under Wine and for the native stand-in. */
#define PATH_TEST_CWD "C:\\windows"

/* Makes PATH_TEST_CWD current and restores the previous directory when destroyed. */
class PathTestCwdGuard
{
public:
    PathTestCwdGuard()
    {
        char szOld[RTPATH_MAX];
        if (RTPathQueryCurrentDir(szOld, sizeof(szOld)) == 0)
            m_strOld = szOld;
        m_rcChange = RTPathChangeCurrentDir(PATH_TEST_CWD);
    }
    ~PathTestCwdGuard()
    {
        if (!m_strOld.empty())
            RTPathChangeCurrentDir(m_strOld.c_str());
    }
    int rcChange() const { return m_rcChange; }

private:
    std::string m_strOld;
    int         m_rcChange;
};

#endif
