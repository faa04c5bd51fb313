#pragma once
// The authenticity of a downloaded update: an Ed25519 signature (libsodium) over the archive's bytes,
// checked against the public keys this build trusts. Any thread; no state.

#include <optional>
#include <string>
#include <vector>

namespace veyra::UpdateSignature {

// Archives larger than this are not read (and so never verify): no update comes near it.
inline constexpr long long maxArchiveBytes = 1LL << 30;

// The reason a check failed, as shown after "安装更新失败："; absent when the file verifies.
// `signatureBase64` is the manifest's "signature" (absent: unsigned); `publicKeysBase64` are the
// trusted keys, 32 bytes each in standard base64; a file signed by any of them verifies.
std::optional<std::string> check(const std::string& archivePath,
    const std::optional<std::string>& signatureBase64, const std::vector<std::string>& publicKeysBase64);

// Decodes standard base64 of exactly `size` bytes; absent otherwise.
std::optional<std::string> decode(const std::string& base64, std::size_t size);
std::string encode(const std::string& bytes);

} // namespace veyra::UpdateSignature
