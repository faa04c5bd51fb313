#pragma once
// The authenticity of a downloaded update: an Ed25519 signature (libsodium) over a short release
// message that names both the version announced and the SHA-256 digest of the archive,
//
//     "veyra-update\n<version>\n<sha256 of the archive, lower-case hex>\n"
//
// checked against the public keys this build trusts. Binding the version matters: a signature over the
// archive's bytes alone lets anyone who can change the manifest (a mirror, a plain-http hop) announce
// an old, genuinely signed archive as new, and so install an older Veyra. Any thread; no state.

#include <optional>
#include <string>
#include <vector>

namespace veyra::UpdateSignature {

// Archives larger than this are not read (and so never verify): no update comes near it.
inline constexpr long long maxArchiveBytes = 1LL << 30;

// The message a release signature signs; `version` is normalized first (trimmed, a leading "v" dropped),
// so "v2.0" and "2.0" sign alike.
std::string releaseMessage(const std::string& version, const std::string& sha256Hex);

// The archive's SHA-256 in lower-case hex; absent when it cannot be read or is over the size limit.
std::optional<std::string> sha256Hex(const std::string& path);

// The base64 release signature of `archivePath` announced as `version`, made with a 64-byte secret
// key; absent when the archive cannot be read.
std::optional<std::string> signRelease(
    const std::string& archivePath, const std::string& version, const std::string& secretKey);

// The reason a check failed, as shown after "安装更新失败："; absent when the archive verifies as
// `version`. `signatureBase64` is the manifest's release signature (absent: unsigned);
// `publicKeysBase64` are the trusted keys, 32 bytes each in standard base64; a release signed by any of
// them verifies.
std::optional<std::string> check(const std::string& archivePath, const std::string& version,
    const std::optional<std::string>& signatureBase64, const std::vector<std::string>& publicKeysBase64);

// Why an archive announced only with a signature of the older form (over the archive's bytes, without
// the version) is not installed.
inline constexpr const char* versionNotSignedReason = "更新包的签名没有包含版本号，不能安装";

// Decodes standard base64 of exactly `size` bytes; absent otherwise.
std::optional<std::string> decode(const std::string& base64, std::size_t size);
std::string encode(const std::string& bytes);

} // namespace veyra::UpdateSignature
