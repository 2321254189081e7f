#include "explorer/childProcess.h"

#include <array>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace Explorer {
namespace {

using Clock = std::chrono::steady_clock;

// Both ends close on exec; the child gets its ends through dup2 only.
struct Pipe {
    int read = -1;
    int write = -1;

    bool open() {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0) {
            return false;
        }
        read = ends[0];
        write = ends[1];
        return true;
    }
    static void close(int& end) {
        if (end >= 0) {
            ::close(end);
            end = -1;
        }
    }
    void closeBoth() {
        close(read);
        close(write);
    }
};

void setNonBlocking(int descriptor) {
    fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) | O_NONBLOCK);
}

// The child's standard streams are the pipes; SIGPIPE is back to its default
// there and no signal is blocked, whatever this process does with them.
int spawn(const std::vector<std::string>& arguments, Pipe& in, Pipe& out, Pipe& err,
          pid_t& pid) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in.read, 0);
    posix_spawn_file_actions_adddup2(&actions, out.write, 1);
    posix_spawn_file_actions_adddup2(&actions, err.write, 2);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    const int error = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return error;
}

// Writing into a pipe whose reader has gone raises SIGPIPE, which would end
// vorncc. The signal goes to the thread that wrote, so while a child runs
// this thread blocks it, and takes any that came before unblocking it: the
// write fails with EPIPE instead, and other threads are not touched.
class BlockedSigpipe {
public:
    BlockedSigpipe() {
        sigemptyset(&sigpipe_);
        sigaddset(&sigpipe_, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &sigpipe_, &previous_);
    }
    ~BlockedSigpipe() {
        sigset_t pending;
        sigpending(&pending);
        if (sigismember(&pending, SIGPIPE) && !sigismember(&previous_, SIGPIPE)) {
            const timespec now{0, 0};
            sigtimedwait(&sigpipe_, nullptr, &now);
        }
        pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }
    BlockedSigpipe(const BlockedSigpipe&) = delete;
    BlockedSigpipe& operator=(const BlockedSigpipe&) = delete;

private:
    sigset_t sigpipe_;
    sigset_t previous_;
};

bool readSome(int& descriptor, std::string& into) {
    char buffer[65536];
    const ssize_t count = read(descriptor, buffer, sizeof buffer);
    if (count > 0) {
        into.append(buffer, static_cast<std::size_t>(count));
        return true;
    }
    if (count < 0 && (errno == EAGAIN || errno == EINTR)) {
        return true;
    }
    Pipe::close(descriptor);
    return false;
}

void writeSome(int& descriptor, const std::string& input, std::size_t& written) {
    const ssize_t count = write(descriptor, input.data() + written, input.size() - written);
    if (count > 0) {
        written += static_cast<std::size_t>(count);
    } else if (count < 0 && errno != EAGAIN && errno != EINTR) {
        written = input.size();  // the child stopped reading: nothing more to give
    }
    if (written == input.size()) {
        Pipe::close(descriptor);
    }
}

// Feeds the input and drains both outputs as the pipes allow, so that a
// child blocked writing never waits for one blocked reading. False once the
// deadline passes with a pipe still open.
bool exchange(int& toChild, int& fromChild, int& errorsOfChild, const std::string& input,
              ChildResult& result, Clock::time_point deadline) {
    std::size_t written = 0;
    if (input.empty()) {
        Pipe::close(toChild);
    }
    while (toChild >= 0 || fromChild >= 0 || errorsOfChild >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - Clock::now());
        if (left.count() <= 0) {
            return false;
        }
        std::array<pollfd, 3> watched = {pollfd{toChild, POLLOUT, 0},
                                         pollfd{fromChild, POLLIN, 0},
                                         pollfd{errorsOfChild, POLLIN, 0}};
        if (poll(watched.data(), watched.size(), static_cast<int>(left.count())) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (watched[0].revents != 0) {
            writeSome(toChild, input, written);
        }
        if (watched[1].revents != 0) {
            readSome(fromChild, result.output);
        }
        if (watched[2].revents != 0) {
            readSome(errorsOfChild, result.errors);
        }
    }
    return true;
}

// A child may close its pipes and still run: it is waited for until the
// deadline too.
bool waitUntil(pid_t pid, Clock::time_point deadline, int& status) {
    for (;;) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid || (done < 0 && errno != EINTR)) {
            return true;
        }
        if (Clock::now() >= deadline) {
            return false;
        }
        usleep(1000);
    }
}

} // namespace

ChildResult runChild(const std::vector<std::string>& arguments, const std::string& input,
                     std::chrono::milliseconds limit) {
    ChildResult result;
    const auto deadline = Clock::now() + limit;
    Pipe in, out, err;
    if (arguments.empty() || !in.open() || !out.open() || !err.open()) {
        in.closeBoth();
        out.closeBoth();
        err.closeBoth();
        return result;
    }
    const BlockedSigpipe blocked;
    pid_t pid = -1;
    const int error = spawn(arguments, in, out, err, pid);
    Pipe::close(in.read);
    Pipe::close(out.write);
    Pipe::close(err.write);
    if (error != 0) {
        in.closeBoth();
        out.closeBoth();
        err.closeBoth();
        result.outcome = error == ENOENT ? ChildResult::Outcome::NotFound
                                         : ChildResult::Outcome::CouldNotStart;
        return result;
    }
    setNonBlocking(in.write);
    setNonBlocking(out.read);
    setNonBlocking(err.read);
    int status = 0;
    const bool finished = exchange(in.write, out.read, err.read, input, result, deadline) &&
                          waitUntil(pid, deadline, status);
    in.closeBoth();
    out.closeBoth();
    err.closeBoth();
    if (!finished) {
        kill(pid, SIGKILL);
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    if (!finished) {
        result.outcome = ChildResult::Outcome::TimedOut;
    } else if (WIFEXITED(status)) {
        result.outcome = ChildResult::Outcome::Exited;
        result.status = WEXITSTATUS(status);
    } else {
        result.outcome = ChildResult::Outcome::Signalled;
        result.status = WTERMSIG(status);
    }
    return result;
}

} // namespace Explorer
