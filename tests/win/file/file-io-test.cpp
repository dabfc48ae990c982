/* Reading, writing and positioning, against the file's real content. */
#include "win/file/fs-test-util.h"

#include <rt/err.h>
#include <rt/file.h>

#include <vector>

using fstest::FsTest;

namespace {

class FileIo : public FsTest
{
protected:
    RTFILE OpenRw(const std::string &strName, const std::string &strContent)
    {
        std::string strPath = Path(strName);
        EXPECT_TRUE(fstest::PeerWriteFile(strPath, strContent));
        RTFILE hFile = NIL_RTFILE;
        EXPECT_EQ(RTINF_SUCCESS, RTFileOpenPath(&hFile, strPath.c_str(), RTFOPEN_READWRITE | RTFOPEN_OPEN_EXISTING));
        return hFile;
    }
};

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
    EXPECT_EQ(UINT64_C(0xFFFFFFFF), RTFileGetPosition(hFile));
    EXPECT_EQ(RTINF_SUCCESS, RTFileClose(hFile));

    /* A dead handle: all ones. */
    EXPECT_EQ(UINT64_MAX, RTFileGetPosition(hFile));
}

} // namespace
