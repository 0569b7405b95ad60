// Makes an RSA key and tells its progress: generate_key BITS PRIVATE PUBLIC (PEM files). Ctrl+C stops the search.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>

#include <toolbelt/toolbelt.h>

using namespace toolbelt;

volatile std::sig_atomic_t stopped = 0;

// Hears of each phase by its text, and of each candidate by a null one. It may be called on another thread than main's.
class Progress : public ProgressSink
{
public:
    Status report(const char* message, std::uint32_t, std::int32_t value) override
    {
        if (message)
            std::printf("%d bits: %s", static_cast<int>(value), message);
        else
            ++candidates;
        return stopped ? STOPPED : STATUS_OK;
    }
    static constexpr Status STOPPED = 1000; // ours; it comes back from the generator
    unsigned candidates = 0;
};

// call(output, &size) is asked for its size first. PEM needs line breaks and no checksum.
template <typename Call>
bool writePem(const char* path, const char* begin, const char* end, Call call)
{
    std::uint32_t size = 0;
    if (call(nullptr, &size) != STATUS_BUFFER_TOO_SMALL) return false;
    SecretBytes der(size);
    cByteBuffer text;
    if (!der || call(der.data(), &size) != STATUS_OK ||
        !encodeToBuffer(text, der.data(), size, begin, end, nullptr, nullptr, BASE64_NO_CHECKSUM))
        return false;
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(text.data()), static_cast<std::streamsize>(text.length()));
    return static_cast<bool>(file.flush());
}

int main(int argc, char** argv)
{
    const int bits = argc == 4 ? std::atoi(argv[1]) : 0;
    if (bits < 512 || bits > 16384 || bits % 16 != 0)
        return std::puts("usage: generate_key BITS PRIVATE PUBLIC, with 512 to 16384 bits, a multiple of 16"), 2;
    std::signal(SIGINT, [](int) { stopped = 1; });

    SecretBytes seed(static_cast<std::size_t>(bits) / 8); // the starts of both primes: wiped when it goes
    if (!seed) return 4;
    std::random_device random; // the system's generator
    for (std::size_t i = 0; i < seed.size(); ++i) seed[i] = static_cast<std::uint8_t>(random());
    for (const std::size_t start : {std::size_t{0}, seed.size() / 2}) {
        seed[start] |= 0xC0;     // so that the modulus has all its bits
        seed[start + 1] &= 0x7F; // and the search, upwards, has room
    }

    Progress progress;
    RsaPrivateKey* record = nullptr;
    const auto length = static_cast<std::uint32_t>(seed.size());
    const Status status = generateRsa(&record, seed.data(), length, 0, &progress, false); // e: 0 stands for 65537
    if (status == Progress::STOPPED) return std::puts("stopped"), 1;
    if (status != STATUS_OK) return std::printf("failed with status %d\n", static_cast<int>(status)), 4;
    std::printf("found after %u candidates\n", progress.candidates);

    const std::unique_ptr<cPKA> key(newPrivateRsa(RsaPrivateOwner(record)));
    cPKA* half = nullptr;
    if (!key || key->makePublic(&half) != STATUS_OK) return 4;
    const std::unique_ptr<cPKA> publicKey(half);
    const auto writePrivate = [&](auto out, auto size) { return key->exportDer(out, size); };
    const auto writePublic = [&](auto out, auto size) { return exportSubjectPublicKeyInfo(*publicKey, out, size); };
    if (!writePem(argv[2], "-----BEGIN RSA PRIVATE KEY-----", "-----END RSA PRIVATE KEY-----", writePrivate)) return 4;
    return writePem(argv[3], PEM_PUBLIC_KEY_BEGIN, "-----END PUBLIC KEY-----", writePublic) ? 0 : 4;
}
