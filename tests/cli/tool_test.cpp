// The commands on files, numbers and keys: output, exit codes, streams and file names.
#include <gtest/gtest.h>

#include <map>

#include "tests/cli/process.h"
#include "tests/support/vectors.h"

namespace toolbelt::test {
namespace {

TEST(Tool, AnswersWrongUsageWithExitCode2AndTheUsage)
{
    EXPECT_EQ(run({"--version"}).out.find("toolbelt 1."), 0u);

    const std::vector<Arguments> wrong = {{},
                                          {"nonsense"},
                                          {"cert"},
                                          {"cert", "nonsense"},
                                          {"digest", "-a", "sha384", "x"},
                                          {"digest", "-a", "1", "--check", "x", "y"},
                                          {"bignum", "pow", "1", "2"},
                                          {"bignum", "add", "1"},
                                          {"bignum", "sqr", "1", "2"},
                                          {"bignum", "add", "1", "0xg"},
                                          {"armour", "--begin", "B", "x", "y"},
                                          {"key", "show", "a", "b"},
                                          {"cert", "verify", "--at", "2024-02-30", "x"},
                                          {"cert", "verify", "--at", "2024-1-001", "x"}};
    for (const Arguments& arguments : wrong) {
        const Outcome outcome = run(arguments);
        EXPECT_EQ(outcome.exitCode, 2) << testing::PrintToString(arguments);
        EXPECT_EQ(outcome.out, "") << testing::PrintToString(arguments);
        EXPECT_TRUE(outcome.err.starts_with("toolbelt: ") && contains(outcome.err, "\nusage: toolbelt "))
            << outcome.err;
    }
}

TEST(Digest, ListsAndHashesWhatTheVectorsSay)
{
    EXPECT_EQ(run({"digest", "--list"}).out,
              "1  MD5  16\n2  SHA-1  20\n3  RIPEMD-160  20\n0x80  SHA-256  32\n10  SHA-512  64\n"
              "0x81  Whirlpool  64\n0x82  Keccak-512  64\n0x83  Skein-512  64\n");
    // A million letters are more than one piece of reading; pieces must not show, in Keccak either.
    const std::map<std::string, const char*> names = {
        {"MD5", "1"},       {"SHA-1", "sha1"},     {"RIPEMD-160", "0x3"},       {"SHA-256", "sHa-256"},
        {"SHA-512", "0xA"}, {"Whirlpool", "0x81"}, {"Keccak-512", "keccak512"}, {"Skein-512-512", "131"}};
    const Scratch scratch;
    const std::string file = scratch.write("million \xC3\xA4\xE6\xBC\xA2.bin", std::string(1000000, 'a'));
    unsigned checked = 0;
    for (const Record& record : readVectors("digests.txt")) {
        if (record.get("input") != "repeat:61:1000000") continue;
        const Outcome outcome = run({"digest", "-a", names.at(record.get("digest")), file});
        EXPECT_EQ(outcome.out, record.get("value") + "  " + file + "\n") << record.get("digest");
        ++checked;
    }
    EXPECT_EQ(checked, 8u);
    // Exactly one piece, and the empty file: from tests/hash/keccak_per_update.py and from the Keccak submission.
    EXPECT_EQ(run({"digest", "-a", "keccak-512", "-"}, std::string(589824, 'a')).out,
              "03fa9ad483f4757eea6eee82ee96b542c95efd5f8239bb501797624a0c18b9f3"
              "e3a12aebf200e2b286bb02cfe6237814f9aaf411b8480259ed238699de0d37ed  -\n");
    EXPECT_EQ(run({"digest", "-a", "keccak-512", "-"}).out,
              "0eab42de4c3ceb9235fc91acffe746b29c29a8c366b7c60e4e67c466f36a4304"
              "c00fa9caf9d87976ba469bcbe06713b435f091ef2769fb160cdab33d3670680e  -\n");
}

TEST(Digest, ChecksLists)
{
    const Scratch scratch;
    const std::string a = scratch.write("[a,b]", "abc"), b = scratch.write("b", "abc");
    const std::string good = "900150983cd24fb0d6963f7d28e17f72"; // printf abc | openssl dgst -md5
    EXPECT_EQ(run({"digest", "-a", "md5", a, b}).out, good + "  " + a + "\n" + good + "  " + b + "\n");

    const Outcome ok = run({"digest", "-a", "md5", "--check", "-"},
                           "900150983CD24FB0D6963F7D28E17F72  " + a + "\r\n\r\n" + good + " *" + b);
    EXPECT_EQ(ok.exitCode, 0);
    EXPECT_EQ(ok.out, a + ": ok\n" + b + ": ok\n");
    const std::string missing = scratch.path("missing");
    const Outcome unread =
        run({"digest", "-a", "1", "--check", "-"}, good + "  " + missing + "\n" + good + "  " + a + "\n");
    EXPECT_EQ(unread.exitCode, 3);
    EXPECT_EQ(unread.out, a + ": ok\n");
    EXPECT_TRUE(unread.err.starts_with("toolbelt: " + missing + ": cannot be opened")) << unread.err;
    const Outcome bad = run({"digest", "-a", "1", "--check", "-"},
                            "0" + good.substr(1) + "  " + a + "\n" + good + "  " + missing + "\n");
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_EQ(bad.out, a + ": FAILED\n");
    for (const std::string list : {"\n", "900150983cd24fb0d6963f7d28e17f7  b", "900150983cd24fb0d6963f7d28e17f72 b"})
        EXPECT_EQ(run({"digest", "-a", "1", "--check", "-"}, list).exitCode, 3) << list;
}

TEST(Bignum, ComputesAndRefuses)
{
    // Values from Python's integers.
    const std::vector<std::pair<Arguments, std::string>> cases = {
        {{"add", "0xFFFFFFFFffffffff", "1"}, "10000000000000000\n"},
        {{"sub", "5", "0005"}, "0\n"},
        {{"mul", "b3c828c7", "F9119163"}, "aeea060e29b77bf5\n"},
        {{"sqr", "0XFFFFFFFFFFFFFFFF"}, "fffffffffffffffe0000000000000001\n"},
        {{"div", "123456789abcdef0123456789abcdef0", "fedcba987"}, "124924924998d0e9a1f8700\nb76fdadf0\n"},
        {{"mod", "123456789abcdef0123456789abcdef0", "fedcba987"}, "b76fdadf0\n"},
        {{"shl", "1", "40"}, "10000000000000000\n"},
        {{"shr", "ff", "123456789abcdef0"}, "0\n"},
        {{"gcd", "c", "12"}, "6\n"},
        {{"inverse", "3", "b"}, "4\n"},
        {{"modmul", "7", "8", "b"}, "1\n"},
        {{"modexp", "2", "10001", "ffffffffffffffc5"}, "3427c9aca4f7af13\n"},
        {{"prime", "ffffffffffffffc5"}, "prime\n"},
        {{"prime", "231"}, "composite\n"},
    };
    for (const auto& [arguments, expected] : cases) {
        const Outcome outcome = run(Arguments{"bignum"} + arguments);
        EXPECT_EQ(outcome.out, expected) << testing::PrintToString(arguments);
        EXPECT_EQ(outcome.exitCode, 0);
    }
    EXPECT_EQ(run({"bignum", "sub", "1", "2"}).err, "toolbelt: bignum sub: out of range (status 3)\n");
    EXPECT_EQ(run({"bignum", "shl", "1", "ffffffffffffffff"}).exitCode, 3);
}

TEST(Armour, RoundTripsAndWritesWholeOrNotAtAll)
{
    const Scratch scratch;
    std::string bytes;
    for (int i = 0; i < 1000; ++i) bytes += static_cast<char>(i * 7);
    // base64 and CRC-24 of "abc" (Python).
    EXPECT_EQ(run({"armour", "-", "-"}, "abc").out, "YWJj\r\n=uhx7\r\n");
    EXPECT_EQ(run({"armour", "--begin", "[B]", "--end", "[E]", "--version", "1 x", "-", "-"}, "abc").out,
              "[B]\r\nVersion: 1 x\r\n\r\nYWJj\r\n=uhx7\r\n[E]\r\n");
    EXPECT_EQ(run({"armour", "--no-checksum", "--no-breaks", "-", "-"}, bytes).out.size(), 1336u);
    const std::pair<std::string, Arguments> trips[] = {{bytes, {"--begin", "--B--", "--end", "--E--"}}, {"", {}}};
    for (const auto& [content, options] : trips) {
        const std::string in = scratch.write("in", content), text = scratch.path("text"), out = scratch.path("out");
        EXPECT_EQ(run(Arguments{"armour"} + options + Arguments{in, text}).exitCode, 0);
        EXPECT_EQ(run(Arguments{"dearmour"} + options + Arguments{text, out}).exitCode, 0);
        EXPECT_EQ(scratch.read("out"), content);
    }
    // A failure keeps the file that was there, and leaves nothing beside it.
    const std::string kept = scratch.write("out", "kept"), missing = scratch.path("missing");
    const std::vector<std::string> before = scratch.list();
    const Outcome bad = run({"dearmour", "-", kept}, "YWJj\r\n=uhx8\r\n");
    EXPECT_EQ(bad.err, "toolbelt: -: the checksum line is cut short or does not match (status 57)\n");
    EXPECT_EQ(bad.exitCode, 3);
    EXPECT_TRUE(contains(run({"dearmour", "--begin", "B", "--end", "E", "-", kept}, "B YWJj").err, "(status 41)\n"));
    EXPECT_EQ(run({"armour", missing, kept}).exitCode, 3);
    EXPECT_EQ(run({"armour", kept, scratch.path("no folder/out")}).exitCode, 4);
    EXPECT_EQ(scratch.read("out"), "kept");
    EXPECT_EQ(scratch.list(), before);
}

TEST(Der, DumpsTreesAndStopsAtWhatIsNone)
{
    // Offsets and lengths as in openssl asn1parse.
    const std::string dump = run({"der", "dump", "certificates/t-2051.pem"}).out;
    for (const std::string line :
         {"       0  4      606  SEQUENCE\n", "       8  2        3      [0]\n",
          "      10  2        1        INTEGER 2\n",
          "      18  2        9        OBJECT IDENTIFIER 1.2.840.113549.1.1.11 sha256WithRSAEncryption\n",
          "      42  2        2            PrintableString \"XX\"\n",
          "     116  2       15        GeneralizedTime 2051-01-01 00:00:00 UTC\n",
          "     406  2        1            BOOLEAN true\n", "     409  2        5            OCTET STRING holding\n",
          "     411  2        3              SEQUENCE\n", "     426  2        4            OCTET STRING holding\n",
          "     428  2        2              BIT STRING 1 unused bits, 06\n"})
        EXPECT_TRUE(contains(dump, line)) << line << dump;

    const auto hex = [](const std::string& text) {
        const Bytes bytes = fromHex(text);
        return std::string(bytes.begin(), bytes.end());
    };
    EXPECT_EQ(run({"der", "dump", "-"}, hex("0201ff0c051b5b324a5c3080020105"
                                            "0000"))
                  .out,
              "       0  2        1  INTEGER -1\n       3  2        5  UTF8String \"\\x1b[2J\\\\\"\n"
              "      10  2        5  SEQUENCE of indefinite length\n      12  2        1    INTEGER 5\n      15  2     "
              "   0    END-OF-CONTENTS\n");
    const Outcome cut = run({"der", "dump", "-"}, hex("3006020105020405"));
    EXPECT_EQ(cut.exitCode, 3);
    EXPECT_EQ(lines(cut.out).size(), 2u);
    EXPECT_EQ(cut.err, "toolbelt: -: at offset 5: cut short, or with bytes left over (status 10)\n");
    std::string deep, shallow; // sequences around sequences, of definite and of indefinite length
    for (int i = 0; i < 60000; ++i) deep += hex("3080");
    for (int i = 0; i < 100; ++i)
        shallow = hex("3082") + static_cast<char>(shallow.size() >> 8) + static_cast<char>(shallow.size()) + shallow;
    EXPECT_EQ(run({"der", "dump", "-"}, deep).exitCode, 3);
    const Outcome bounded = run({"der", "dump", "-"}, shallow);
    EXPECT_EQ(bounded.exitCode, 0);
    EXPECT_EQ(lines(bounded.out).size(), 65u);
    EXPECT_EQ(run({"der", "dump", "-"}).exitCode, 3);
}

TEST(Key, ShowsAndConvertsWhatTheVectorsSay)
{
    std::map<std::string, int> kinds; // two keys of each will do
    for (const Record& record : readVectors("keys/public-keys.txt")) {
        if (++kinds[record.get("key")] > 2) continue;
        const std::string file = "keys/" + record.get("file");
        const Outcome shown = run({"key", "show", file}), ssh = run({"key", "ssh", file});
        const auto plain = [](const std::string& hex) { return hex.substr(hex.find_first_not_of('0')); };
        if (record.has("y")) {
            const std::string kind = record.get("key") == "DSA" ? "DSA" : "ElGamal";
            EXPECT_TRUE(contains(shown.out, "key: " + kind + " public key\n  bits: " + record.get("key-bits"))) << file;
            EXPECT_TRUE(contains(shown.out, "\n  y: " + plain(record.get("y")) + "\n")) << file;
            EXPECT_TRUE(contains(ssh.err, "(status 30)\n")) << ssh.err;
            continue;
        }
        if (record.get("key") != "RSA") {
            EXPECT_EQ(shown.exitCode, 3) << file;
            const std::string status = record.get("key") == "Ed25519" ? "(status 15)\n" : "(status 33)\n";
            EXPECT_TRUE(contains(shown.err, status) && contains(ssh.err, status)) << shown.err;
            continue;
        }
        EXPECT_EQ(shown.out, "key: RSA public key\n  bits: " + record.get("key-bits") +
                                 "\n  n: " + plain(record.get("n")) + "\n  e: " + plain(record.get("e")) + "\n");
        EXPECT_EQ(ssh.out, "ssh-rsa " + record.get("ssh-rsa") + "\n") << file;
    }
    EXPECT_EQ(run({"key", "show", "keys/rsa1024.pkcs1.pem"}).out, run({"key", "show", "keys/rsa1024.pub.pem"}).out);
    EXPECT_EQ(kinds.size(), 4u);
}

TEST(Key, KeepsPrivateNumbersUnlessAsked)
{
    // openssl genrsa -traditional 512, and what openssl rsa -text says of it.
    const std::string pem = "-----BEGIN RSA PRIVATE KEY-----\n"
                            "MIIBOQIBAAJBAMRxuY4CHkcrkACGk/MCKVnerZtUqnHY47LmMRb4zG/aOSDbMoPk\n"
                            "u6KshWejDuNpALk5Skk0tU8nrGkVrSjfG68CAwEAAQJAW+0L89Qx7wQHovdXDISa\n"
                            "bR+zBdkc2aGxC+qEVkefA0e9R9y4kumdK5vxSZ1jxP2s5Dy+oEASrx4tqua3pZdy\n"
                            "wQIhAOJjLUszdlsXpH1wemGtwP1QwBg09cvfSCdJ7zYnTQEHAiEA3iPecuMHGgN1\n"
                            "k2N0BqQhmnsxBCjkO+IgQaG8GM+PbhkCIBR/gmRivn60/1HUU2BwyR6mpx4J/Y9+\n"
                            "Ihxcl2pB2LkVAiA/ePRI04Hl9vMTiClQ9Hj9kRGyZJTCX5xj5HjAhh4vkQIgcZyS\n"
                            "jTrqLXJ4Q5Nz6yZjinmD1Vxunle4/bAYYA5tDr4=\n"
                            "-----END RSA PRIVATE KEY-----\n";
    const std::string open = "key: RSA private key\n  bits: 512\n"
                             "  n: "
                             "c471b98e021e472b90008693f3022959dead9b54aa71d8e3b2e63116f8cc6fda3920db3283e4bba2ac8567a30"
                             "ee36900b9394a4934b54f27ac6915ad28df1baf\n"
                             "  e: 10001\n";
    const std::string secret = "  d: "
                               "5bed0bf3d431ef0407a2f7570c849a6d1fb305d91cd9a1b10bea8456479f0347bd47dcb892e99d2b9bf1499"
                               "d63c4fdace43cbea04012af1e2daae6b7a59772c1\n"
                               "  p: e2632d4b33765b17a47d707a61adc0fd50c01834f5cbdf482749ef36274d0107\n"
                               "  q: de23de72e3071a037593637406a4219a7b310428e43be22041a1bc18cf8f6e19\n"
                               "  dp: 147f826462be7eb4ff51d4536070c91ea6a71e09fd8f7e221c5c976a41d8b915\n"
                               "  dq: 3f78f448d381e5f6f313882950f478fd9111b26494c25f9c63e478c0861e2f91\n"
                               "  qinv: 719c928d3aea2d7278439373eb26638a7983d55c6e9e57b8fdb018600e6d0ebe\n";
    EXPECT_EQ(run({"key", "show", "-"}, pem).out, open);
    EXPECT_EQ(run({"key", "show", "--private", "-"}, pem).out, open + secret);
    EXPECT_EQ(run({"key", "ssh", "-"}, pem).out.find("ssh-rsa AAAAB3NzaC1yc2EAAAADAQABAAAAQQDEcbmO"), 0u);
    std::string encrypted = pem;
    encrypted.insert(encrypted.find('\n') + 1, "Proc-Type: 4,ENCRYPTED\n\n");
    EXPECT_EQ(run({"key", "show", "-"}, encrypted).err, "toolbelt: -: an encrypted key (status 33)\n");
    EXPECT_EQ(run({"key", "show", "-"}, pem.substr(0, 300)).exitCode, 3);
}

} // namespace
} // namespace toolbelt::test
