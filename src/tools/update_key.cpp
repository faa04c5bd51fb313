// veyra-update-key: the publisher's side of signed updates.
//
//   veyra-update-key generate SECRET_FILE   writes a new secret key (mode 0600, refusing to overwrite)
//                                           and prints its public key, for VEYRA_UPDATE_PUBLIC_KEYS
//   veyra-update-key public SECRET_FILE     prints the public key of a secret key file
//   veyra-update-key sign SECRET_FILE ZIP VERSION
//                                           prints the release signature of ZIP announced as VERSION,
//                                           for the manifest's "releaseSignature"
//   veyra-update-key verify PUBLIC ZIP VERSION SIG
//                                           exits 0 when SIG is PUBLIC's release signature of ZIP as
//                                           VERSION
//
// A release signature signs "veyra-update\n<version>\n<sha256 of ZIP in hex>\n", so the archive cannot
// be announced as another version than the one it was signed for. Keys and signatures are standard
// base64: 32 bytes for a public key, 64 for a secret key or a signature (Ed25519, libsodium).

#include "core/update/update_version.h"
#include "platform/update/update_signature.h"

#include <sodium.h>

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

using veyra::UpdateSignature::decode;
using veyra::UpdateSignature::encode;

int usage()
{
    std::cerr << "usage: veyra-update-key generate SECRET_FILE | public SECRET_FILE |"
                 " sign SECRET_FILE ZIP VERSION | verify PUBLIC_KEY ZIP VERSION SIGNATURE\n";
    return 2;
}

std::optional<std::string> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::optional<std::string> readSecret(const std::string& path)
{
    auto text = readFile(path);
    if (!text)
        return std::nullopt;
    while (!text->empty() && (text->back() == '\n' || text->back() == '\r' || text->back() == ' '))
        text->pop_back();
    return decode(*text, crypto_sign_SECRETKEYBYTES);
}

std::string publicOf(const std::string& secret)
{
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    crypto_sign_ed25519_sk_to_pk(pk, reinterpret_cast<const unsigned char*>(secret.data()));
    return encode(std::string(reinterpret_cast<char*>(pk), sizeof pk));
}

int generate(const std::string& path)
{
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    unsigned char sk[crypto_sign_SECRETKEYBYTES];
    crypto_sign_keypair(pk, sk);
    const std::string text = encode(std::string(reinterpret_cast<char*>(sk), sizeof sk)) + "\n";
    sodium_memzero(sk, sizeof sk);
    // Made private from the start, and never over an existing key.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) {
        std::cerr << "veyra-update-key: cannot create " << path << " (it must not exist yet)\n";
        return 1;
    }
    const bool written = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    if (::close(fd) != 0 || !written) {
        std::cerr << "veyra-update-key: cannot write " << path << "\n";
        return 1;
    }
    std::cout << encode(std::string(reinterpret_cast<char*>(pk), sizeof pk)) << "\n";
    return 0;
}

int sign(const std::string& keyPath, const std::string& filePath, const std::string& version)
{
    const auto secret = readSecret(keyPath);
    if (!secret) {
        std::cerr << "veyra-update-key: " << keyPath << " is not a secret key file\n";
        return 1;
    }
    if (veyra::UpdateVersion::normalized(version).empty()) {
        std::cerr << "veyra-update-key: the version must not be empty\n";
        return 1;
    }
    const auto signature = veyra::UpdateSignature::signRelease(filePath, version, *secret);
    if (!signature) {
        std::cerr << "veyra-update-key: cannot read " << filePath << "\n";
        return 1;
    }
    std::cout << *signature << "\n";
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (sodium_init() < 0)
        return 1;
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "generate" && argc == 3)
        return generate(argv[2]);
    if (command == "public" && argc == 3) {
        const auto secret = readSecret(argv[2]);
        if (!secret)
            return 1;
        std::cout << publicOf(*secret) << "\n";
        return 0;
    }
    if (command == "sign" && argc == 5)
        return sign(argv[2], argv[3], argv[4]);
    if (command == "verify" && argc == 6) {
        const auto reason
            = veyra::UpdateSignature::check(argv[3], argv[4], std::string(argv[5]), { argv[2] });
        if (reason)
            std::cerr << "veyra-update-key: " << *reason << "\n";
        return reason ? 1 : 0;
    }
    return usage();
}
