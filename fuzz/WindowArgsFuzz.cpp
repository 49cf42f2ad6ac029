// The window's command line from arbitrary bytes (arguments split at NUL
// bytes), read before the toolkit starts: --help wins over anything, then
// --version; a refusal says why; a table to open is one of the arguments.
#include "fuzz/Args.h"
#include "fuzz/Check.h"
#include "ui/CommandLine.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

using fuzz::Check;
using Action = TCommandLine::Action;

TCommandLine After(std::string_view first, std::span<const std::string_view> rest) {
    std::vector<std::string_view> args{first};
    args.insert(args.end(), rest.begin(), rest.end());
    return ParseCommandLine(args);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::Args args(std::span(data, size));
    const auto views = args.views();
    const TCommandLine line = ParseCommandLine(views);

    Check((line.action == Action::Refuse) == !line.error.empty(), "a reason exactly for a refusal");
    const auto given = [&](std::string_view name) {
        return std::find(views.begin(), views.end(), name) != views.end();
    };
    if (line.action == Action::Help || line.action == Action::Version)
        Check(line.file.empty() && line.error.empty(), "help and version open nothing");
    if (line.action == Action::Help) Check(given("--help") || given("-h"), "help was asked for");
    if (line.action == Action::Version) Check(given("--version"), "the version was asked for");
    if (!line.file.empty()) {
        Check(line.action == Action::Run, "a table only to run");
        Check(given(line.file), "the table is one of the arguments");
    }
    // Whatever follows, a first --help is answered, and a first --version
    // unless a --help comes later.
    Check(After("--help", views).action == Action::Help, "--help wins");
    const Action version = After("--version", views).action;
    Check(version == Action::Version || (version == Action::Help && line.action == Action::Help),
          "--version wins over all but --help");
    return 0;
}
