/*
 * Starts the program under test with fork and execve, with its standard streams wired to files, a
 * named pipe or a pseudo terminal, and collects its exit status and output. Child builds the
 * merged environment and argv before forking; the child side redirects descriptors 0 to 2 and
 * execs. wait polls until a deadline, then reads the output files, and ~Child kills and reaps a
 * child that was never waited for. Run, RunWithInput and RunWithTerminalStderr wrap Child with a
 * 120 s limit; on timeout they record a test failure and return a default ChildResult. TempDir
 * gives each test a directory for those files and removes it on destruction.
 */
#include "ChildProcess.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// The process environment, walked by Child to build the child's environment.
extern char** environ;

namespace clitest {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pellorin-cli-XXXXXX").string();
    // mkdtemp rewrites the XXXXXX inside pattern's own buffer, so pattern holds the created
    // directory's path afterwards.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::write(const std::string& name, const std::string& text) const {
    const auto file = path_ / name;
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete before its path is returned.
    std::ofstream(file, std::ios::binary) << text;
    return file.string();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

Child::Child(const std::string& program, const std::vector<std::string>& args,
             const std::vector<std::string>& env, const std::filesystem::path& outputDir,
             const std::string& stderrPath, const std::string& stdinPath,
             const std::string& stdoutPath) {
    // Numbers every Child made in this process, so several children sharing one outputDir get
    // separate files: child1.out, child2.out and so on.
    static int counter = 0;
    const std::string stem = "child" + std::to_string(++counter);
    outPath_ = outputDir / (stem + ".out");
    errPath_ = outputDir / (stem + ".err");

    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        // The name keeps its '=', so an extra "TALVEX_SIM_SPEED=0" replaces TALVEX_SIM_SPEED but
        // not a longer name that starts with it.
        const std::string name = entry.substr(0, entry.find('=') + 1);
        bool replaced = false;
        for (const auto& extra : env)
            replaced = replaced || extra.starts_with(name);
        if (!replaced) environment.push_back(entry);
    }
    // Extras go after the kept entries, so each replaced variable appears only once, with its new
    // value.
    environment.insert(environment.end(), env.begin(), env.end());

    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    // The pointer arrays are built before fork and the strings are not changed afterwards, so the
    // pointers stay valid through execve.
    std::vector<char*> argvPointers, envPointers;
    for (auto& a : argv)
        argvPointers.push_back(a.data());
    argvPointers.push_back(nullptr);
    for (auto& e : environment)
        envPointers.push_back(e.data());
    envPointers.push_back(nullptr);

    pid_ = fork();
    if (pid_ == 0) {
        // Default output files are created and truncated. Given paths are opened without O_CREAT,
        // so they must already exist, such as a terminal or a fifo. O_NOCTTY keeps a terminal from
        // becoming the child's controlling terminal.
        const int in = open(stdinPath.empty() ? "/dev/null" : stdinPath.c_str(), O_RDONLY);
        const int out = stdoutPath.empty()
                            ? open(outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644)
                            : open(stdoutPath.c_str(), O_WRONLY | O_NOCTTY);
        const int err = stderrPath.empty()
                            ? open(errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644)
                            : open(stderrPath.c_str(), O_WRONLY | O_NOCTTY);
        // Exit code 126 means a stream could not be opened and 127 means execve failed, so a
        // ChildResult shows that the program never ran.
        if (in < 0 || out < 0 || err < 0) _exit(126);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        execve(program.c_str(), argvPointers.data(), envPointers.data());
        _exit(127);
    }
    if (pid_ < 0) throw std::runtime_error("fork failed");
}

Child::~Child() {
    // pid_ is positive only while the child is unreaped; wait sets it to -1, so an ended child is
    // neither signalled nor waited for again.
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        // Reaps the killed child so it does not stay a zombie.
        waitpid(pid_, nullptr, 0);
    }
}

void Child::signal(int number) const {
    if (pid_ > 0) kill(pid_, number);
}

std::optional<ChildResult> Child::wait(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    // WNOHANG returns 0 while the child still runs; it is checked every 5 ms until the deadline.
    while (waitpid(pid_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) return std::nullopt; // killed in ~Child
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    pid_ = -1;
    ChildResult result;
    // A child ended by a signal keeps exitCode -1, and a normal exit keeps termSignal 0.
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.termSignal = WTERMSIG(status);
    // The files are read only after reaping, so everything the child wrote is there; when
    // stdoutPath was given, no out file exists and out stays empty.
    result.out = ReadFile(outPath_);
    result.err = ReadFile(errPath_);
    return result;
}

std::string PlayProgram() {
    // With PELLORIN_BIN unset, the program is looked for in the current directory.
    const char* bin = std::getenv("PELLORIN_BIN");
    return std::string(bin ? bin : ".") + "/pellorin-play";
}

ChildResult Run(const std::vector<std::string>& args, const std::vector<std::string>& env,
                const std::filesystem::path& outputDir) {
    Child child(PlayProgram(), args, env, outputDir);
    auto result = child.wait(std::chrono::seconds(120));
    // On timeout the failure is recorded and ~Child kills the child as it leaves scope; the
    // default result has exitCode -1.
    if (!result) {
        ADD_FAILURE() << "pellorin-play did not end within 120 s";
        return {};
    }
    return *result;
}

ChildResult RunWithInput(const std::vector<std::string>& args, const std::vector<std::string>& env,
                         const std::filesystem::path& outputDir, const std::string& input) {
    // A named pipe: the program reads a pipe, as from `cat table | pellorin-play -`.
    const std::string fifo = (outputDir / "stdin.fifo").string();
    // Removes a fifo left by an earlier call in the same directory, since mkfifo fails when the
    // path exists.
    unlink(fifo.c_str());
    if (mkfifo(fifo.c_str(), 0600) != 0) {
        ADD_FAILURE() << "no named pipe";
        return {};
    }
    std::signal(SIGPIPE, SIG_IGN); // a program that stops reading must not end the test
    std::optional<ChildResult> result;
    {
        Child child(PlayProgram(), args, env, outputDir, {}, fifo);
        // This open blocks until the child opens the fifo as its standard input, so the child is
        // started first, on the line above.
        const int writer = open(fifo.c_str(), O_WRONLY); // waits for the child to open it
        for (std::size_t at = 0; writer >= 0 && at < input.size();) {
            const ssize_t n = write(writer, input.data() + at, input.size() - at);
            // Writes to a pipe can be partial, so at moves on by n each time; a failed write ends
            // input early instead of looping.
            if (n <= 0) break;
            at += static_cast<std::size_t>(n);
        }
        // Closing the only writer gives the child end of file.
        if (writer >= 0) close(writer);
        result = child.wait(std::chrono::seconds(120));
    }
    unlink(fifo.c_str());
    if (!result) {
        ADD_FAILURE() << "pellorin-play did not end within 120 s";
        return {};
    }
    return *result;
}

ChildResult RunWithTerminalStderr(const std::vector<std::string>& args,
                                  const std::vector<std::string>& env,
                                  const std::filesystem::path& outputDir) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        ADD_FAILURE() << "no pseudo terminal";
        return {};
    }
    const std::string slavePath = ptsname(master);
    // Held open here too, so the terminal hangs up only after this side is done.
    const int slave = open(slavePath.c_str(), O_RDWR | O_NOCTTY);
    std::string terminal;
    std::optional<ChildResult> result;
    {
        // The slave path goes in as stderrPath, so the child opens the terminal for writing as its
        // standard error.
        Child child(PlayProgram(), args, env, outputDir, slavePath);
        // Read while it runs, so a full terminal buffer never stalls the program.
        std::thread reader([&] {
            char chunk[4096];
            for (ssize_t n; (n = read(master, chunk, sizeof chunk)) > 0;)
                terminal.append(chunk, n);
        });
        result = child.wait(std::chrono::seconds(120));
        // Kills the child before joining so the reader is not left waiting on a terminal the child
        // still holds.
        if (!result) child.signal(SIGKILL);
        close(slave); // read() fails once the data is drained and no one holds the terminal
        reader.join();
    }
    close(master);
    if (!result) {
        ADD_FAILURE() << "pellorin-play did not end within 120 s";
        return {};
    }
    // The terminal's output replaces err, since no error file was written.
    result->err = terminal;
    return *result;
}

} // namespace clitest
