/*
 * Runs the phone's side of a TLS session over an already connected socket, using OpenSSL. accept
 * builds a context for the one session, does the handshake and returns an object that owns the
 * OpenSSL state but not the socket. The client certificate is judged by comparing its bytes with
 * the stored one, which reaches the verify callback through a slot on the SSL object. read_exact
 * and write_all then carry the data, and end steps back to plain text on the same socket.
 */
#include "tools/devsim/tls.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <poll.h>
#include <sys/socket.h>

#include <cstdio>

#include "tools/devsim/certificates.h"

namespace devsim {
namespace {

constexpr unsigned char TLS_ALERT_RECORD = 0x15;

// The certificate the PC must present, for the verify callback.
int expected_index() {
  // The slot number is requested once per process; a static local is initialised once even when
  // several handshakes start together.
  static const int index = SSL_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
  return index;
}

int check_client(int /*preverified*/, X509_STORE_CTX* store) {
  // Self-signed certificates never verify by chain; what counts is that the PC shows the one it
  // paired with.
  if (X509_STORE_CTX_get_error_depth(store) != 0) return 1;
  auto* ssl = static_cast<SSL*>(X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
  const auto* expected = static_cast<const std::string*>(SSL_get_ex_data(ssl, expected_index()));
  X509* shown = X509_STORE_CTX_get_current_cert(store);
  unsigned char* der = nullptr;
  // With a null `der`, i2d_X509 allocates the buffer itself, hence the OPENSSL_free below. A
  // missing certificate or a failed encoding gives a size of 0 or less and counts as a mismatch.
  const int size = shown ? i2d_X509(shown, &der) : 0;
  const bool same = size > 0 && expected && std::string(reinterpret_cast<char*>(der), static_cast<size_t>(size)) == *expected;
  OPENSSL_free(der);
  if (!same) std::fprintf(stderr, "devsim: TLS client certificate is not the paired PC's\n");
  return same ? 1 : 0;
}

void print_errors(const char* what) {
  std::fprintf(stderr, "devsim: TLS %s failed:", what);
  // ERR_get_error removes what it returns, so the loop also empties this thread's queue and old
  // errors do not turn up in a later message.
  while (const unsigned long e = ERR_get_error()) {
    char text[256];
    ERR_error_string_n(e, text, sizeof text);
    std::fprintf(stderr, " %s", text);
  }
  std::fprintf(stderr, "\n");
}

}  // namespace

TlsSession::~TlsSession() {
  SSL_free(ssl_);
  SSL_CTX_free(ctx_);
}

std::unique_ptr<TlsSession> TlsSession::accept(int fd, EVP_PKEY* key, const std::string& certificate_pem,
                                               const std::string& client_certificate_der) {
  SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
  if (!ctx) return nullptr;
  SSL_CTX_set_security_level(ctx, 0);
  SSL_CTX_set_max_proto_version(ctx, TLS1_2_VERSION);
  BIO* bio = BIO_new_mem_buf(certificate_pem.data(), static_cast<int>(certificate_pem.size()));
  X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
  BIO_free(bio);
  // The certificate goes in before the key, so that OpenSSL can check that the two match. The
  // context takes its own reference, which is why `cert` is freed either way.
  const bool loaded = cert && SSL_CTX_use_certificate(ctx, cert) == 1 && SSL_CTX_use_PrivateKey(ctx, key) == 1;
  X509_free(cert);
  SSL* ssl = loaded ? SSL_new(ctx) : nullptr;
  if (!ssl) {
    print_errors("setup");
    SSL_CTX_free(ctx);
    return nullptr;
  }
  // From here on the session frees both objects on every return.
  std::unique_ptr<TlsSession> session(new TlsSession(ctx, ssl));
  // Only a pointer to the caller's string is stored. It is cleared right after the handshake
  // because the session may outlive the string.
  SSL_set_ex_data(ssl, expected_index(), const_cast<std::string*>(&client_certificate_der));
  // Without SSL_VERIFY_FAIL_IF_NO_PEER_CERT a client that sends no certificate would get through
  // without check_client being asked.
  SSL_set_verify(ssl, SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT, check_client);
  SSL_set_fd(ssl, fd);
  const int accepted = SSL_accept(ssl);
  SSL_set_ex_data(ssl, expected_index(), nullptr);
  if (accepted != 1) {
    print_errors("handshake");
    return nullptr;
  }
  return session;
}

// SSL_read may return less than asked, so this loops until `size` is reached. On false, `data` may
// already be partly filled.
bool TlsSession::read_exact(void* data, size_t size) {
  auto* p = static_cast<char*>(data);
  while (size > 0) {
    const int n = SSL_read(ssl_, p, static_cast<int>(size));
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool TlsSession::write_all(std::string_view bytes) {
  while (!bytes.empty()) {
    const int n = SSL_write(ssl_, bytes.data(), static_cast<int>(bytes.size()));
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Such bytes have left the socket, so polling the descriptor would not report them.
bool TlsSession::pending() const { return SSL_pending(ssl_) > 0; }

void TlsSession::end(int fd) {
  // The device library sends its close_notify and then speaks plain text; a plain lockdown
  // message begins with a zero byte of its length, an alert record with 0x15.
  pollfd p{fd, POLLIN, 0};
  unsigned char first = 0;
  // Waits up to a second for the peer's next byte. MSG_PEEK leaves that byte in the socket, so a
  // plain message stays whole for the next reader.
  if (::poll(&p, 1, 1000) == 1 && ::recv(fd, &first, 1, MSG_PEEK) == 1 && first == TLS_ALERT_RECORD) {
    char ignored;
    // The read makes OpenSSL consume the alert record; its result does not matter.
    SSL_read(ssl_, &ignored, 1);
  }
}

std::string TlsSession::version() const { return SSL_get_version(ssl_); }

}  // namespace devsim
