#pragma once
// Material for the updater's tests, made at run time: Ed25519 key pairs and signatures, archives with
// chosen entries (hostile ones too), and small stand-in bundles whose executable prints its version.

#include "platform/update/update_signature.h"

#include <archive.h>
#include <archive_entry.h>
#include <sodium.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace veyra::testing {

struct KeyPair {
    std::string publicKey; // base64
    std::string secretKey; // raw bytes
};

inline KeyPair makeKeys()
{
    EXPECT_GE(sodium_init(), 0);
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    unsigned char sk[crypto_sign_SECRETKEYBYTES];
    crypto_sign_keypair(pk, sk);
    return { UpdateSignature::encode(std::string(reinterpret_cast<char*>(pk), sizeof pk)),
        std::string(reinterpret_cast<char*>(sk), sizeof sk) };
}

inline std::string fileBytes(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The release signature of an archive announced as `version`, as the manifest's "releaseSignature".
inline std::string signRelease(
    const std::filesystem::path& file, const std::string& version, const KeyPair& keys)
{
    const auto signature = UpdateSignature::signRelease(file.string(), version, keys.secretKey);
    EXPECT_TRUE(signature) << file;
    return signature.value_or(std::string());
}

// The base64 signature of a file's bytes alone: the older form, which does not bind the version.
inline std::string signFile(const std::filesystem::path& file, const KeyPair& keys)
{
    const std::string bytes = fileBytes(file);
    unsigned char sig[crypto_sign_BYTES];
    crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
        reinterpret_cast<const unsigned char*>(keys.secretKey.data()));
    return UpdateSignature::encode(std::string(reinterpret_cast<char*>(sig), sizeof sig));
}

struct Entry {
    enum class Type { file, folder, symlink, hardlink, fifo, device };
    std::string name;
    Type type = Type::file;
    std::string content; // a file's bytes, or a link's target
    int mode = 0644;
};

inline Entry file(std::string name, std::string content, int mode = 0644)
{
    return { std::move(name), Entry::Type::file, std::move(content), mode };
}
inline Entry folder(std::string name)
{
    return { std::move(name), Entry::Type::folder, {}, 0755 };
}
inline Entry symlink(std::string name, std::string target)
{
    return { std::move(name), Entry::Type::symlink, std::move(target), 0777 };
}

enum class Format { zip, tar };

// Writes the entries, in order, into an archive at `path`.
inline void writeArchive(
    const std::filesystem::path& path, const std::vector<Entry>& entries, Format format = Format::zip)
{
    archive* a = archive_write_new();
    if (format == Format::zip)
        archive_write_set_format_zip(a);
    else
        archive_write_set_format_pax_restricted(a);
    ASSERT_EQ(archive_write_open_filename(a, path.c_str()), ARCHIVE_OK);
    for (const auto& e : entries) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, e.name.c_str());
        archive_entry_set_perm(entry, e.mode);
        switch (e.type) {
        case Entry::Type::file:
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_size(entry, la_int64_t(e.content.size()));
            break;
        case Entry::Type::folder:
            archive_entry_set_filetype(entry, AE_IFDIR);
            break;
        case Entry::Type::symlink:
            archive_entry_set_filetype(entry, AE_IFLNK);
            archive_entry_set_symlink(entry, e.content.c_str());
            break;
        case Entry::Type::hardlink:
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_hardlink(entry, e.content.c_str());
            break;
        case Entry::Type::fifo:
            archive_entry_set_filetype(entry, AE_IFIFO);
            break;
        case Entry::Type::device:
            archive_entry_set_filetype(entry, AE_IFCHR);
            archive_entry_set_rdevmajor(entry, 1);
            archive_entry_set_rdevminor(entry, 3);
            break;
        }
        ASSERT_EQ(archive_write_header(a, entry), ARCHIVE_OK) << e.name << ": " << archive_error_string(a);
        if (e.type == Entry::Type::file && !e.content.empty())
            archive_write_data(a, e.content.data(), e.content.size());
        archive_entry_free(entry);
    }
    archive_write_close(a);
    archive_write_free(a);
}

inline std::string infoPlist(const std::string& version)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<plist version=\"1.0\"><dict>"
           "<key>CFBundleIdentifier</key><string>local.qol.vorela</string>"
           "<key>CFBundleName</key><string>Veyra</string>"
           "<key>CFBundleExecutable</key><string>veyra</string>"
           "<key>CFBundleShortVersionString</key><string>"
        + version + "</string></dict></plist>\n";
}

// The program of a stand-in bundle: prints `version`, or "veyra <answer>" for "--version" as Veyra does.
inline std::string standInProgram(const std::string& version, const std::string& answer)
{
    return "#!/bin/sh\nif [ \"$1\" = --version ]; then echo 'veyra " + answer + "'; else echo " + version
        + "; fi\n";
}

// The entries of a stand-in bundle "<prefix>Veyra.app" whose executable prints `version`.
inline std::vector<Entry> bundleEntries(const std::string& version, const std::string& prefix = {})
{
    const std::string b = prefix + "Veyra.app/";
    return { folder(b), folder(b + "Contents/"), file(b + "Contents/Info.plist", infoPlist(version)),
        folder(b + "Contents/MacOS/"),
        file(b + "Contents/MacOS/veyra", standInProgram(version, version), 0755),
        folder(b + "Contents/Resources/"), symlink(b + "Contents/Resources/current", "../Info.plist") };
}

// The same entries with the program replaced (`program` empty: left out).
inline std::vector<Entry> withProgram(std::vector<Entry> entries, const std::string& program)
{
    std::vector<Entry> out;
    for (auto& e : entries) {
        if (e.name.size() >= 6 && e.name.compare(e.name.size() - 6, 6, "/veyra") == 0) {
            if (program.empty())
                continue;
            e.content = program;
        }
        out.push_back(std::move(e));
    }
    return out;
}

// A stand-in bundle on disk, made from the same entries.
inline void makeBundle(const std::filesystem::path& folderPath, const std::string& version)
{
    std::filesystem::create_directories(folderPath.parent_path());
    for (const auto& e : bundleEntries(version)) {
        const auto p = folderPath.parent_path() / e.name;
        if (e.type == Entry::Type::folder) {
            std::filesystem::create_directories(p);
        } else if (e.type == Entry::Type::symlink) {
            std::filesystem::create_symlink(e.content, p);
        } else {
            std::ofstream(p, std::ios::binary) << e.content;
            std::filesystem::permissions(p, std::filesystem::perms(e.mode));
        }
    }
}

// What the bundle's executable prints, trimmed; empty when it does not run.
inline std::string runBundle(const std::filesystem::path& bundle)
{
    const std::string command = "'" + (bundle / "Contents/MacOS/veyra").string() + "' 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return {};
    std::string out;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe))
        out += buffer;
    ::pclose(pipe);
    while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
        out.pop_back();
    return out;
}

} // namespace veyra::testing
