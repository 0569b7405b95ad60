// The key commands from outside: files and their rights, formats, exit codes. That other programs agree is shown
// by openssl_interop.sh, and Ctrl+C by ctrl_c.sh.
#include <gtest/gtest.h>

#include <windows.h>

#include <aclapi.h>

#include <map>

#include "tests/cli/process.h"
#include "tests/support/vectors.h"

namespace toolbelt::test {
namespace {

using Arguments = std::vector<std::string>;

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

TEST(Keys, ArePairsOfFilesThatAreNotOverwritten)
{
    const Scratch scratch;
    const std::string name = scratch.path("pair");
    const Outcome made = run({"key", "generate", "rsa", "--bits", "512", "--out", name});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    EXPECT_EQ(made.out, "");
    for (const char* phase : {"Generates prime table (512 bits)\n", "Finds prime P (256 bits)\n", "Finds prime Q"})
        EXPECT_TRUE(contains(made.err, phase)) << made.err;
    EXPECT_EQ(scratch.list(), (Arguments{"pair.key", "pair.pub"}));
    const std::string secret = scratch.read("pair.key");
    EXPECT_TRUE(secret.starts_with("-----BEGIN RSA PRIVATE KEY-----"));
    EXPECT_TRUE(scratch.read("pair.pub").starts_with("-----BEGIN PUBLIC KEY-----"));

    const Outcome shown = run({"key", "show", name + ".key"}), all = run({"key", "show", "--private", name + ".key"});
    EXPECT_TRUE(contains(shown.out, "key: RSA private key") && contains(shown.out, "bits: 512"));
    EXPECT_FALSE(contains(shown.out, "\n  d: "));
    EXPECT_TRUE(contains(all.out, "\n  d: ") && contains(all.out, "\n  qinv: "));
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
        {{"key", "generate", "rsa", "--bits", "511", "--out", "x"}, 2, ""},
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
        {{"verify", "--key", rsa + ".pub", "-a", "sha1", "--signature", file, file}, 1, ""},
        {{"key", "ssh", dsa + ".pub"}, 3, "(status 30)"},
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
    const std::map<std::string, Arguments> formats = {
        {"rsa", {"raw", "der", "prefixed"}}, {"dsa", {"der", "prefixed"}}, {"elgamal", {"prefixed"}}};
    for (const auto& [kind, names] : formats) {
        const std::string name = scratch.path(kind), signature = scratch.path(kind + ".sig");
        ASSERT_EQ(run({"key", "generate", kind, "--bits", "512", "--out", name}).exitCode, 0);
        for (const std::string& format : names)
            for (const char* bare : {"", "--bare"}) {
                if (*bare && kind != "rsa") continue;
                SCOPED_TRACE(kind + " " + format + " " + bare);
                Arguments sign = {"sign", "--key", name + ".key", "-a", "sha256", "--format", format, "-o", signature};
                if (*bare) sign.push_back(bare);
                sign.push_back(file);
                const Outcome signing = run(sign);
                ASSERT_EQ(signing.exitCode, 0) << signing.err;
                for (const char* half : {".key", ".pub"}) {
                    const Outcome good = run({"verify", "--key", name + half, "-a", "sha256", "--format", format,
                                              "--signature", signature, file});
                    EXPECT_EQ(good.out, "ok\n") << good.err;
                    EXPECT_EQ(good.exitCode, 0);
                }
                const Outcome bad = run({"verify", "--key", name + ".pub", "-a", "sha256", "--format", format,
                                         "--signature", signature, other});
                EXPECT_EQ(bad.out, "bad signature\n");
                EXPECT_EQ(bad.exitCode, 1);
            }
    }
}

// The rights as the system tells them: an entry for everybody is there by default, and not in a private file.
TEST(Keys, PrivateFilesAreTheOwnersAlone)
{
    const Scratch scratch;
    ASSERT_EQ(run({"key", "generate", "rsa", "--bits", "512", "--out", scratch.path("k")}).exitCode, 0);
    const auto everybody = [&](const std::string& name) {
        PACL list = nullptr;
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        std::wstring path = scratch.widePath(name);
        EXPECT_EQ(GetNamedSecurityInfoW(path.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &list,
                                        nullptr, &descriptor),
                  DWORD(ERROR_SUCCESS));
        SID world = {SID_REVISION, 1, {SECURITY_WORLD_SID_AUTHORITY}, {SECURITY_WORLD_RID}};
        int entries = 0;
        for (DWORD i = 0; list && i < list->AceCount; ++i) {
            void* entry = nullptr;
            if (GetAce(list, i, &entry))
                entries += EqualSid(&world, &static_cast<ACCESS_ALLOWED_ACE*>(entry)->SidStart);
        }
        LocalFree(descriptor);
        return entries;
    };
    EXPECT_EQ(everybody("k.key"), 0);
    EXPECT_GT(everybody("k.pub"), 0) << "nothing to tell the two apart by";
}

} // namespace
} // namespace toolbelt::test
