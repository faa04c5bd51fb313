/*
 * Reads the manifest's JSON into optional strings, judging neither versions nor addresses; the
 * version alone is required.
 */
#include "core/update/update_manifest.h"

#include <nlohmann/json.hpp>

namespace veyra {

namespace {
// The first of the keys whose value is a string.
std::optional<std::string> firstString(const nlohmann::json& object, std::initializer_list<const char*> keys)
{
    // The order of the keys is their preference, and a value of another type is passed over: a
    // numeric "version" beside "tag_name": "v1.2" gives "v1.2".
    for (const char* key : keys) {
        const auto it = object.find(key);
        if (it != object.end() && it->is_string())
            return it->get<std::string>();
    }
    return std::nullopt;
}
} // namespace

std::optional<UpdateManifest> UpdateManifest::parse(std::string_view body)
{
    // The last argument turns exceptions off; malformed text comes back as a discarded value
    // instead.
    const auto json = nlohmann::json::parse(body.begin(), body.end(), nullptr, false);
    if (json.is_discarded() || !json.is_object())
        return std::nullopt;
    auto version = firstString(json, { "version", "tag_name" });
    if (!version)
        return std::nullopt;
    UpdateManifest manifest;
    manifest.version = std::move(*version);
    manifest.notes = firstString(json, { "notes", "body" });
    manifest.url = firstString(json, { "url", "downloadUrl" });
    manifest.page = firstString(json, { "page" });
    manifest.releaseSignature = firstString(json, { "releaseSignature" });
    manifest.signature = firstString(json, { "signature" });
    return manifest;
}

} // namespace veyra
