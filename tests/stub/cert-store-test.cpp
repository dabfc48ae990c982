/* AddCertificateToStore against the platform's own certificate stores (CRYPT32 under Wine), in
   a private store of the current user so that no machine store is touched: the store is made
   when missing (even when the caller asks for an existing one), a second addition replaces the
   first, and bytes that do not parse are refused. */
#include "QarnStubCertUtil.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <wincrypt.h>

#include <vector>

namespace {

const char g_szStore[] = "QarnStubTestStore";
const wchar_t g_wszStore[] = L"QarnStubTestStore";

/* A self-signed certificate made by the platform for the test. */
std::vector<BYTE> MakeCertificate()
{
    BYTE abName[256];
    CERT_NAME_BLOB Name = { sizeof(abName), abName };
    if (!CertStrToNameW(X509_ASN_ENCODING, L"CN=Quarnell Store Test", CERT_X500_NAME_STR, nullptr, abName,
                        &Name.cbData, nullptr))
        return {};
    PCCERT_CONTEXT pCert = CertCreateSelfSignCertificate(0, &Name, 0, nullptr, nullptr, nullptr, nullptr, nullptr);
    if (!pCert)
        return {};
    std::vector<BYTE> Der(pCert->pbCertEncoded, pCert->pbCertEncoded + pCert->cbCertEncoded);
    CertFreeCertificateContext(pCert);
    return Der;
}

const wchar_t g_wszStoreKey[] = L"Software\\Microsoft\\SystemCertificates\\QarnStubTestStore";

/* The number of certificates in the test store (0 when there is none). */
int CountInStore()
{
    HCERTSTORE hStore = CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0,
                                      CERT_SYSTEM_STORE_CURRENT_USER | CERT_STORE_READONLY_FLAG, g_wszStore);
    if (!hStore)
        return 0;
    int c = 0;
    for (PCCERT_CONTEXT p = nullptr; (p = CertEnumCertificatesInStore(hStore, p)) != nullptr;)
        c++;
    CertCloseStore(hStore, 0);
    return c;
}

/* A current user's system store lives in the registry; its key tells whether it exists. */
bool StoreExists()
{
    HKEY hKey = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, g_wszStoreKey, 0, KEY_READ, &hKey) != ERROR_SUCCESS)
        return false;
    RegCloseKey(hKey);
    return true;
}

void DeleteStore()
{
    RegDeleteTreeW(HKEY_CURRENT_USER, g_wszStoreKey);
    RegDeleteKeyW(HKEY_CURRENT_USER, g_wszStoreKey);
}

class CertStoreTest : public ::testing::Test
{
protected:
    void SetUp() override { DeleteStore(); }
    void TearDown() override { DeleteStore(); }
};

} /* namespace */

TEST_F(CertStoreTest, MissingStoreIsMadeAndASecondAdditionReplaces)
{
    std::vector<BYTE> const Der = MakeCertificate();
    ASSERT_FALSE(Der.empty());
    ASSERT_FALSE(StoreExists()) << "the test store must not exist yet";
    /* The caller's open-existing flag is cleared, so the missing store is created. */
    EXPECT_TRUE(AddCertificateToStore(CERT_SYSTEM_STORE_CURRENT_USER | CERT_STORE_OPEN_EXISTING_FLAG, g_szStore,
                                      Der.data(), (uint32_t)Der.size()));
    EXPECT_TRUE(StoreExists());
    EXPECT_EQ(CountInStore(), 1);
    EXPECT_TRUE(AddCertificateToStore(CERT_SYSTEM_STORE_CURRENT_USER, g_szStore, Der.data(), (uint32_t)Der.size()));
    EXPECT_EQ(CountInStore(), 1) << "replaced, not added twice";
}

TEST_F(CertStoreTest, BytesThatDoNotParseAreRefused)
{
    static const uint8_t s_abJunk[] = { 'n', 'o', 't', ' ', 'a', ' ', 'c', 'e', 'r', 't' };
    EXPECT_FALSE(AddCertificateToStore(CERT_SYSTEM_STORE_CURRENT_USER, g_szStore, s_abJunk, sizeof(s_abJunk)));
    std::vector<BYTE> Der = MakeCertificate();
    ASSERT_FALSE(Der.empty());
    EXPECT_FALSE(AddCertificateToStore(CERT_SYSTEM_STORE_CURRENT_USER, g_szStore, Der.data(),
                                       (uint32_t)Der.size() - 1)) << "one byte short";
    EXPECT_FALSE(AddCertificateToStore(CERT_SYSTEM_STORE_CURRENT_USER, g_szStore, Der.data(), 0));
    EXPECT_FALSE(StoreExists()) << "a refused certificate opens no store";
}

TEST_F(CertStoreTest, StoreNameThatIsNotUtf8IsRefused)
{
    std::vector<BYTE> const Der = MakeCertificate();
    ASSERT_FALSE(Der.empty());
    EXPECT_FALSE(AddCertificateToStore(CERT_SYSTEM_STORE_CURRENT_USER, "QarnStub\xFFStore", Der.data(),
                                       (uint32_t)Der.size()));
}
