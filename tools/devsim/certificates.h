#pragma once
// RSA keys and X.509 certificates as the phone and the device library make them at pairing:
// RSA 2048 with e = 65537, version 3, serial 0, no names, ten years, SHA-1 signatures by the
// PC's root key.
#include <openssl/types.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace devsim {

struct KeyFree {
  void operator()(EVP_PKEY* key) const;
};
using Key = std::shared_ptr<EVP_PKEY>;

// A new RSA-2048 key. With a cache folder, the key of that name is taken from it when it is there
// and put there when it is not, so that many runs pay for the generation once.
Key rsa_key(const std::optional<std::filesystem::path>& cache, const std::string& name);

// The public half in PEM, "RSA PUBLIC KEY" (PKCS#1), as the phone answers DevicePublicKey.
std::string public_key_pem(EVP_PKEY* key);
std::string private_key_pem(EVP_PKEY* key);

// A certificate over `subject_key`, signed with `root_key`; `ca` marks the root's own.
std::string certificate_pem(EVP_PKEY* subject_key, EVP_PKEY* root_key, bool ca);

// The DER bytes of a PEM certificate; empty when it does not parse.
std::string certificate_der(const std::string& pem);
// Whether the PEM certificate parses and carries exactly this public key.
bool certificate_holds_key(const std::string& pem, EVP_PKEY* key);

}  // namespace devsim
