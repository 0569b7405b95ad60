// The flat surface: RSA signatures over a digest.
#include <cstring>

#include "crypto/pka/digest_info.h"
#include "crypto/pka/rsa.h"
#include "dll/c_support.h"

using namespace toolbelt;
using namespace toolbelt::flat;

namespace {

// A digest and, for signing, its DigestInfo.
class SignedDigest
{
public:
    tb_status make(std::int32_t id, const void* data, std::uint32_t size)
    {
        if (!isReadable(data, size)) return TB_E_ARGUMENT;
        const DigestIdentifier* identifier = findDigestIdentifier(id);
        if (identifier == nullptr) return TB_E_ALGORITHM;
        if (const tb_status status = digestOf(digest_, digestLength_, id, data, size)) return status;
        infoLength_ = writeDigestInfo(info_, *identifier, digest_, digestLength_);
        return TB_OK;
    }
    const std::uint8_t* info() const { return info_; }
    std::uint32_t infoLength() const { return infoLength_; }
    const std::uint8_t* digest() const { return digest_; }
    std::uint32_t digestLength() const { return digestLength_; }

private:
    std::uint8_t digest_[MAX_DIGEST] = {};
    std::uint32_t digestLength_ = 0;
    std::uint8_t info_[MAX_DIGEST + DIGEST_INFO_OVERHEAD] = {};
    std::uint32_t infoLength_ = 0;
};

tb_status readPrivateKey(KeyOwner& key, const void* bytes, std::uint32_t size)
{
    DerBytes der;
    if (const tb_status status =
            der.read(bytes, size, "-----BEGIN RSA PRIVATE KEY-----", "-----END RSA PRIVATE KEY-----", TB_E_KEY))
        return status;
    DerElement element;
    std::uint32_t left = 0;
    if (parseElement(element, der.data(), der.size(), nullptr, &left, DER_CONSTRUCTED_SEQUENCE) != STATUS_OK || left)
        return TB_E_KEY;
    cPKA* made = nullptr;
    const Status status = newPrivateRsaFromDer(&made, element);
    key.reset(made);
    return readerStatus(status, TB_E_KEY);
}

tb_status readPublicKey(KeyOwner& key, const void* bytes, std::uint32_t size)
{
    DerBytes der;
    if (const tb_status status = der.read(bytes, size, PEM_PUBLIC_KEY_BEGIN, PEM_PUBLIC_KEY_END, TB_E_KEY))
        return status;
    SubjectPublicKeyInfo info;
    std::uint32_t left = 0;
    const Status status = readSubjectPublicKeyInfo(info, der.data(), der.size(), nullptr, &left);
    if (status != STATUS_OK) return readerStatus(status, TB_E_KEY);
    if (left != 0) return TB_E_KEY;
    if (const tb_status made = publicKeyOf(key, info)) return made;
    return key->algorithm() == PKA_RSA ? TB_OK : TB_E_ALGORITHM;
}

} // namespace

tb_status tb_rsa_sign(const void* private_key, uint32_t key_length, int32_t digest_id, const void* data,
                      uint32_t length, uint8_t* signature, uint32_t* size) noexcept
{
    KeyOwner key;
    if (const tb_status status = readPrivateKey(key, private_key, key_length)) return status;
    const auto k = static_cast<std::uint32_t>(key->keyLength());
    if (const tb_status status = claim(signature, size, k)) return status;
    SignedDigest digest;
    if (const tb_status status = digest.make(digest_id, data, length)) return status;

    // The key writes an OCTET STRING, whose content is the signature.
    std::uint32_t elementLength = headerLength(k, DER_OCTET_STRING) + k;
    SecretBytes element(elementLength);
    if (!element) return TB_E_MEMORY;
    const Status status = key->signDer(element.data(), &elementLength, digest.info(), digest.infoLength());
    if (status == PKA_E_DATA_TOO_LONG || status == PKA_E_LENGTH) return TB_E_KEY;
    if (status != STATUS_OK) return readerStatus(status, TB_E_FAILED);
    std::memcpy(signature, element.data() + elementLength - k, k);
    return TB_OK;
}

tb_status tb_rsa_verify(const void* public_key, uint32_t key_length, int32_t digest_id, const void* data,
                        uint32_t length, const uint8_t* signature, uint32_t signature_length) noexcept
{
    KeyOwner key;
    if (const tb_status status = readPublicKey(key, public_key, key_length)) return status;
    SignedDigest digest;
    if (const tb_status status = digest.make(digest_id, data, length)) return status;
    if (signature == nullptr) return TB_E_ARGUMENT;
    if (signature_length != static_cast<std::uint32_t>(key->keyLength())) return TB_E_SIGNATURE;

    const std::uint32_t header = headerLength(signature_length, DER_OCTET_STRING);
    SecretBytes element(header + signature_length);
    if (!element) return TB_E_MEMORY;
    headerLength(signature_length, DER_OCTET_STRING, element.data());
    std::memcpy(element.data() + header, signature, signature_length);
    const Status status =
        key->verifyDer(element.data(), header + signature_length, digest.digest(), digest.digestLength());
    return readerStatus(status, TB_E_SIGNATURE);
}
