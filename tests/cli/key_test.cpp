// The key commands from outside: files and their rights, formats, exit codes. That other programs agree is shown
// by openssl_interop.sh, and Ctrl+C by ctrl_c.sh.
#include <gtest/gtest.h>

#include <windows.h>

#include <aclapi.h>

#include "tests/cli/process.h"
#include "tests/support/vectors.h"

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

TEST(Keys, RefuseWhatTheyCannotDo)
{
    const Scratch scratch;
    const std::string rsa = scratch.path("r"), dsa = scratch.path("d"), file = scratch.write("file", "text");
    ASSERT_EQ(run({"key", "generate", "rsa", "--bits", "520", "--out", rsa}).exitCode, 0);
    ASSERT_EQ(run({"key", "generate", "dsa", "--bits", "512", "--out", dsa}).exitCode, 0);
    const std::string long64 = scratch.write("long", std::string(56, 'x'));
    struct Case
    {
        Arguments arguments;
        int exitCode;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{"key", "generate", "ec", "--bits", "512", "--out", "x"}, 2, "unknown kind"},
        {{"key", "generate", "rsa", "--bits", "516", "--out", "x"}, 2, "multiple of 8"},
        {{"key", "generate", "dsa", "--bits", "520", "--out", "x"}, 2, "multiple of 64"},
        {{"key", "generate", "rsa", "--bits", "512", "--exponent", "4", "--out", "x"}, 2, "odd"},
        {{"key", "generate", "dsa", "--bits", "512", "--safe-primes", "--out", "x"}, 2, "go with rsa"},
        {{"key", "generate", "rsa", "--bits", "512", "--out", scratch.path("no/folder/x")}, 4, "cannot be created"},
        {{"sign", "--key", rsa + ".pub", "-a", "sha1", file}, 3, "not a private key"},
        {{"sign", "--key", rsa + ".key", "-a", "skein512", file}, 2, "--bare"},
        {{"sign", "--key", rsa + ".key", "-a", "sha512", file}, 3, "(status 29)"},
        {{"sign", "--key", dsa + ".key", "-a", "sha1", "--format", "raw", file}, 2, "raw goes with RSA"},
        {{"sign", "--key", dsa + ".key", "-a", "sha1", "--bare", file}, 2, "--bare goes with RSA"},
        {{"encrypt", "--key", dsa + ".pub", file, "-"}, 3, "(status 30)"},
        {{"encrypt", "--key", rsa + ".pub", long64, "-"}, 3, "(status 56)"},
        {{"decrypt", "--key", rsa + ".key", file, "-"}, 3, "(status 29)"},
    };
    for (const Case& c : cases) {
        const Outcome outcome = run(c.arguments);
        EXPECT_EQ(outcome.exitCode, c.exitCode) << testing::PrintToString(c.arguments) << outcome.err;
        EXPECT_TRUE(contains(outcome.err, c.message)) << outcome.err;
    }
    EXPECT_EQ(scratch.list().size(), 6u) << "a refused command left a file";
}

TEST(Keys, SignInEveryFormatThatTheyVerify)
{
    const Scratch scratch;
    const std::string file = scratch.write("file", "text"), other = scratch.write("other", "tex");
    struct Row
    {
        std::string kind, format;
        Arguments more;
    };
    for (const char* kind : {"rsa", "dsa", "elgamal"})
        ASSERT_EQ(run({"key", "generate", kind, "--bits", "512", "--out", scratch.path(kind)}).exitCode, 0);
    const Row rows[] = {{"rsa", "raw", {"--bare"}},
                        {"rsa", "der", {}},
                        {"rsa", "prefixed", {"--bare"}},
                        {"dsa", "prefixed", {}},
                        {"elgamal", "prefixed", {}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind + " " + row.format);
        const std::string name = scratch.path(row.kind), signature = scratch.path(row.kind + ".sig");
        const auto with = [&](const char* verb, const std::string& half, const Arguments& more) {
            return run(Arguments{verb, "--key", name + half, "-a", "sha256", "--format", row.format} + more);
        };
        const Outcome signing = with("sign", ".key", row.more + Arguments{"-o", signature, file});
        ASSERT_EQ(signing.exitCode, 0) << signing.err;
        const Outcome good = with("verify", ".key", {"--signature", signature, file});
        EXPECT_EQ(good.out, "ok\n") << good.err;
        EXPECT_EQ(good.exitCode, 0);
        const Outcome bad = with("verify", ".pub", {"--signature", signature, other});
        EXPECT_EQ(bad.out, "bad signature\n");
        EXPECT_EQ(bad.exitCode, 1);
    }
}

} // namespace
} // namespace toolbelt::test
