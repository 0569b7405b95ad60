// The key commands from outside: files and their rights, formats, exit codes. That other programs agree is shown
// by openssl_interop.sh, and Ctrl+C by ctrl_c.sh.
#include <gtest/gtest.h>

#include <windows.h>

#include <aclapi.h>

#include "tests/cli/process.h"

namespace toolbelt::test {
namespace {

// The entries for everybody in a file's rights, as the system tells them.
int entriesForEverybody(std::wstring path)
{
    PACL list = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    EXPECT_EQ(GetNamedSecurityInfoW(path.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &list,
                                    nullptr, &descriptor),
              DWORD(ERROR_SUCCESS));
    SID world = {SID_REVISION, 1, {SECURITY_WORLD_SID_AUTHORITY}, {SECURITY_WORLD_RID}};
    int entries = 0;
    for (DWORD i = 0; list && i < list->AceCount; ++i) {
        void* entry = nullptr;
        if (GetAce(list, i, &entry)) entries += EqualSid(&world, &static_cast<ACCESS_ALLOWED_ACE*>(entry)->SidStart);
    }
    LocalFree(descriptor);
    return entries;
}

TEST(Keys, ArePairsOfFilesThatAreNotOverwrittenAndSecretOnesTheOwnersAlone)
{
    const Scratch scratch;
    const std::string name = scratch.path("pair");
    const Outcome made = run({"key", "generate", "rsa", "--bits", "512", "--out", name});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    EXPECT_EQ(made.out, "");
    for (const char* phase : {"Generates prime table (512 bits)\n", "Finds prime P (256 bits)\n", "Finds prime Q"})
        EXPECT_TRUE(contains(made.err, phase)) << made.err;
    EXPECT_EQ(scratch.list(), (Arguments{"pair.key", "pair.pub"}));
    EXPECT_EQ(entriesForEverybody(scratch.widePath("pair.key")), 0);
    EXPECT_GT(entriesForEverybody(scratch.widePath("pair.pub")), 0) << "nothing to tell the two apart by";
    const std::string secret = scratch.read("pair.key");
    EXPECT_TRUE(secret.starts_with("-----BEGIN RSA PRIVATE KEY-----"));
    EXPECT_TRUE(scratch.read("pair.pub").starts_with("-----BEGIN PUBLIC KEY-----"));
    EXPECT_EQ(run({"key", "ssh", name + ".key"}).out, run({"key", "ssh", name + ".pub"}).out);

    const Outcome again = run({"key", "generate", "rsa", "--bits", "512", "--out", name});
    EXPECT_EQ(again.exitCode, 2);
    EXPECT_EQ(scratch.read("pair.key"), secret);
    EXPECT_EQ(run({"key", "generate", "rsa", "--bits", "512", "--out", name, "--force"}).exitCode, 0);
    EXPECT_NE(scratch.read("pair.key"), secret);
}

} // namespace
} // namespace toolbelt::test
