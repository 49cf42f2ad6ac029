/*
 * Runs pellorin-play in a forked child with stdout and stderr sent to files, or runs in-process
 * work with this thread's filesystem ids set to 65534. RunPlay builds argv, forks, redirects
 * output, can drop privileges in the child, waits, then reads both files back with warning lines
 * removed from stderr. RunAsNobody switches the ids around work() and then restores the earlier
 * ones.
 */
#include "ChildRun.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <grp.h>
#include <sstream>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace hardening {
namespace {

constexpr uid_t kNobody = 65534;
// The child exits with this code when it cannot become nobody or nobody cannot execute the
// program; RunPlay then gives nothing.
constexpr int kCannotDrop = 77;

bool DropPrivileges() {
    // Groups go first and gid before uid, because once the uid is nobody the other two calls would
    // be refused; geteuid confirms the drop took.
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
    // A child ended by a signal gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The warnings printed before converting are checked with the plot's tests;
// these tests compare what the load and the conversion say.
std::string WithoutWarnings(const std::string& err) {
    std::string kept;
    std::size_t start = 0;
    while (start < err.size()) {
        std::size_t end = err.find('\n', start);
        // end points past the newline, so each kept line keeps its own; a last line without one
        // runs to the end of err.
        end = end == std::string::npos ? err.size() : end + 1;
        if (err.substr(start, end - start).find(": warning: ") == std::string::npos)
            kept.append(err, start, end - start);
        start = end;
    }
    return kept;
}

} // namespace

std::optional<PlayRun> RunPlay(const std::vector<std::string>& args, const std::string& outputDir,
                               bool asNobody) {
    static int counter = 0;
    // Each call gets its own file pair, e.g. outputDir/play3.out and play3.err on the third call.
    const std::string stem = outputDir + "/play" + std::to_string(++counter);
    const std::string outPath = stem + ".out", errPath = stem + ".err";
    const char* bin = std::getenv("PELLORIN_BIN");
    std::string program = std::string(bin ? bin : ".") + "/pellorin-play";
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    // These pointers refer into argv's strings, so argv must outlive execv.
    std::vector<char*> pointers;
    for (std::string& a : argv)
        pointers.push_back(a.data());
    pointers.push_back(nullptr);

    const pid_t pid = fork();
    if (pid == 0) {
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // 126 marks output files that could not be opened, and 127 marks a failed execv.
        if (out < 0 || err < 0) _exit(126);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        // The build may lie where the user nobody cannot reach: that is no failure of the program.
        if (asNobody && (!DropPrivileges() || access(program.c_str(), X_OK) != 0))
            _exit(kCannotDrop);
        execv(program.c_str(), pointers.data());
        _exit(127);
    }
    // A failed fork gives the default PlayRun: exit code -1 and empty output.
    if (pid < 0) return PlayRun{};
    const int code = WaitFor(pid);
    if (asNobody && code == kCannotDrop) return std::nullopt;
    return PlayRun{code, ReadAll(outPath), WithoutWarnings(ReadAll(errPath))};
}

std::optional<std::string> RunAsNobody(const std::function<std::string()>& work) {
    // The raw calls change the calling thread only; leaving fsuid 0 drops the
    // file capabilities of that thread, and coming back restores them.
    const auto setFsUid = [](uid_t id) { return static_cast<uid_t>(syscall(SYS_setfsuid, id)); };
    const auto setFsGid = [](gid_t id) { return static_cast<gid_t>(syscall(SYS_setfsgid, id)); };
    const gid_t oldGid = setFsGid(kNobody);
    const uid_t oldUid = setFsUid(kNobody);
    // setfsuid returns the id in force before the call, so calling again with the same id shows
    // whether the first call took.
    const bool changed = setFsUid(kNobody) == kNobody && setFsGid(kNobody) == kNobody;
    std::optional<std::string> answer;
    if (changed) answer = work();
    setFsUid(oldUid);
    setFsGid(oldGid);
    return answer;
}

} // namespace hardening
