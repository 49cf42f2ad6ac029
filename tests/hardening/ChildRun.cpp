#include "ChildRun.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <grp.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace hardening {
namespace {

constexpr uid_t kNobody = 65534;
constexpr int kCannotDrop = 77;

bool DropPrivileges() {
    return setgroups(0, nullptr) == 0 && setresgid(kNobody, kNobody, kNobody) == 0 &&
           setresuid(kNobody, kNobody, kNobody) == 0 && geteuid() == kNobody;
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

int WaitFor(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

std::optional<PlayRun> RunPlay(const std::vector<std::string>& args, const std::string& outputDir,
                               bool asNobody) {
    static int counter = 0;
    const std::string stem = outputDir + "/play" + std::to_string(++counter);
    const std::string outPath = stem + ".out", errPath = stem + ".err";
    const char* bin = std::getenv("PELLORIN_BIN");
    std::string program = std::string(bin ? bin : ".") + "/pellorin-play";
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> pointers;
    for (std::string& a : argv)
        pointers.push_back(a.data());
    pointers.push_back(nullptr);

    const pid_t pid = fork();
    if (pid == 0) {
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0) _exit(126);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        // The build may lie where the user nobody cannot reach: that is no failure of the program.
        if (asNobody && (!DropPrivileges() || access(program.c_str(), X_OK) != 0))
            _exit(kCannotDrop);
        execv(program.c_str(), pointers.data());
        _exit(127);
    }
    if (pid < 0) return PlayRun{};
    const int code = WaitFor(pid);
    if (asNobody && code == kCannotDrop) return std::nullopt;
    return PlayRun{code, ReadAll(outPath), ReadAll(errPath)};
}

std::optional<std::string> RunAsNobody(const std::function<std::string()>& work) {
    int fds[2];
    if (pipe(fds) != 0) return std::nullopt;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        if (!DropPrivileges()) _exit(kCannotDrop);
        const std::string answer = work();
        std::size_t done = 0;
        while (done < answer.size()) {
            const ssize_t n = write(fds[1], answer.data() + done, answer.size() - done);
            if (n <= 0) _exit(1);
            done += static_cast<std::size_t>(n);
        }
        _exit(0);
    }
    close(fds[1]);
    std::string answer;
    char chunk[4096];
    for (ssize_t n; (n = read(fds[0], chunk, sizeof chunk)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        answer.append(chunk, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    if (pid < 0) return "fork failed";
    const int code = WaitFor(pid);
    if (code == kCannotDrop) return std::nullopt;
    if (code != 0) return "the child ended with " + std::to_string(code);
    return answer;
}

} // namespace hardening
