/* Toolbelt for every compiler and language: a small flat surface of plain functions over what most programs want.
 *
 * Calls are __cdecl and the names are exported as they stand here, so that toolbelt.def makes an import library for any
 * linker. Bytes are a pointer and a length; texts are UTF-8 and zero-terminated. Nothing is kept of what is passed in,
 * nothing is thrown, and what was secret is wiped before its memory goes back. An object is used by one thread at a
 * time; objects and plain functions on different threads do not meet.
 *
 * Functions return TB_OK or a status below. Outputs are written on success only, but for the sizes: where a function
 * takes (output, size), *size is the capacity on entry and the length on return; with TB_E_BUFFER it is the length
 * that is needed, so a caller may ask with a null output and a size of 0. A null pointer where something is needed
 * gives TB_E_ARGUMENT; data may be null when its length is 0.
 */
#ifndef TOOLBELT_TOOLBELT_C_H
#define TOOLBELT_TOOLBELT_C_H

#include <stdint.h>

#if !defined(_WIN32)
#define TB_C_API
#define TB_CALL
#elif defined(TOOLBELT_BUILDING)
#define TB_C_API __declspec(dllexport)
#define TB_CALL __cdecl
#else
#define TB_C_API __declspec(dllimport)
#define TB_CALL __cdecl
#endif

#ifdef __cplusplus
#define TB_NOEXCEPT noexcept
extern "C" {
#else
#define TB_NOEXCEPT
#endif

typedef int32_t tb_status;

enum
{
    TB_OK = 0,
    TB_E_BUFFER = 1,      /* the output is too small; the needed length has been stored */
    TB_E_MEMORY = 2,      /* memory ran out; a reader may tell it as its own code below; nothing bad passes */
    TB_E_ARGUMENT = 3,    /* a null pointer, an unknown mode, or a length that the operation cannot take */
    TB_E_ALGORITHM = 4,   /* an algorithm that is not offered: an id, or that of a certificate or key */
    TB_E_KEY = 5,         /* key bytes that cannot be read, or of the wrong length */
    TB_E_CERTIFICATE = 6, /* a certificate that cannot be read */
    TB_E_ISSUER = 7,      /* the issuer is another one, or may not issue certificates */
    TB_E_SIGNATURE = 8,   /* the signature is wrong */
    TB_E_NOT_YET_VALID = 9, /* the moment lies before the certificate's time */
    TB_E_EXPIRED = 10,      /* the moment lies behind it */
    TB_E_URL = 11,          /* not an http or https URL */
    TB_E_NOT_SENT = 12,     /* no connection, or nothing could be sent */
    TB_E_ANSWER = 13,       /* no answer with a length, or not the whole of it */
    TB_E_FAILED = 14        /* anything else */
};

/* The library's version, three numbers with dots between; and what a status means, in English: a text for any number.
 * Never null. */
TB_C_API const char* TB_CALL tb_version(void) TB_NOEXCEPT;
TB_C_API const char* TB_CALL tb_status_text(tb_status status) TB_NOEXCEPT;

/* ---- digests. Ids: 1 MD5, 2 SHA-1, 3 RIPEMD-160, 8 SHA-256, 10 SHA-512, 0x81 Whirlpool, 0x82 Keccak-512 (which pads
 * every update by itself), 0x83 Skein-512. Output: 16 to 64 bytes. */

TB_C_API tb_status TB_CALL tb_digest(int32_t id, const void* data, uint32_t length, uint8_t* output,
                                     uint32_t* size) TB_NOEXCEPT;

/* The same in pieces. Finishing starts a new message; close ends the object, null is ignored. */
typedef struct tb_hash tb_hash;
TB_C_API tb_status TB_CALL tb_hash_open(int32_t id, tb_hash** hash) TB_NOEXCEPT;
TB_C_API tb_status TB_CALL tb_hash_update(tb_hash* hash, const void* data, uint32_t length) TB_NOEXCEPT;
TB_C_API tb_status TB_CALL tb_hash_finish(tb_hash* hash, uint8_t* output, uint32_t* size) TB_NOEXCEPT;
TB_C_API void TB_CALL tb_hash_close(tb_hash* hash) TB_NOEXCEPT;

/* ---- ciphers. Ids are the numbers of OpenPGP (7, 8 and 9: AES with a key of 16, 24
 * or 32 bytes, whichever of them), others the library's own
 * (toolbelt cipher --list names all). */

enum
{
    TB_CBC = 0,
    TB_CBC_WORDSWAP = 1, /* CBC with the bytes of each 32-bit word reversed around the cipher */
    TB_CFB = 2           /* full-block feedback, for any length */
};

typedef struct tb_cipher tb_cipher;
/* TB_E_KEY when the cipher takes no key of that length, or memory ran out. Ids 2, 3, 4 and 10 take any length: a short
 * key is filled with zeros, what is beyond the longest is cut off. So check the length that you were given. */
TB_C_API tb_status TB_CALL tb_cipher_open(int32_t id, uint32_t mode, const uint8_t* key, uint32_t key_length,
                                          tb_cipher** cipher) TB_NOEXCEPT;
TB_C_API uint32_t TB_CALL tb_cipher_block_size(const tb_cipher* cipher) TB_NOEXCEPT;
/* Transforms length bytes from in to out, which are the same bytes or do not overlap. iv is one block, null stands for
 * zeros; no call remembers the one before. CBC wants whole blocks, and pads nothing: TB_E_ARGUMENT otherwise, and for
 * lengths of 2^31 and more. */
TB_C_API tb_status TB_CALL tb_cipher_encrypt(tb_cipher* cipher, const uint8_t* iv, const void* in, void* out,
                                             uint32_t length) TB_NOEXCEPT;
TB_C_API tb_status TB_CALL tb_cipher_decrypt(tb_cipher* cipher, const uint8_t* iv, const void* in, void* out,
                                             uint32_t length) TB_NOEXCEPT;
TB_C_API void TB_CALL tb_cipher_close(tb_cipher* cipher) TB_NOEXCEPT;

/* ---- certificates: X.509, as DER or as PEM text (the first block counts). */

/* Checks one step of a chain. TB_OK means: the certificate can be read; the issuer's subject is the name of its issuer,
 * and the issuer's basic constraints make it an authority; the issuer's key verifies its signature; and the moment when
 * (seconds since 1970, 0: now) lies within its validity. They are judged in this order. A null issuer stands for a
 * certificate that signed itself, of which no constraints are demanded. Not judged: the issuer's own validity and
 * signature (check it against its issuer in turn, up to one that you trust), path lengths, key usage, names of hosts,
 * revocation, and the exponent of an RSA key: below 65537 signatures can be forged. Bytes that begin with 0x30 are DER,
 * all others PEM. */
TB_C_API tb_status TB_CALL tb_certificate_check(const void* certificate, uint32_t length, const void* issuer,
                                                uint32_t issuer_length, int64_t when) TB_NOEXCEPT;

/* ---- RSA signatures, PKCS #1 v1.5 (RFC 8017, section 8.2) over a digest of the data, by ids 1, 2, 3, 8 and 10. */

/* private_key: RSAPrivateKey of RFC 8017, as DER or as PEM ("-----BEGIN RSA PRIVATE KEY-----", not encrypted). The
 * signature has the length of the modulus. Private operations are not protected against a watcher of their timing. */
TB_C_API tb_status TB_CALL tb_rsa_sign(const void* private_key, uint32_t key_length, int32_t digest_id,
                                       const void* data, uint32_t length, uint8_t* signature,
                                       uint32_t* size) TB_NOEXCEPT;
/* public_key: SubjectPublicKeyInfo, as DER or as PEM ("-----BEGIN PUBLIC KEY-----"). TB_E_SIGNATURE when it does not
 * verify. As everywhere in the library, the digest may stand in the signature bare, or under any identifier,
 * and padding is free: trust no signature of a key whose exponent is below 65537, since it can be forged. */
TB_C_API tb_status TB_CALL tb_rsa_verify(const void* public_key, uint32_t key_length, int32_t digest_id,
                                         const void* data, uint32_t length, const uint8_t* signature,
                                         uint32_t signature_length) TB_NOEXCEPT;

/* ---- the HTTP post of a JSON document */

typedef struct tb_answer tb_answer;
/* Posts body to the URL and waits for the whole answer, whatever its HTTP status is; close it when done. Secure
 * connections demand a known authority, but check neither name nor dates of the server's certificate. */
TB_C_API tb_status TB_CALL tb_json_post(const char* url, const char* body, tb_answer** answer) TB_NOEXCEPT;
/* The answer's bytes, not zero-terminated; length may be null. */
TB_C_API const uint8_t* TB_CALL tb_answer_bytes(const tb_answer* answer, uint32_t* length) TB_NOEXCEPT;
TB_C_API void TB_CALL tb_answer_close(tb_answer* answer) TB_NOEXCEPT;

#ifdef __cplusplus
}
#endif

#endif
