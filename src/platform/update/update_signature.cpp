/*
 * Signs release archives and verifies them before an update is installed. Both directions hash the
 * archive with sha256Hex, build the signed text with releaseMessage and pass it to libsodium, so a
 * signature holds only while both sides build that text identically. In check an absent result
 * means success and a string says why it failed; in the other functions that return an optional,
 * absence is the failure.
 */
#include "platform/update/update_signature.h"

#include "core/update/update_version.h"

#include <sodium.h>

#include <fstream>

namespace veyra::UpdateSignature {

namespace {
constexpr const char* unsignedReason = "更新包没有签名";
constexpr const char* badSignatureReason = "更新包的签名无效";
constexpr const char* unreadableReason = "无法读取更新包";
constexpr const char* noKeysReason = "这个版本没有可信的更新密钥";
constexpr const char* messageTag = "veyra-update";
} // namespace

std::string releaseMessage(const std::string& version, const std::string& sha256)
{
    // Changing a single byte here, even the last newline, makes signatures already issued fail to
    // verify.
    return std::string(messageTag) + "\n" + UpdateVersion::normalized(version) + "\n" + sha256 + "\n";
}

std::optional<std::string> sha256Hex(const std::string& path)
{
    // sodium_init answers 1 when the library is already set up, so only a negative result is a
    // failure and repeated calls are fine.
    if (sodium_init() < 0)
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    crypto_hash_sha256_state state;
    crypto_hash_sha256_init(&state);
    // Read in pieces: the archive never has to fit in memory at once.
    std::string buffer(64 * 1024, '\0');
    long long total = 0;
    while (in) {
        in.read(buffer.data(), std::streamsize(buffer.size()));
        // The last read usually comes up short and ends the loop, yet its bytes still count: a 100
        // KiB file gives 65536, then 36864.
        const auto got = in.gcount();
        total += got;
        // Counts bytes really read, so the limit holds even if the file grows meanwhile; exactly
        // maxArchiveBytes still passes.
        if (total > maxArchiveBytes)
            return std::nullopt;
        crypto_hash_sha256_update(&state, reinterpret_cast<const unsigned char*>(buffer.data()),
            static_cast<unsigned long long>(got));
    }
    // End of file also stops the loop, but only a real read error sets bad(); without this, part
    // of an archive would get a digest.
    if (in.bad())
        return std::nullopt;
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256_final(&state, digest);
    std::string hex(sizeof digest * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), digest, sizeof digest);
    hex.pop_back(); // the terminating NUL
    return hex;
}

std::optional<std::string> signRelease(
    const std::string& archivePath, const std::string& version, const std::string& secretKey)
{
    // crypto_sign_detached takes the key as a bare pointer and reads its full length, so a shorter
    // string must be refused first.
    if (sodium_init() < 0 || secretKey.size() != crypto_sign_SECRETKEYBYTES)
        return std::nullopt;
    const auto digest = sha256Hex(archivePath);
    if (!digest)
        return std::nullopt;
    const std::string message = releaseMessage(version, *digest);
    unsigned char sig[crypto_sign_BYTES];
    crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(message.data()), message.size(),
        reinterpret_cast<const unsigned char*>(secretKey.data()));
    return encode(std::string(reinterpret_cast<char*>(sig), sizeof sig));
}

std::optional<std::string> decode(const std::string& base64, std::size_t size)
{
    if (sodium_init() < 0)
        return std::nullopt;
    std::string out(size, '\0');
    std::size_t length = 0;
    const char* end = nullptr;
    // Text that is too long does not fit `out` and too short leaves `length` below `size`. Since
    // `end` is passed, decoding may stop early at a foreign character, so it must have reached the
    // end of the text. Whitespace is skipped, so a trailing newline does no harm.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), base64.data(),
            base64.size(), " \n\r\t", &length, &end, sodium_base64_VARIANT_ORIGINAL)
            != 0
        || length != size || end != base64.data() + base64.size())
        return std::nullopt;
    return out;
}

std::string encode(const std::string& bytes)
{
    std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
        bytes.size(), sodium_base64_VARIANT_ORIGINAL);
    out.resize(out.size() - 1); // the terminating NUL
    return out;
}

std::optional<std::string> check(const std::string& archivePath, const std::string& version,
    const std::optional<std::string>& signatureBase64, const std::vector<std::string>& publicKeysBase64)
{
    if (sodium_init() < 0)
        return badSignatureReason;
    if (publicKeysBase64.empty())
        return noKeysReason;
    if (!signatureBase64 || signatureBase64->empty())
        return unsignedReason;
    // Decoded before hashing, so a malformed signature is refused without reading the archive.
    const auto signature = decode(*signatureBase64, crypto_sign_BYTES);
    if (!signature)
        return badSignatureReason;
    const auto digest = sha256Hex(archivePath);
    if (!digest)
        return unreadableReason;
    const std::string message = releaseMessage(version, *digest);
    for (const auto& keyText : publicKeysBase64) {
        const auto key = decode(keyText, crypto_sign_PUBLICKEYBYTES);
        // A malformed key is skipped so that the remaining ones still get their turn; if none is
        // usable, the signature counts as invalid.
        if (!key)
            continue;
        if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature->data()),
                reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                reinterpret_cast<const unsigned char*>(key->data()))
            == 0)
            return std::nullopt;
    }
    return badSignatureReason;
}

} // namespace veyra::UpdateSignature
