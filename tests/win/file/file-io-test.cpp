/* Reading, writing and positioning, against the file's real content. */
#include "win/file/fs-test-util.h"

#include <rt/err.h>
#include <rt/file.h>

#include <algorithm>
#include <vector>

using fstest::FsTest;

namespace {

/* Stands in for kernel32's ReadFile or WriteFile in this program's import table: requests
   above a limit fail for lack of memory, the sizes asked for are recorded. */
struct TransferFake
{
    // Read and Write are static, because an import slot holds a plain function address, so they
    // reach their object through this pointer. Only one fake can therefore be active at a time.
    static TransferFake *s_pActive;
    // Stays null when no import entry matches; then nothing was replaced and the destructor
    // restores nothing.
    void      **ppvSlot = nullptr;
    // The genuine kernel32 address: the key for finding the slot, the target for admitted requests
    // and the value put back at the end.
    void       *pvReal = nullptr;
    // Largest size admitted, inclusive; a test may change it while the fake is active.
    DWORD       cbLimit = 0;
    std::vector<DWORD> acbAsked;

    TransferFake(const char *pszName, void *pvFake, DWORD cbLimitIn) : cbLimit(cbLimitIn)
    {
        pvReal = (void *)GetProcAddress(GetModuleHandleW(L"kernel32.dll"), pszName);
        uint8_t *pbImage = (uint8_t *)GetModuleHandleW(NULL);
        const IMAGE_NT_HEADERS *pNt = (const IMAGE_NT_HEADERS *)(pbImage + ((const IMAGE_DOS_HEADER *)pbImage)->e_lfanew);
        const IMAGE_DATA_DIRECTORY &Dir = pNt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
        // After loading, the FirstThunk entries hold resolved addresses, so the slot is found by
        // comparing addresses, not names. A descriptor with Name 0 and a null entry end the two
        // lists; the search stops at the first match.
        for (const IMAGE_IMPORT_DESCRIPTOR *pDesc = (const IMAGE_IMPORT_DESCRIPTOR *)(pbImage + Dir.VirtualAddress);
             pDesc->Name && !ppvSlot; pDesc++)
            for (void **ppv = (void **)(pbImage + pDesc->FirstThunk); *ppv; ppv++)
                if (*ppv == pvReal)
                {
                    ppvSlot = ppv;
                    break;
                }
        if (ppvSlot)
            Swap(pvFake);
        s_pActive = this;
    }
    ~TransferFake()
    {
        // The real address goes back before s_pActive is cleared, so that no call through the slot
        // meets a null pointer.
        if (ppvSlot)
            Swap(pvReal);
        s_pActive = nullptr;
    }
    void Swap(void *pv)
    {
        DWORD fOld;
        // The import table is normally read-only once the program is loaded, so writing the slot
        // without this call would fault.
        VirtualProtect(ppvSlot, sizeof(void *), PAGE_READWRITE, &fOld);
        *ppvSlot = pv;
        VirtualProtect(ppvSlot, sizeof(void *), fOld, &fOld);
    }
    /* Records the request; false when it is to fail. */
    bool Admit(DWORD cb)
    {
        acbAsked.push_back(cb);
        if (cb <= cbLimit)
            return true;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    static BOOL WINAPI Read(HANDLE h, void *pv, DWORD cb, DWORD *pcb, OVERLAPPED *pOv)
    {
        if (!s_pActive->Admit(cb))
            return FALSE;
        // Goes through the saved address: naming ReadFile here would use the replaced slot and
        // call this function again without end.
        return ((decltype(&ReadFile))s_pActive->pvReal)(h, pv, cb, pcb, pOv);
    }
    static BOOL WINAPI Write(HANDLE h, const void *pv, DWORD cb, DWORD *pcb, OVERLAPPED *pOv)
    {
        if (!s_pActive->Admit(cb))
            return FALSE;
        return ((decltype(&WriteFile))s_pActive->pvReal)(h, pv, cb, pcb, pOv);
    }
};
TransferFake *TransferFake::s_pActive = nullptr;

class FileIo : public FsTest
{
protected:
    // The content is written by the helper, not by the functions under test. The checks are EXPECT
    // because ASSERT returns without a value and does not compile in a function that returns one.
    RTFILE OpenRw(const std::string &strName, const std::string &strContent)
    {
        std::string strPath = Path(strName);
        EXPECT_TRUE(fstest::PeerWriteFile(strPath, strContent));
        RTFILE hFile = NIL_RTFILE;
        EXPECT_EQ(RTINF_SUCCESS, RTFileOpenPath(&hFile, strPath.c_str(), RTFOPEN_READWRITE | RTFOPEN_OPEN_EXISTING));
        return hFile;
    }
};

// The position carries over from step to step: 0 after the empty reads, then 4, then 10, the end.
// A count output turns a short read into a success; without one, only a full read succeeds.
TEST_F(FileIo, ReadExactOrShort)
{
    RTFILE hFile = OpenRw("r", "0123456789");
    char ab[32] = {};

    /* Zero bytes: success, and the output says 0. */
    size_t cbRead = 99;
    EXPECT_EQ(RTINF_SUCCESS, RTFileRead(hFile, ab, 0, &cbRead));
    EXPECT_EQ(0U, cbRead);
    EXPECT_EQ(RTINF_SUCCESS, RTFileRead(hFile, ab, 0, nullptr));

    /* Exactly the count. */
    EXPECT_EQ(RTINF_SUCCESS, RTFileRead(hFile, ab, 4, nullptr));
    EXPECT_EQ(std::string("0123"), std::string(ab, 4));

    /* More than is left, with an output: short. */
    cbRead = 0;
    EXPECT_EQ(RTINF_SUCCESS, RTFileRead(hFile, ab, sizeof(ab), &cbRead));
    EXPECT_EQ(6U, cbRead);
    EXPECT_EQ(std::string("456789"), std::string(ab, 6));

    /* At the end: the output says 0; without output it is end of file. */
    EXPECT_EQ(RTINF_SUCCESS, RTFileRead(hFile, ab, 1, &cbRead));
    EXPECT_EQ(0U, cbRead);
    EXPECT_EQ(RTERR_EOF, RTFileRead(hFile, ab, 1, nullptr));

    /* Without output, a count beyond the end: end of file. */
    ASSERT_EQ(RTINF_SUCCESS, RTFileSetPosition(hFile, 8, RTFSEEK_BEGIN, nullptr));
    EXPECT_EQ(RTERR_EOF, RTFileRead(hFile, ab, 3, nullptr));
    EXPECT_EQ(RTINF_SUCCESS, RTFileClose(hFile));
}

TEST_F(FileIo, WriteAllAndReadBack)
{
    RTFILE hFile = OpenRw("w", "");
    std::vector<uint8_t> abData(256 * 1024 + 17);
    // The term i / 256 makes each 256-byte row one higher than the row before, so a block landing
    // 256 bytes off would not compare equal.
    for (size_t i = 0; i < abData.size(); i++)
        abData[i] = (uint8_t)(i * 7 + i / 256);

    size_t cbWritten = 99;
    EXPECT_EQ(RTINF_SUCCESS, RTFileWrite(hFile, abData.data(), 0, &cbWritten));
    EXPECT_EQ(0U, cbWritten);
    EXPECT_EQ(RTINF_SUCCESS, RTFileWrite(hFile, abData.data(), abData.size(), nullptr));
    EXPECT_EQ(RTINF_SUCCESS, RTFileWrite(hFile, abData.data(), 5, &cbWritten));
    EXPECT_EQ(5U, cbWritten);
    EXPECT_EQ(abData.size() + 5, RTFileGetPosition(hFile));

    std::vector<uint8_t> abBack(abData.size());
    ASSERT_EQ(RTINF_SUCCESS, RTFileSetPosition(hFile, 0, RTFSEEK_BEGIN, nullptr));
    EXPECT_EQ(RTINF_SUCCESS, RTFileRead(hFile, abBack.data(), abBack.size(), nullptr));
    EXPECT_TRUE(abBack == abData);
    EXPECT_EQ(RTINF_SUCCESS, RTFileClose(hFile));
    EXPECT_EQ(abData.size() + 5, fstest::PeerReadFile(Path("w")).size());
}

/* A transfer refused for lack of memory is retried in chunks that halve down to 8 bytes. */
TEST_F(FileIo, TransfersRefusedForMemoryGoInChunks)
{
    std::vector<uint8_t> abData(100000);
    for (size_t i = 0; i < abData.size(); i++)
        abData[i] = (uint8_t)(i * 13 + i / 251);
    RTFILE hFile = OpenRw("chunks", "");
    {
        /* Writes start at 32768 bytes at most; reads at 16384. */
        TransferFake Fake("WriteFile", (void *)&TransferFake::Write, 5000);
        ASSERT_TRUE(Fake.ppvSlot != nullptr);
        EXPECT_EQ(RTINF_SUCCESS, RTFileWrite(hFile, abData.data(), abData.size(), nullptr));
        // With the limit at 5000, the whole request and the chunks of 32768, 16384 and 8192 are
        // refused; 4096 passes and stays the size. 24 full chunks cover 98304 bytes and a last one
        // of 1696 the rest, 29 requests in all.
        std::vector<DWORD> acbWant = { 100000, 32768, 16384, 8192 };
        for (size_t cbLeft = abData.size(); cbLeft; cbLeft -= cbLeft < 4096 ? cbLeft : 4096)
            acbWant.push_back(cbLeft < 4096 ? (DWORD)cbLeft : 4096);
        EXPECT_EQ(acbWant, Fake.acbAsked);

        /* With a count output, the first chunk that goes through ends the write. */
        Fake.acbAsked.clear();
        size_t cbWritten = 0;
        EXPECT_EQ(RTINF_SUCCESS, RTFileWrite(hFile, abData.data(), 9000, &cbWritten));
        // The call succeeds with less than the 9000 bytes asked for, so a caller that passes a
        // count must look at it and write the rest itself.
        EXPECT_EQ(4608U, cbWritten);
        EXPECT_EQ((std::vector<DWORD>{ 9000, 4608 }), Fake.acbAsked);
    }
    // The position stands at 104608 after the two writes. The block above has ended, so WriteFile
    // is real again before ReadFile is replaced.
    ASSERT_EQ(RTINF_SUCCESS, RTFileSetPosition(hFile, 0, RTFSEEK_BEGIN, nullptr));
    {
        TransferFake Fake("ReadFile", (void *)&TransferFake::Read, 5000);
        std::vector<uint8_t> abBack(abData.size());
        EXPECT_EQ(RTINF_SUCCESS, RTFileRead(hFile, abBack.data(), abBack.size(), nullptr));
        EXPECT_TRUE(abBack == abData);
        EXPECT_EQ(100000U, Fake.acbAsked[0]);
        EXPECT_EQ(16384U, Fake.acbAsked[1]);
        EXPECT_EQ(8192U, Fake.acbAsked[2]);
        EXPECT_EQ(4096U, Fake.acbAsked[3]);

        /* Refused down to 8 bytes: the lack of memory is the result. */
        Fake.cbLimit = 4;
        Fake.acbAsked.clear();
        size_t cbRead = 99;
        EXPECT_EQ(RTErrConvertFromWin32(ERROR_NOT_ENOUGH_MEMORY), RTFileRead(hFile, abBack.data(), 100, &cbRead));
        // Seven requests, all above the limit of 4: 100 is repeated before the sizes fall to 64
        // and halve to 8, and after 8 the read gives up.
        EXPECT_EQ((std::vector<DWORD>{ 100, 100, 100, 64, 32, 16, 8 }), Fake.acbAsked);
    }
    EXPECT_EQ(RTINF_SUCCESS, RTFileClose(hFile));
    std::string strBack = fstest::PeerReadFile(Path("chunks"));
    EXPECT_EQ(abData.size() + 4608, strBack.size());
    // The cast matters where char is signed: a byte of 0x80 would otherwise read as -128 and
    // differ from 128. The comparison covers the first 100000 bytes; the 4608 behind them only
    // count in the size.
    EXPECT_TRUE(std::equal(abData.begin(), abData.end(), strBack.begin(), [](uint8_t b, char ch) { return b == (uint8_t)ch; }));
}

TEST_F(FileIo, WriteOnReadOnlyHandleFails)
{
    std::string strPath = Path("ro");
    ASSERT_TRUE(fstest::PeerWriteFile(strPath, "keep"));
    RTFILE hFile;
    ASSERT_EQ(RTINF_SUCCESS, RTFileOpenPath(&hFile, strPath.c_str(), RTFOPEN_READ | RTFOPEN_OPEN_EXISTING));
    EXPECT_EQ(RTERR_ACCESS_DENIED, RTFileWrite(hFile, "x", 1, nullptr));
    RTFileClose(hFile);
    EXPECT_EQ("keep", fstest::PeerReadFile(strPath));
}

// The rows share one handle, so a CURRENT row starts where the row before it ended: 3 + 2 = 5, and
// 0x100000000 - 0x100000000 = 0. Reordering the rows changes the expected offsets.
TEST_F(FileIo, SeekTable)
{
    RTFILE hFile = OpenRw("s", "0123456789");
    struct Case { int64_t off; unsigned uMethod; int rc; uint64_t offAfter; } const aCases[] =
    {
        { 3,                     RTFSEEK_BEGIN,   RTINF_SUCCESS, 3 },
        { 2,                     RTFSEEK_CURRENT, RTINF_SUCCESS, 5 },
        { -1,                    RTFSEEK_END,     RTINF_SUCCESS, 9 },
        { INT64_C(0xFFFFFFFF),   RTFSEEK_BEGIN,   RTINF_SUCCESS, UINT64_C(0xFFFFFFFF) },  /* low half all ones */
        { INT64_C(0x100000000),  RTFSEEK_BEGIN,   RTINF_SUCCESS, UINT64_C(0x100000000) },
        { -INT64_C(0x100000000), RTFSEEK_CURRENT, RTINF_SUCCESS, 0 },
        { 0,                     RTFSEEK_END,     RTINF_SUCCESS, 10 },
        { 1,                     3,               RTERR_INVALID_PARAMETER, 10 },
    };
    for (const Case &c : aCases)
    {
        uint64_t offActual = 0x5555;
        EXPECT_EQ(c.rc, RTFileSetPosition(hFile, c.off, c.uMethod, &offActual)) << c.off << "/" << c.uMethod;
        if (RT_SUCCESS(c.rc))
            EXPECT_EQ(c.offAfter, offActual) << c.off << "/" << c.uMethod;
        EXPECT_EQ(c.offAfter, RTFileGetPosition(hFile)) << c.off << "/" << c.uMethod;
    }

    /* Before the start: refused, position unchanged. */
    EXPECT_TRUE(RT_FAILURE(RTFileSetPosition(hFile, -11, RTFSEEK_END, nullptr)));
    EXPECT_EQ(10U, RTFileGetPosition(hFile));

    /* A file positioned at 0xFFFFFFFF reports exactly that. */
    ASSERT_EQ(RTINF_SUCCESS, RTFileSetPosition(hFile, INT64_C(0xFFFFFFFF), RTFSEEK_BEGIN, nullptr));
    // SetFilePointer's failure value has these same 32 bits, so code built on it must consult the
    // last error to tell this position from a failure.
    EXPECT_EQ(UINT64_C(0xFFFFFFFF), RTFileGetPosition(hFile));
    EXPECT_EQ(RTINF_SUCCESS, RTFileClose(hFile));

    /* A dead handle: all ones. */
    EXPECT_EQ(UINT64_MAX, RTFileGetPosition(hFile));
}

} // namespace
