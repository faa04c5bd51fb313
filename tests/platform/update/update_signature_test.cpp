#include "platform/update/update_signature.h"

#include "support/temp_dir.h"
#include "update_fixtures.h"

#include <gtest/gtest.h>

namespace veyra {
namespace {

using namespace veyra::testing;

TEST(UpdateSignatureTest, OnlyAnUntouchedArchiveSignedByATrustedKeyVerifies)
{
    TempDir dir;
    const auto archive = dir / "update.zip";
    writeArchive(archive, bundleEntries("2.0"));
    const KeyPair current = makeKeys(), previous = makeKeys(), stranger = makeKeys();
    const std::string good = signFile(archive, current);
    const std::vector<std::string> trusted { previous.publicKey, current.publicKey };

    // A tampered copy: one byte flipped in the middle.
    const auto tampered = dir / "tampered.zip";
    std::string bytes = fileBytes(archive);
    bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x01);
    writeText(tampered, bytes);

    const struct {
        const char* what;
        std::filesystem::path file;
        std::optional<std::string> signature;
        std::vector<std::string> keys;
        bool verifies;
    } cases[] = {
        { "signed by the current key", archive, good, trusted, true },
        { "signed by a rotated-out key still listed", archive, signFile(archive, previous), trusted, true },
        { "signed by a key not listed", archive, signFile(archive, stranger), trusted, false },
        { "unsigned", archive, std::nullopt, trusted, false },
        { "empty signature", archive, std::string(), trusted, false },
        { "signature not base64", archive, std::string("not base64!"), trusted, false },
        { "signature too short", archive, UpdateSignature::encode("short"), trusted, false },
        { "a flipped byte", tampered, good, trusted, false },
        { "no trusted keys", archive, good, {}, false },
        { "a broken key beside a good one", archive, good, { "???", current.publicKey }, true },
        { "no archive", dir / "missing.zip", good, trusted, false },
    };
    for (const auto& c : cases) {
        const auto reason = UpdateSignature::check(c.file.string(), c.signature, c.keys);
        EXPECT_EQ(!reason.has_value(), c.verifies) << c.what;
        EXPECT_FALSE(reason && reason->empty()) << c.what;
    }
}

TEST(UpdateSignatureTest, Base64RoundTripAndSizes)
{
    const std::string bytes("\x00\xff\x10 binary", 9);
    EXPECT_EQ(UpdateSignature::decode(UpdateSignature::encode(bytes), bytes.size()), bytes);
    EXPECT_EQ(UpdateSignature::decode(UpdateSignature::encode(bytes), bytes.size() + 1), std::nullopt);
    EXPECT_EQ(UpdateSignature::decode(UpdateSignature::encode(bytes) + "@", bytes.size()), std::nullopt);
}

} // namespace
} // namespace veyra
