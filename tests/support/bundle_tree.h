/*
 * Each object owns one root folder, emptied by the constructor and deleted by the destructor, and
 * the methods join their relative paths to it. bundle() serializes a property list with libplist
 * and hands the bytes to file(), which also writes the optional strings file. Parent folders are
 * created on demand.
 */
#pragma once
// Builds application folders in a temporary directory: bundles with XML or binary Info.plist files,
// localized names, links and other odd entries. Removed again when the tree goes away.

#include <plist/plist.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>

namespace veyra::test {

class BundleTree {
public:
    enum class Format { xml, binary };

    explicit BundleTree(const std::string& tag)
    {
        const auto base = std::filesystem::temp_directory_path();
        // The process id keeps parallel programs apart; two live trees in one process need
        // different tags, or the second constructor empties the first's folder.
        root = base / ("veyra-" + tag + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
    }
    ~BundleTree()
    {
        // With an error_code a failed removal cannot throw out of the destructor, which would
        // terminate the program.
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    BundleTree(const BundleTree&) = delete;
    BundleTree& operator=(const BundleTree&) = delete;

    std::string path(const std::string& relative) const { return (root / relative).string(); }

    // A bundle folder with Contents/Info.plist declaring `identifier` (none when absent) and, when
    // given, a localized name in Contents/Resources/<language>.lproj/InfoPlist.strings.
    std::string bundle(const std::string& relative, const std::optional<std::string>& identifier,
        Format format = Format::xml, const std::optional<std::string>& localizedName = std::nullopt,
        const std::string& language = "zh_CN") const
    {
        // `relative` must be non-empty and not absolute: joining an absolute path discards root,
        // and an empty one becomes "/Contents/Info.plist" below.
        const auto dir = root / relative;
        std::filesystem::create_directories(dir / "Contents");
        // The dictionary owns the nodes set into it, so plist_free(dict) releases them too.
        plist_t dict = plist_new_dict();
        if (identifier)
            plist_dict_set_item(dict, "CFBundleIdentifier", plist_new_string(identifier->c_str()));
        plist_dict_set_item(dict, "CFBundleExecutable", plist_new_string("run"));
        plist_dict_set_item(dict, "CFBundlePackageType", plist_new_string("APPL"));
        char* bytes = nullptr;
        uint32_t length = 0;
        if (format == Format::xml)
            plist_to_xml(dict, &bytes, &length);
        else
            plist_to_bin(dict, &bytes, &length);
        // The explicit length keeps the zero bytes of a binary plist, where a C string would end
        // early.
        file(relative + "/Contents/Info.plist", std::string(bytes, length));
        std::free(bytes);
        plist_free(dict);
        if (localizedName)
            file(relative + "/Contents/Resources/" + language + ".lproj/InfoPlist.strings",
                "CFBundleDisplayName = \"" + *localizedName + "\";\n");
        return dir.string();
    }

    void file(const std::string& relative, const std::string& bytes) const
    {
        const auto target = root / relative;
        std::filesystem::create_directories(target.parent_path());
        std::ofstream(target, std::ios::binary | std::ios::trunc) << bytes;
    }

    void folder(const std::string& relative) const { std::filesystem::create_directories(root / relative); }

    void link(const std::string& relative, const std::string& target) const
    {
        std::filesystem::create_directories((root / relative).parent_path());
        // The target is stored as given and may be missing; a relative one resolves from the
        // link's folder, not root.
        std::filesystem::create_directory_symlink(target, root / relative);
    }

    std::filesystem::path root;
};

} // namespace veyra::test
