#include "platform/update/update_signature.h"

#include <sodium.h>

#include <fstream>

namespace veyra::UpdateSignature {

namespace {
constexpr const char* unsignedReason = "更新包没有签名";
constexpr const char* badSignatureReason = "更新包的签名无效";
constexpr const char* unreadableReason = "无法读取更新包";
constexpr const char* noKeysReason = "这个版本没有可信的更新密钥";

std::optional<std::string> readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return std::nullopt;
    const auto size = static_cast<long long>(in.tellg());
    if (size < 0 || size > maxArchiveBytes)
        return std::nullopt;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    in.seekg(0);
    if (!in.read(bytes.data(), size))
        return std::nullopt;
    return bytes;
}
} // namespace

std::optional<std::string> decode(const std::string& base64, std::size_t size)
{
    if (sodium_init() < 0)
        return std::nullopt;
    std::string out(size, '\0');
    std::size_t length = 0;
    const char* end = nullptr;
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

std::optional<std::string> check(const std::string& archivePath,
    const std::optional<std::string>& signatureBase64, const std::vector<std::string>& publicKeysBase64)
{
    if (sodium_init() < 0)
        return badSignatureReason;
    if (publicKeysBase64.empty())
        return noKeysReason;
    if (!signatureBase64 || signatureBase64->empty())
        return unsignedReason;
    const auto signature = decode(*signatureBase64, crypto_sign_BYTES);
    if (!signature)
        return badSignatureReason;
    const auto bytes = readAll(archivePath);
    if (!bytes)
        return unreadableReason;
    for (const auto& keyText : publicKeysBase64) {
        const auto key = decode(keyText, crypto_sign_PUBLICKEYBYTES);
        if (!key)
            continue;
        if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature->data()),
                reinterpret_cast<const unsigned char*>(bytes->data()), bytes->size(),
                reinterpret_cast<const unsigned char*>(key->data()))
            == 0)
            return std::nullopt;
    }
    return badSignatureReason;
}

} // namespace veyra::UpdateSignature
