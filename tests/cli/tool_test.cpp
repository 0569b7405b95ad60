// What commands.txt cannot hold: large inputs, and the rights of files.
#include <windows.h>

#include <aclapi.h>
#include <gtest/gtest.h>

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

TEST(Keys, SecretOnesAreTheOwnersAlone)
{
    const Scratch scratch;
    ASSERT_EQ(run({"key", "generate", "rsa", "--bits", "512", "--out", scratch.path("pair")}).exitCode, 0);
    EXPECT_EQ(entriesForEverybody(scratch.widePath("pair.key")), 0);
    EXPECT_GT(entriesForEverybody(scratch.widePath("pair.pub")), 0) << "nothing to tell the two apart by";
    EXPECT_TRUE(scratch.read("pair.key").starts_with("-----BEGIN RSA PRIVATE KEY-----"));
    EXPECT_TRUE(scratch.read("pair.pub").starts_with("-----BEGIN PUBLIC KEY-----"));
    const std::string path = scratch.path("pair.");
    EXPECT_EQ(run({"key", "ssh", path + "key"}).out, run({"key", "ssh", path + "pub"}).out);
}

// Sequences around sequences, of definite and of indefinite length.
TEST(Large, DerIsDumpedToADepthOnly)
{
    std::string deep, shallow;
    for (int i = 0; i < 60000; ++i) deep += "\x30\x80";
    for (int i = 0; i < 100; ++i)
        shallow = "\x30\x82" + std::string{static_cast<char>(shallow.size() >> 8), static_cast<char>(shallow.size())} +
                  shallow;
    EXPECT_EQ(run({"der", "dump", "-"}, deep).exitCode, 3);
    const Outcome bounded = run({"der", "dump", "-"}, shallow);
    EXPECT_EQ(bounded.exitCode, 0);
    EXPECT_EQ(lines(bounded.out).size(), 65u);
}

TEST(Large, DeepJsonIsReadAndNotWritten)
{
    EXPECT_EQ(run({"json", "format", "-"}, std::string(100000, '[') + std::string(100000, ']')).exitCode, 4);
}

TEST(Large, TextIsWrittenInPiecesThatCutNoPair)
{
    const std::string text = std::string((1 << 20) - 1, 'x') + "\xF0\x9F\x98\x80";
    EXPECT_TRUE(run({"text", "show", "-"}, text).out == text);
}

} // namespace
} // namespace toolbelt::test
