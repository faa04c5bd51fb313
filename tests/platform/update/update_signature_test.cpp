/*
 * Checks UpdateSignature with archives and key pairs made afresh for the test. One table varies
 * the archive, the announced version, the signature or the key list, and check() must answer each
 * case with no value for a good archive or a non-empty reason for a refused one. The other tests
 * pin down the parts by themselves: the digest, the release message text, and the Base64 coding
 * with its size check.
 */
#include "platform/update/update_signature.h"

#include "support/temp_dir.h"
#include "update_fixtures.h"

#include <gtest/gtest.h>

namespace veyra {
namespace {

using namespace veyra::testing;

TEST(UpdateSignatureTest, OnlyAnUntouchedArchiveSignedByATrustedKeyAsThisVersionVerifies)
{
    TempDir dir;
    const auto archive = dir / "update.zip";
    writeArchive(archive, bundleEntries("2.0"));
    const KeyPair current = makeKeys(), previous = makeKeys(), stranger = makeKeys();
    const std::string good = signRelease(archive, "2.0", current);
    // The previous key stands first, so the cases signed with the current key pass only if the
    // check goes on after a key that does not match.
    const std::vector<std::string> trusted { previous.publicKey, current.publicKey };

    // A tampered copy: one byte flipped in the middle.
    const auto tampered = dir / "tampered.zip";
    std::string bytes = fileBytes(archive);
    // The XOR changes the byte whatever its value and leaves the length alone, so only the content
    // differs. It works on int, hence the cast back to char.
    bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x01);
    writeText(tampered, bytes);

    const struct {
        const char* what;
        std::filesystem::path file;
        std::string version;
        std::optional<std::string> signature;
        std::vector<std::string> keys;
        bool verifies;
    } cases[] = {
        { "signed by the current key", archive, "2.0", good, trusted, true },
        { "announced with a leading v", archive, "v2.0", good, trusted, true },
        { "signed by a rotated-out key still listed", archive, "2.0", signRelease(archive, "2.0", previous),
            trusted, true },
        // A replay: the genuine signature of 2.0, with the manifest claiming a newer version.
        { "announced as another version", archive, "2.0.1", good, trusted, false },
        { "the older form, over the bytes alone", archive, "2.0", signFile(archive, current), trusted,
            false },
        { "signed by a key not listed", archive, "2.0", signRelease(archive, "2.0", stranger), trusted,
            false },
        { "unsigned", archive, "2.0", std::nullopt, trusted, false },
        { "empty signature", archive, "2.0", std::string(), trusted, false },
        { "signature not base64", archive, "2.0", std::string("not base64!"), trusted, false },
        { "signature too short", archive, "2.0", UpdateSignature::encode("short"), trusted, false },
        { "a flipped byte", tampered, "2.0", good, trusted, false },
        { "no trusted keys", archive, "2.0", good, {}, false },
        { "a broken key beside a good one", archive, "2.0", good, { "???", current.publicKey }, true },
        { "no archive", dir / "missing.zip", "2.0", good, trusted, false },
    };
    for (const auto& c : cases) {
        const auto reason = UpdateSignature::check(c.file.string(), c.version, c.signature, c.keys);
        EXPECT_EQ(!reason.has_value(), c.verifies) << c.what;
        // A refusal has to say something: an empty reason string would count as a refusal above
        // and still tell the user nothing.
        EXPECT_FALSE(reason && reason->empty()) << c.what;
    }
}

TEST(UpdateSignatureTest, TheReleaseMessageNamesVersionAndDigest)
{
    TempDir dir;
    writeText(dir / "abc", "abc");
    const auto digest = UpdateSignature::sha256Hex((dir / "abc").string());
    // The well-known SHA-256 test value for the three bytes "abc", in lower-case hex.
    EXPECT_EQ(digest, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // The space, the "v" and the newline around the version are dropped, so " v2.0\n" and "2.0"
    // give the same message.
    EXPECT_EQ(UpdateSignature::releaseMessage(" v2.0\n", *digest), "veyra-update\n2.0\n" + *digest + "\n");
    EXPECT_EQ(UpdateSignature::sha256Hex((dir / "missing").string()), std::nullopt);
}

TEST(UpdateSignatureTest, Base64RoundTripAndSizes)
{
    // The explicit length keeps the leading zero byte, where the one-argument constructor would
    // stop.
    const std::string bytes("\x00\xff\x10 binary", 9);
    EXPECT_EQ(UpdateSignature::decode(UpdateSignature::encode(bytes), bytes.size()), bytes);
    // The second argument is the exact size wanted: one byte off gives no value instead of short
    // data.
    EXPECT_EQ(UpdateSignature::decode(UpdateSignature::encode(bytes), bytes.size() + 1), std::nullopt);
    EXPECT_EQ(UpdateSignature::decode(UpdateSignature::encode(bytes) + "@", bytes.size()), std::nullopt);
}

} // namespace
} // namespace veyra
