/*
 * Runs a language server as a child process and talks to it from tests over two pipes. Outgoing
 * messages pass through send, which frames the JSON and hands it to writeBytes. Incoming bytes are
 * gathered by fill into buffered_, from which read cuts one whole message at a time. responseTo
 * and nextDiagnostics loop over read and discard what they skip, so a test has to ask for messages
 * in the order the server sends them.
 */
#include "serverProcess.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lspTest {
namespace {

// The length counts bytes, not characters, since the receiver uses it to find where the next
// header starts. The content {} is sent as "Content-Length: 2", a blank line and those two bytes.
std::string framed(const std::string& content) {
    return "Content-Length: " + std::to_string(content.size()) + "\r\n\r\n" + content;
}

} // namespace

ServerProcess::ServerProcess() {
    // Writing to a server that has already exited must fail the write, not
    // end the test process.
    std::signal(SIGPIPE, SIG_IGN);
    int toServer[2];
    int fromServer[2];
    if (pipe(toServer) != 0 || pipe(fromServer) != 0) {
        ADD_FAILURE() << "pipe failed";
        return;
    }
    pid_ = fork();
    if (pid_ == 0) {
        dup2(toServer[0], STDIN_FILENO);
        dup2(fromServer[1], STDOUT_FILENO);
        // Streams 0 and 1 now refer to the pipes, so the originals can go. The child's copy of
        // toServer[1] must not stay open, or its own input would never reach end of file.
        close(toServer[0]);
        close(toServer[1]);
        close(fromServer[0]);
        close(fromServer[1]);
        execl(VORN_LSP_PATH, VORN_LSP_PATH, static_cast<char*>(nullptr));
        // Reached only when execl fails. _exit skips the exit handlers and buffered output that
        // fork copied from the test process.
        _exit(127);
    }
    // While the parent held fromServer[1], the output would not end when the server exits, and
    // read would wait out its full time.
    close(toServer[0]);
    close(fromServer[1]);
    input_ = toServer[1];
    output_ = fromServer[0];
}

ServerProcess::~ServerProcess() {
    closeInput();
    if (output_ >= 0) {
        close(output_);
    }
    if (pid_ > 0 && !status_) {
        // The closed input gives the server five seconds to end by itself. A -1 with status_ set
        // means a signal ended it and it is already reaped, so its pid must not be signalled
        // again.
        if (exitStatus(5000) == -1 && !status_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
}

void ServerProcess::writeBytes(const std::string& bytes) {
    std::size_t written = 0;
    // A pipe may take only part of the bytes, so the rest is offered again. After closeInput
    // nothing is written.
    while (input_ >= 0 && written < bytes.size()) {
        const ssize_t count = write(input_, bytes.data() + written, bytes.size() - written);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return; // the server has gone; what it said before stays readable
        }
        written += static_cast<std::size_t>(count);
    }
}

void ServerProcess::send(const Json& message) {
    writeBytes(framed(message.dump()));
}

void ServerProcess::request(int id, const std::string& method, const Json& params) {
    Json message = {{"jsonrpc", "2.0"}, {"id", id}, {"method", method}};
    // Null stands for no params: the member is left out instead of being sent as null.
    if (!params.is_null()) {
        message["params"] = params;
    }
    send(message);
}

void ServerProcess::notify(const std::string& method, const Json& params) {
    Json message = {{"jsonrpc", "2.0"}, {"method", method}};
    if (!params.is_null()) {
        message["params"] = params;
    }
    send(message);
}

void ServerProcess::closeInput() {
    if (input_ >= 0) {
        close(input_);
        input_ = -1;
    }
}

bool ServerProcess::fill(int waitMilliseconds) {
    pollfd ready{output_, POLLIN, 0};
    // A closed pipe wakes poll as well, and the read below then gives 0, so false covers the end
    // of the output as well as a timeout.
    if (poll(&ready, 1, waitMilliseconds) <= 0) {
        return false;
    }
    char chunk[65536];
    const ssize_t count = ::read(output_, chunk, sizeof chunk);
    if (count <= 0) {
        return false;
    }
    buffered_.append(chunk, static_cast<std::size_t>(count));
    return true;
}

std::optional<Json> ServerProcess::read(int waitMilliseconds) {
    // One deadline covers the whole message, so bytes trickling in do not extend the wait.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMilliseconds);
    for (;;) {
        // The buffer is searched before any waiting, because one chunk can bring several messages.
        const std::size_t headerEnd = buffered_.find("\r\n\r\n");
        if (headerEnd != std::string::npos) {
            const std::string header = buffered_.substr(0, headerEnd);
            const std::string prefix = "Content-Length: ";
            EXPECT_EQ(header.compare(0, prefix.size(), prefix), 0) << header;
            const std::size_t length = std::stoul(header.substr(prefix.size()));
            // The 4 is the separator. "Content-Length: 2" ends at 17, so 23 bytes must be there;
            // bytes beyond them stay for the next call.
            if (buffered_.size() >= headerEnd + 4 + length) {
                const std::string content = buffered_.substr(headerEnd + 4, length);
                buffered_.erase(0, headerEnd + 4 + length);
                return Json::parse(content);
            }
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // A negative timeout would make poll wait forever, so a passed deadline must return here.
        if (left.count() <= 0 || !fill(static_cast<int>(left.count()))) {
            return std::nullopt;
        }
    }
}

Json ServerProcess::responseTo(int id) {
    for (;;) {
        const std::optional<Json> reply = read();
        if (!reply) {
            ADD_FAILURE() << "no response to request " << id;
            return nullptr;
        }
        // Notifications carry no id, hence the check before the comparison. Responses to other ids
        // are dropped too.
        if (reply->contains("id") && (*reply)["id"] == id) {
            return *reply;
        }
    }
}

Json ServerProcess::nextDiagnostics() {
    for (;;) {
        const std::optional<Json> reply = read();
        if (!reply) {
            ADD_FAILURE() << "no diagnostics were published";
            return nullptr;
        }
        if (reply->value("method", "") == "textDocument/publishDiagnostics") {
            return (*reply)["params"];
        }
    }
}

Json ServerProcess::initialize(const Json& capabilities) {
    request(1, "initialize", {{"processId", nullptr}, {"capabilities", capabilities}});
    const Json response = responseTo(1);
    notify("initialized", Json::object());
    return response;
}

int ServerProcess::exitStatus(int waitMilliseconds) {
    if (status_) {
        return *status_;
    }
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMilliseconds);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            // waitpid can collect a child only once, so the result is kept for later calls and for
            // the destructor.
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            return *status_;
        }
        usleep(2000);
    }
    return -1;
}

Json didOpen(const std::string& uri, const std::string& text, int version) {
    return {{"textDocument",
             {{"uri", uri}, {"languageId", "vorn"}, {"version", version}, {"text", text}}}};
}

Json didChange(const std::string& uri, const std::string& text, int version) {
    // A change without a range replaces the whole document, so text is the full new content.
    return {{"textDocument", {{"uri", uri}, {"version", version}}},
            {"contentChanges", Json::array({{{"text", text}}})}};
}

Json positionParams(const std::string& uri, int line, int character) {
    return {{"textDocument", {{"uri", uri}}},
            {"position", {{"line", line}, {"character", character}}}};
}

} // namespace lspTest
