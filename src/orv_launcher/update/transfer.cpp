/*
 * Makes the HTTPS requests of an update, each in one blocking call of transfer, which sets up a
 * curl handle of its own and lets write_body carry the body into a Sink. fetch_latest gathers its
 * answer in memory and passes it to parse_release; download writes straight to the caller's
 * descriptor. Two kinds of failure are kept apart: an Error when curl could not be set up, which
 * the callers pass on unchanged, and an Outcome with a failing code, which each of them puts into
 * its own words.
 */
#include "orv_launcher/update/transfer.hpp"

#include "orv_core/base/format.hpp"
#include "orv_core/base/text.hpp"
#include "orv_launcher/app/repository.hpp"

#include <curl/curl.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include <unistd.h>

#ifndef ORV_RELEASE_QUERY_URL
#define ORV_RELEASE_QUERY_URL ""
#endif

namespace orv_launcher::update {
namespace {

using orv_core::format;

// The answer of a query is a small JSON document; a longer one is refused as a whole.
constexpr std::uint64_t kQueryLimit = 8u << 20;
constexpr long kQuerySeconds = 20;
// CURLOPT_TIMEOUT counts the whole transfer, connecting included, so a download that is still
// running after these 15 minutes fails.
constexpr long kDownloadSeconds = 900;
constexpr long kMaxRedirects = 50;

struct EasyDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;
using Headers = std::unique_ptr<curl_slist, ListDeleter>;

// Where a transfer's body goes: a text in memory or an open file, within a limit.
struct Sink {
    // When set, the body is appended here and fd is not used. Neither the string nor the
    // descriptor is owned by the sink.
    std::string* text = nullptr;
    int fd = -1;
    std::uint64_t limit = 0;
    std::uint64_t written = 0;
};

std::size_t write_body(char* data, std::size_t size, std::size_t count, void* user) {
    Sink& sink = *static_cast<Sink*>(user);
    const std::size_t length = size * count;
    // written never passes limit, so this subtraction cannot wrap. With a limit of 10 and 8
    // written, a block of 2 is taken and a block of 3 is refused whole.
    if (length > sink.limit - sink.written) return 0;  // a short count stops the transfer
    if (sink.text) {
        sink.text->append(data, length);
    } else {
        std::size_t done = 0;
        // write may take only part of a block, so the rest is offered again, also after an
        // interrupting signal. Zero counts as a failure, since repeating it could loop forever.
        while (done < length) {
            const ssize_t n = ::write(sink.fd, data + done, length - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return 0;
            done += static_cast<std::size_t>(n);
        }
    }
    sink.written += length;
    return length;
}

// The loopback-only client refuses every connection that is not to 127.0.0.1, redirects
// included, before a request is sent.
int loopback_only(void*, char* remote_ip, char*, int, int) {
    // An exact text comparison: the IPv6 loopback "::1" is refused as well.
    return std::strcmp(remote_ip, "127.0.0.1") == 0 ? CURL_PREREQFUNC_OK : CURL_PREREQFUNC_ABORT;
}

bool has_loopback_host(const std::string& url) {
    CURLU* parsed = curl_url();
    if (!parsed) return false;
    bool loopback = false;
    if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
        char* host = nullptr;
        if (curl_url_get(parsed, CURLUPART_HOST, &host, 0) == CURLUE_OK) {
            loopback = std::strcmp(host, "127.0.0.1") == 0;
            curl_free(host);
        }
    }
    curl_url_cleanup(parsed);
    return loopback;
}

// How a request ended. The code alone tells success; the status may be set beside a failing code,
// which is how fetch_latest recognises a 404.
struct Outcome {
    CURLcode code = CURLE_OK;
    long status = 0;    // the last HTTP status, 0 when none came
    std::string error;  // the client's text for a failure, trimmed
};

Result<Outcome> transfer(const Service& service, const std::string& url, const std::vector<std::string>& header_lines,
                         long seconds, Sink& sink) {
    Easy curl(curl_easy_init());
    if (!curl) return Error{format("Could not run curl: {}", curl_easy_strerror(CURLE_FAILED_INIT))};
    Headers headers;
    for (const std::string& line : header_lines) {
        // Appending returns the head of the same list, so the old pointer is released before the
        // reset, which would otherwise free nodes still in use. On failure the old list is
        // untouched and `headers` still frees it.
        curl_slist* grown = curl_slist_append(headers.get(), line.c_str());
        if (!grown) return Error{format("Could not run curl: {}", curl_easy_strerror(CURLE_OUT_OF_MEMORY))};
        (void)headers.release();
        headers.reset(grown);
    }
    char error_text[CURL_ERROR_SIZE] = {};
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error_text);
    // Without this curl may use SIGALRM to time out name lookups, which does not suit a program
    // with threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, kMaxRedirects);
    // A status of 400 or above becomes a failing code; otherwise the server's error page would
    // arrive as an ordinary body and be saved as the package.
    curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, seconds);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, write_body);
    // curl keeps the pointers to the sink and the header list, not copies, so both must live until
    // curl_easy_perform returns.
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
    const std::string ca = service.ca_file ? service.ca_file->string() : std::string();
    if (service.ca_file) curl_easy_setopt(c, CURLOPT_CAINFO, ca.c_str());
    if (service.loopback_only) {
        // Checked ahead of the transfer so that another host is not even looked up; the callback
        // below sees the address only once a connection exists.
        if (!has_loopback_host(url))
            return Outcome{CURLE_COULDNT_RESOLVE_HOST, 0, format("Only 127.0.0.1 is reached here, not {}", url)};
        // Through a proxy the connected address would be the proxy's, and the callback would judge
        // that instead of the server's.
        curl_easy_setopt(c, CURLOPT_NOPROXY, "*");
        curl_easy_setopt(c, CURLOPT_PREREQFUNCTION, loopback_only);
    }
    Outcome outcome;
    outcome.code = curl_easy_perform(c);
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &outcome.status);
    if (outcome.code != CURLE_OK) {
        const std::string text = orv_core::text::lossy_utf8(error_text);
        outcome.error = std::string(orv_core::text::trim(text));
        // curl does not fill the error buffer for every failure; the general text of the code
        // stands in then.
        if (outcome.error.empty()) outcome.error = curl_easy_strerror(outcome.code);
    }
    return outcome;
}

}  // namespace

Service Service::built() {
    return Service{.query = ORV_RELEASE_QUERY_URL, .web = std::string(kRepositoryUrl), .ca_file = std::nullopt,
                   .loopback_only = false};
}

Result<Release> fetch_latest(const Service& service) {
    if (service.query.empty()) return Error{std::string(kNoRepository)};
    std::string body;
    // An answer above the limit of 8 << 20 = 8388608 bytes makes write_body stop the transfer, so
    // it is reported below like a failed connection and is never parsed in part.
    Sink sink{.text = &body, .fd = -1, .limit = kQueryLimit, .written = 0};
    auto outcome = transfer(service, service.query,
                            {"Accept: application/vnd.github+json", "User-Agent: orvane-launcher"}, kQuerySeconds, sink);
    if (!outcome) return std::move(outcome).error();
    if (outcome->code != CURLE_OK) {
        // Only the status itself says that nothing is published; a text that merely holds
        // "404" (a time of 20404 ms) does not.
        if (outcome->code == CURLE_HTTP_RETURNED_ERROR && outcome->status == 404)
            return Error{"No release has been published yet."};
        return Error{format("Could not reach GitHub: {}", outcome->error)};
    }
    return parse_release(body, service.web);
}

// The body is written as it arrives, so a failure part-way leaves the bytes received so far in the
// file, and the caller has to discard them.
Result<void> download(const Service& service, const std::string& url, int fd, std::uint64_t limit) {
    Sink sink{.text = nullptr, .fd = fd, .limit = limit, .written = 0};
    auto outcome = transfer(service, url, {"User-Agent: orvane-launcher"}, kDownloadSeconds, sink);
    if (!outcome) return std::move(outcome).error();
    if (outcome->code != CURLE_OK) return Error{format("The download failed: {}", outcome->error)};
    return {};
}

}  // namespace orv_launcher::update
