// Signs a file: hash_and_sign KEY FILE SIGNATURE. KEY is an RSA private key in PEM, not encrypted
// ("-----BEGIN RSA PRIVATE KEY-----"). The signature is PKCS #1 v1.5 over SHA-256, as other programs read it:
//   openssl dgst -sha256 -verify PUBLIC -signature SIGNATURE FILE
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <toolbelt/toolbelt.h>

using namespace toolbelt;

constexpr std::int32_t SHA256 = 8;

// What a signature holds in front of a SHA-256 digest: a DigestInfo (RFC 8017, section 9.2, note 1).
constexpr std::uint8_t DIGEST_INFO[] = {0x30, 0x31, 0x30, 0x0d, 0x06, 0x09, 0x60, 0x86, 0x48, 0x01,
                                        0x65, 0x03, 0x04, 0x02, 0x01, 0x05, 0x00, 0x04, 0x20};

int fail(const char* text, Status status)
{
    std::fprintf(stderr, "%s (status %d)\n", text, static_cast<int>(status));
    return 1;
}

int main(int argc, char** argv)
{
    if (argc != 4) return std::puts("usage: hash_and_sign KEY FILE SIGNATURE"), 2;

    // The digest, piece by piece.
    cHashAlg* hash = nullptr;
    if (createHash(&hash, SHA256) != CRYPT_OK || !hash) return fail("no digest", CRYPT_E_UNKNOWN_ALGORITHM);
    std::ifstream file(argv[2], std::ios::binary);
    if (!file) return fail("the file cannot be read", 0);
    Status hashed = CRYPT_OK;
    for (char piece[65536]; hashed == CRYPT_OK && file.read(piece, sizeof piece).gcount() > 0;)
        hashed = hash->update(reinterpret_cast<const std::uint8_t*>(piece), static_cast<std::uint32_t>(file.gcount()));
    if (file.bad()) return fail("the file cannot be read to its end", 0);
    std::uint8_t info[sizeof DIGEST_INFO + 32];
    std::memcpy(info, DIGEST_INFO, sizeof DIGEST_INFO);
    if (hashed == CRYPT_OK) hashed = hash->final(info + sizeof DIGEST_INFO);
    destroyHash(hash);
    if (hashed != CRYPT_OK) return fail("no digest", hashed);
    for (std::size_t i = sizeof DIGEST_INFO; i < sizeof info; ++i) std::printf("%02x", info[i]);
    std::puts("");

    // The key: text to bytes to an element to an object. The buffer is wiped when it goes.
    std::ifstream keyFile(argv[1], std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(keyFile)), {});
    cByteBuffer der;
    const bool decoded = decodeArmoured(der, text.data(), static_cast<std::uint32_t>(text.size()),
                                        "-----BEGIN RSA PRIVATE KEY-----", "-----END RSA PRIVATE KEY-----");
    wipe(text.data(), text.size());
    if (!decoded) return fail("no private key in the file", TEXT_E_MALFORMED);
    DerElement element;
    cPKA* made = nullptr;
    Status status = parseElement(element, der.data(), der.length());
    if (status == STATUS_OK) status = newPrivateRsaFromDer(&made, element);
    if (status != STATUS_OK) return fail("the key cannot be read", status);
    const std::unique_ptr<cPKA> key(made);

    // Ask for the size, then sign. The result is an OCTET STRING; its content is the signature.
    std::uint32_t size = 0;
    status = key->signDer(nullptr, &size, info, sizeof info);
    std::vector<std::uint8_t> signature(size);
    if (status == STATUS_BUFFER_TOO_SMALL) status = key->signDer(signature.data(), &size, info, sizeof info);
    if (status != STATUS_OK) return fail("the key does not sign", status);
    const auto length = static_cast<std::size_t>(key->keyLength());
    std::ofstream out(argv[3], std::ios::binary);
    out.write(reinterpret_cast<const char*>(signature.data() + size - length), static_cast<std::streamsize>(length));
    return out.flush() ? 0 : fail("the signature cannot be written", 0);
}
