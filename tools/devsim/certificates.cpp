/*
 * Makes, caches and checks the RSA keys and X.509 certificates used in pairing, with PEM text
 * passed between the functions. rsa_key tries the cache folder first, generates a key on a miss
 * and hands its text to publish_once, so that runs sharing a folder settle on one key.
 * certificate_pem builds and signs a certificate; certificate_der and certificate_holds_key parse
 * one back and answer empty or false when the text does not parse.
 */
#include "tools/devsim/certificates.h"

#include <openssl/bio.h>
#include <openssl/encoder.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "tools/devsim/sim.h"

namespace devsim {
namespace fs = std::filesystem;

namespace {

// 60 * 60 * 24 * 365 * 10 is 315,360,000 seconds: leap days are not counted, and the value fits a
// 32-bit long.
constexpr long TEN_YEARS = 60L * 60 * 24 * 365 * 10;

struct BioFree {
  void operator()(BIO* b) const { BIO_free(b); }
};
using Bio = std::unique_ptr<BIO, BioFree>;
struct X509Free {
  void operator()(X509* c) const { X509_free(c); }
};
using Certificate = std::unique_ptr<X509, X509Free>;

std::string bio_text(BIO* bio) {
  char* data = nullptr;
  const long size = BIO_get_mem_data(bio, &data);
  return std::string(data, static_cast<size_t>(size));
}

Key own(EVP_PKEY* key) {
  if (!key) throw std::runtime_error("OpenSSL could not make or read an RSA key");
  return Key(key, KeyFree{});
}

// Gives an empty Key when the text holds no readable key, as with a missing cache file, which
// reads as empty text; rsa_key then generates one. The deleter still runs on the null pointer,
// which EVP_PKEY_free ignores.
Key read_private_key(const std::string& pem) {
  Bio bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  return Key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr), KeyFree{});
}

Certificate read_certificate(const std::string& pem) {
  Bio bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  return Certificate(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
}

void add_extension(X509* cert, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, nullptr, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  if (!ext) throw std::runtime_error("OpenSSL refused a certificate extension");
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

// Writes the file under its name only if no other run put one there first; returns what is there.
std::string publish_once(const fs::path& path, const std::string& text) {
  // The scratch file sits in the same folder because a hard link cannot cross file systems; the
  // random part keeps parallel runs off each other's file.
  const fs::path scratch = path.string() + "." + random_hex(12) + ".tmp";
  {
    std::ofstream out(scratch, std::ios::binary);
    out << text;
    if (!out.flush()) throw std::runtime_error("cannot write " + scratch.string());
  }
  // link() fails when the name is taken, so the first run wins, and the name appears only with its
  // full content, which writing straight to it would not ensure.
  const bool mine = ::link(scratch.c_str(), path.c_str()) == 0;
  fs::remove(scratch);
  if (mine) return text;
  std::ifstream in(path, std::ios::binary);
  std::ostringstream there;
  there << in.rdbuf();
  return there.str();
}

}  // namespace

void KeyFree::operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }

Key rsa_key(const std::optional<fs::path>& cache, const std::string& name) {
  const fs::path path = cache ? *cache / (name + ".pem") : fs::path();
  if (cache) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (Key key = read_private_key(text.str())) return key;
  }
  Key key = own(EVP_RSA_gen(2048));
  if (!cache) return key;
  fs::create_directories(*cache);
  // Another run may have put its key there meanwhile: every run then uses that one.
  Key published = read_private_key(publish_once(path, private_key_pem(key.get())));
  // A file there that holds no readable key is left as it is, and this run goes on with its own
  // key.
  return published ? published : key;
}

std::string public_key_pem(EVP_PKEY* key) {
  // "type-specific" gives the PKCS#1 form, the one the device library reads.
  OSSL_ENCODER_CTX* ctx = OSSL_ENCODER_CTX_new_for_pkey(key, EVP_PKEY_PUBLIC_KEY, "PEM", "type-specific", nullptr);
  Bio bio(BIO_new(BIO_s_mem()));
  const bool ok = ctx && OSSL_ENCODER_to_bio(ctx, bio.get()) == 1;
  OSSL_ENCODER_CTX_free(ctx);
  if (!ok) throw std::runtime_error("OpenSSL could not write a public key");
  return bio_text(bio.get());
}

std::string private_key_pem(EVP_PKEY* key) {
  Bio bio(BIO_new(BIO_s_mem()));
  if (PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) != 1)
    throw std::runtime_error("OpenSSL could not write a private key");
  return bio_text(bio.get());
}

std::string certificate_pem(EVP_PKEY* subject_key, EVP_PKEY* root_key, bool ca) {
  Certificate cert(X509_new());
  // The field counts from zero: 2 means version 3, which extensions require.
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 0);
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), 0);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), TEN_YEARS);
  X509_set_pubkey(cert.get(), subject_key);
  add_extension(cert.get(), NID_basic_constraints, ca ? "critical,CA:TRUE" : "critical,CA:FALSE");
  if (!ca) add_extension(cert.get(), NID_key_usage, "critical,digitalSignature,keyEncipherment");
  // Signing comes last because the signature covers the fields and extensions set above; X509_sign
  // returns the signature's size, or 0 on failure.
  if (X509_sign(cert.get(), root_key, EVP_sha1()) <= 0) throw std::runtime_error("OpenSSL could not sign");
  Bio bio(BIO_new(BIO_s_mem()));
  PEM_write_bio_X509(bio.get(), cert.get());
  return bio_text(bio.get());
}

std::string certificate_der(const std::string& pem) {
  Certificate cert = read_certificate(pem);
  if (!cert) return {};
  unsigned char* der = nullptr;
  // Given a null pointer, i2d_X509 allocates the buffer itself, so it has to be released with
  // OPENSSL_free.
  const int size = i2d_X509(cert.get(), &der);
  if (size <= 0) return {};
  std::string out(reinterpret_cast<const char*>(der), static_cast<size_t>(size));
  OPENSSL_free(der);
  return out;
}

bool certificate_holds_key(const std::string& pem, EVP_PKEY* key) {
  Certificate cert = read_certificate(pem);
  EVP_PKEY* inside = cert ? X509_get0_pubkey(cert.get()) : nullptr;
  // EVP_PKEY_eq gives 1 for equal, 0 for different and negative values for keys it cannot compare,
  // so only 1 counts.
  return inside && EVP_PKEY_eq(inside, key) == 1;
}

}  // namespace devsim
