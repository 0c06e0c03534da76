// The release service over HTTPS, in-process through libcurl: the latest-release query and
// the downloads of an update. One client for both, with the same rules: HTTPS only (also
// after a redirect, at most 50 of them), the server's certificate checked, an HTTP error
// status a failure, a time limit per transfer, no signals. Blocking: called only on the
// update's worker threads.
#pragma once

#include "orv_core/base/result.hpp"
#include "orv_launcher/update/release.hpp"

#include <filesystem>
#include <optional>
#include <string>

namespace orv_launcher::update {

// Where the release service is.
struct Service {
    std::string query;  // the latest-release query address; empty: this build names no service
    std::string web;    // the repository's web address, the base of the release addresses
    // Certificate authorities to trust in place of the system's (a test server's own).
    std::optional<std::filesystem::path> ca_file;
    // Only 127.0.0.1 is reached, without a proxy: the test variant's local release server.
    bool loopback_only = false;

    // The build's service: the build settings ORV_RELEASE_QUERY_URL and ORV_REPOSITORY_URL.
    static Service built();
};

// Asks the service for its latest release and reads the answer (release.hpp). Failures:
// "No release has been published yet." (the service answered 404), "Could not reach
// GitHub: {}", "Could not run curl: {}", and the reader's texts. A service without a query
// address answers at once, without the network, with the no-repository text.
Result<Release> fetch_latest(const Service& service);

// Saves the address into the open file `fd` (written from its current offset; the caller
// owns and closes it), at most `limit` bytes. Failures: "The download failed: {}" and
// "Could not run curl: {}".
Result<void> download(const Service& service, const std::string& url, int fd, std::uint64_t limit);

}  // namespace orv_launcher::update
