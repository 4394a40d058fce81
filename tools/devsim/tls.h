#pragma once
// The phone's end of the lockdown session's TLS: TLS 1.2 at most, at security level 0 (the device
// library's certificates are signed with SHA-1), the phone's certificate for this PC with its own
// key, and the PC's client certificate checked against the one it paired with.
#include <openssl/types.h>

#include <memory>
#include <string>
#include <string_view>

namespace devsim {

class TlsSession {
 public:
  ~TlsSession();
  TlsSession(const TlsSession&) = delete;
  TlsSession& operator=(const TlsSession&) = delete;

  // Runs the handshake on the connection; empty when it fails (the reason on standard error).
  static std::unique_ptr<TlsSession> accept(int fd, EVP_PKEY* key, const std::string& certificate_pem,
                                            const std::string& client_certificate_der);

  bool read_exact(void* data, size_t size);
  bool write_all(std::string_view bytes);
  // Bytes already decrypted and waiting to be read.
  bool pending() const;
  // The PC ends TLS and goes on in plain text: takes its close_notify when it comes first.
  void end(int fd);
  std::string version() const;

 private:
  TlsSession(SSL_CTX* ctx, SSL* ssl) : ctx_(ctx), ssl_(ssl) {}
  SSL_CTX* ctx_;
  SSL* ssl_;
};

}  // namespace devsim
