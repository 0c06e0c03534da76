// A stand-in release service for the self-update tests: an HTTPS server on 127.0.0.1 (a
// port the system picks, no other address) with a certificate made at its start for that
// address, whose PEM file the client trusts. It answers from a table of paths; a path not
// in it gets a 404. It answers at most the number of requests it was made for, waits at
// most 5 s on each, and stops after the last or 30 s after its start, whichever comes
// first. Nothing leaves the machine.
#pragma once

#include "orvane/temp_folder.hpp"

#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace orv_test::net {

struct Reply {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // Sends only this many bytes of the body, though the length announces all of it.
    std::optional<std::size_t> cut_at;
};

class ReleaseServer {
public:
    explicit ReleaseServer(int requests);
    ~ReleaseServer();
    ReleaseServer(const ReleaseServer&) = delete;
    ReleaseServer& operator=(const ReleaseServer&) = delete;

    // False when the certificate or the socket could not be made (the test fails on it).
    bool ok() const { return listener_ >= 0; }
    // "https://127.0.0.1:<port>"
    std::string base() const;
    const std::filesystem::path& ca_file() const { return ca_file_; }

    void route(const std::string& path, Reply reply);
    // A redirect (302) from the path to an address.
    void redirect(const std::string& path, const std::string& to);
    // The paths asked for so far, in order.
    std::vector<std::string> requested() const;

private:
    void serve(int requests);
    void answer(int connection);

    orvane::testing_support::TempFolder folder_;
    std::filesystem::path ca_file_;
    struct Tls;
    std::unique_ptr<Tls> tls_;
    int listener_ = -1;
    int port_ = 0;
    int stop_pipe_[2] = {-1, -1};
    mutable std::mutex mutex_;
    std::map<std::string, Reply> routes_;
    std::vector<std::string> requested_;
    std::thread thread_;
};

}  // namespace orv_test::net
