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
    // "signature": the Ed25519 signature of the archive's bytes, 64 bytes in standard base64.
    std::optional<std::string> signature;

    // Absent when the text is not JSON, its top level is not an object, or neither "version" nor
    // "tag_name" is a string.
    static std::optional<UpdateManifest> parse(std::string_view body);
};

} // namespace veyra
