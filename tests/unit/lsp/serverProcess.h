#pragma once

// The built vorn-lsp in a child process, spoken to through pipes: framed
// messages written to its input, framed replies read from its output. A
// read that gets nothing in time fails rather than hangs the test.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <sys/types.h>

namespace lspTest {

using Json = nlohmann::json;

class ServerProcess {
public:
    ServerProcess();
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // Raw bytes, for frames that are not well formed.
    void writeBytes(const std::string& bytes);
    void send(const Json& message);
    void request(int id, const std::string& method, const Json& params = nullptr);
    void notify(const std::string& method, const Json& params = nullptr);
    // Closes the server's input.
    void closeInput();

    // The next framed reply, or nothing if the output ended or stayed
    // silent for the wait.
    std::optional<Json> read(int waitMilliseconds = 20000);
    // Replies up to the response to `id`, which it returns; the
    // notifications met on the way are dropped.
    Json responseTo(int id);
    // The next publishDiagnostics notification's params.
    Json nextDiagnostics();
    // initialize (with these client capabilities) and initialized.
    Json initialize(const Json& capabilities = Json::object());

    // Waits for the process to end and gives its exit status, or -1 if it
    // did not end in time or ended by a signal.
    int exitStatus(int waitMilliseconds = 20000);

private:
    bool fill(int waitMilliseconds);

    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    std::string buffered_;
    std::optional<int> status_;
};

// A notification or request message as a client would send it.
Json didOpen(const std::string& uri, const std::string& text, int version = 1);
Json didChange(const std::string& uri, const std::string& text, int version);
Json positionParams(const std::string& uri, int line, int character);

} // namespace lspTest
