/*
 * Runs a small HTTPS server on a thread of its own for tests that need a real TLS connection. The
 * constructor makes the certificate, writes its PEM file, binds the socket and starts `serve`,
 * which takes one connection at a time and hands it to `answer`. The test thread and the server
 * thread share the route table and the list of requested paths, both under mutex_. The destructor
 * wakes the server thread through a pipe and joins it before it closes any descriptor.
 */
#include "support/net/release_server.hpp"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

namespace orv_test::net {
namespace {

// Checked between connections, so an answer already under way is finished first.
constexpr auto kLifetime = std::chrono::seconds(30);
// Bounds each blocking receive or send on a connection, so a silent client cannot hold the server
// thread for good.
constexpr int kRequestSeconds = 5;

std::string reason(int status) {
    switch (status) {
        case 200: return "OK";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 404: return "Not Found";
        case 500: return "Internal Server Error";
        default: return "Status";
    }
}

// The certificate is both issuer and subject in the context, as fits a self-signed one.
// X509_add_ext stores a copy, so the extension is freed here whether or not adding it worked.
bool add_extension(X509* cert, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext) return false;
    const bool added = X509_add_ext(cert, ext, -1) == 1;
    X509_EXTENSION_free(ext);
    return added;
}

}  // namespace

struct ReleaseServer::Tls {
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;
    SSL_CTX* ctx = nullptr;
    // The OpenSSL free functions accept null, so this also cleans up after a `make` that stopped
    // halfway.
    ~Tls() {
        SSL_CTX_free(ctx);
        X509_free(cert);
        EVP_PKEY_free(key);
    }
    // A P-256 key and a self-signed certificate for IP 127.0.0.1, valid for a day.
    bool make(const std::filesystem::path& pem) {
        key = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
        cert = X509_new();
        if (!key || !cert) return false;
        // The version field counts from zero: 2 means X.509 v3, the version that allows
        // extensions.
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        // Starting a minute in the past keeps the certificate from counting as not yet valid right
        // after it is made.
        X509_gmtime_adj(X509_getm_notBefore(cert), -60);
        X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 60 * 60);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1,
                                   -1, 0);
        X509_set_issuer_name(cert, name);
        // The "hash" identifier is computed from the public key, so the key must be set before
        // this. The signature covers the extensions, so they must all be added before X509_sign.
        if (!add_extension(cert, NID_basic_constraints, "critical,CA:TRUE") ||
            !add_extension(cert, NID_subject_key_identifier, "hash") ||
            !add_extension(cert, NID_subject_alt_name, "IP:127.0.0.1"))
            return false;
        if (X509_sign(cert, key, EVP_sha256()) == 0) return false;
        FILE* out = std::fopen(pem.c_str(), "w");
        if (!out) return false;
        const bool written = PEM_write_X509(out, cert) == 1;
        std::fclose(out);
        if (!written) return false;
        ctx = SSL_CTX_new(TLS_server_method());
        return ctx && SSL_CTX_use_certificate(ctx, cert) == 1 && SSL_CTX_use_PrivateKey(ctx, key) == 1;
    }
};

// Any early return leaves listener_ at -1, which is how `ok` reports failure. folder_ is declared
// before ca_file_ because the path is built from it.
ReleaseServer::ReleaseServer(int requests) : ca_file_(folder_ / "release-server.pem"), tls_(std::make_unique<Tls>()) {
    if (!tls_->make(ca_file_) || ::pipe(stop_pipe_) != 0) return;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Port 0 lets the system choose a free port; getsockname then reads back which one it was.
    address.sin_port = 0;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 8) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        return;
    }
    port_ = ntohs(address.sin_port);
    listener_ = fd;
    // Started last: `serve` reads tls_, listener_ and stop_pipe_ without a lock, which works
    // because they are set before the thread exists and closed only after it is joined.
    thread_ = std::thread([this, requests] { serve(requests); });
}

ReleaseServer::~ReleaseServer() {
    if (stop_pipe_[1] >= 0) {
        // The byte stays in the pipe until the server polls, so the stop is not lost while a
        // connection is being answered.
        const char stop = 1;
        [[maybe_unused]] const auto n = ::write(stop_pipe_[1], &stop, 1);
    }
    if (thread_.joinable()) thread_.join();
    if (listener_ >= 0) ::close(listener_);
    for (int fd : stop_pipe_)
        if (fd >= 0) ::close(fd);
}

std::string ReleaseServer::base() const { return "https://127.0.0.1:" + std::to_string(port_); }

// Replaces an earlier reply for the same path and may be called while the server runs.
void ReleaseServer::route(const std::string& path, Reply reply) {
    std::lock_guard lock(mutex_);
    routes_[path] = std::move(reply);
}

void ReleaseServer::redirect(const std::string& path, const std::string& to) {
    route(path, Reply{.status = 302, .headers = {{"Location", to}}, .body = "", .cut_at = std::nullopt});
}

std::vector<std::string> ReleaseServer::requested() const {
    std::lock_guard lock(mutex_);
    return requested_;
}

void ReleaseServer::serve(int requests) {
    const auto end = std::chrono::steady_clock::now() + kLifetime;
    for (int served = 0; served < requests;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) return;
        pollfd waits[2] = {{listener_, POLLIN, 0}, {stop_pipe_[0], POLLIN, 0}};
        // On a timeout or an interrupted wait the loop goes round again, and the check above ends
        // it once the lifetime is used up.
        if (::poll(waits, 2, static_cast<int>(left.count())) <= 0) continue;
        // Tested before the listener, so a stop wins over a connection that is also waiting.
        if (waits[1].revents) return;
        const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) continue;
        // Counts accepted connections, not answered ones: with two requests allowed, a client that
        // fails the handshake leaves only one.
        ++served;
        answer(connection);
        ::close(connection);
    }
}

void ReleaseServer::answer(int connection) {
    const timeval limit{kRequestSeconds, 0};
    ::setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ::setsockopt(connection, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    SSL* ssl = SSL_new(tls_->ctx);
    if (!ssl) return;
    SSL_set_fd(ssl, connection);
    if (SSL_accept(ssl) != 1) {
        SSL_free(ssl);
        return;
    }
    std::string request;
    char buffer[4096];
    // Reads up to the blank line that ends the headers, or until 64 KiB, an error or a timeout. A
    // request body is not waited for.
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
        const int n = SSL_read(ssl, buffer, sizeof buffer);
        if (n <= 0) break;
        request.append(buffer, static_cast<std::size_t>(n));
    }
    // "GET /path HTTP/1.1"
    const std::size_t first = request.find(' ');
    // For "GET /a HTTP/1.1" the spaces are at 3 and 6, so the path is the 2 characters from 4,
    // "/a". If either space is missing the path is empty.
    const std::size_t second = first == std::string::npos ? first : request.find(' ', first + 1);
    const std::string path = second == std::string::npos ? std::string() : request.substr(first + 1, second - first - 1);
    Reply reply{.status = 404, .headers = {}, .body = "Not Found", .cut_at = std::nullopt};
    {
        // The reply is copied under the lock and sent after it is released, so a slow client does
        // not block `route` or `requested`. The path is recorded even when no route matches.
        std::lock_guard lock(mutex_);
        requested_.push_back(path);
        if (auto found = routes_.find(path); found != routes_.end()) reply = found->second;
    }
    std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " " + reason(reply.status) + "\r\n";
    head += "Content-Length: " + std::to_string(reply.body.size()) + "\r\nConnection: close\r\n";
    for (const auto& [key, value] : reply.headers) head += key + ": " + value + "\r\n";
    head += "\r\n";
    // The length header above counts the whole body: with "abcdef" and cut_at 3 it announces 6
    // bytes and 3 follow. A cut_at beyond the body's end sends all of it.
    const std::string body = reply.cut_at ? reply.body.substr(0, *reply.cut_at) : reply.body;
    const std::string all = head + body;
    for (std::size_t sent = 0; sent < all.size();) {
        const int n = SSL_write(ssl, all.data() + sent, static_cast<int>(all.size() - sent));
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
    }
    // The TLS close notice is sent after a cut body too, so the client can tell the shortfall from
    // the announced length.
    SSL_shutdown(ssl);
    SSL_free(ssl);
}

}  // namespace orv_test::net
