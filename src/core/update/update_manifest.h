#pragma once
// The update manifest, a JSON object on the product website. Every member is a string; other members
// and members of other types are ignored. Any thread.

#include <optional>
#include <string>
#include <string_view>

namespace veyra {

struct UpdateManifest {
    // "version", else "tag_name"; as written (not trimmed).
    std::string version;
    // "notes", else "body".
    std::optional<std::string> notes;
    // "url", else "downloadUrl": the zip archive.
    std::optional<std::string> url;
    // "page": the product page.
    std::optional<std::string> page;
    // "releaseSignature": the Ed25519 signature (64 bytes, standard base64) of the release message that
    // names this version and the archive's SHA-256 (platform/update/update_signature.h).
    std::optional<std::string> releaseSignature;
    // "signature": the older form, over the archive's bytes alone. Still read, so that such a manifest
    // is told apart from an unsigned one, but it does not bind the version and installs nothing.
    std::optional<std::string> signature;

    // Absent when the text is not JSON, its top level is not an object, or neither "version" nor
    // "tag_name" is a string.
    static std::optional<UpdateManifest> parse(std::string_view body);
};

} // namespace veyra
