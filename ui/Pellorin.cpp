#include "ui/CommandLine.h"
#include "ui/Fonts.h"
#include "ui/MainUnit.h"
#include "ui/QuitSignals.h"

#include <QApplication>

#include <cstdio>
#include <string>
#include <vector>

namespace {

const char* const kProgram = "pellorin";

TCommandLine Parse(const std::vector<std::string>& args) {
    const std::vector<std::string_view> views(args.begin(), args.end());
    return ParseCommandLine(views);
}

} // namespace

int main(int argc, char* argv[]) {
    // --help and --version answer before Qt starts, so they work without a display.
    const TCommandLine early = Parse(std::vector<std::string>(argv + 1, argv + argc));
    if (early.action == TCommandLine::Action::Help) {
        std::fputs(CommandLineHelp(kProgram).c_str(), stdout);
        return 0;
    }
    if (early.action == TCommandLine::Action::Version) {
        std::printf("%s %s\n", kProgram, PELLORIN_VERSION);
        return 0;
    }

    QApplication app(argc, argv);
    // Qt has taken its own options out of argv by now.
    const TCommandLine command = Parse(std::vector<std::string>(argv + 1, argv + argc));
    if (command.action == TCommandLine::Action::Refuse) {
        std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", kProgram,
                     command.error.c_str(), kProgram);
        return 2;
    }

    InstallFontSubstitutes();
    TMainForm form;
    form.SetDefaults();
    form.show();
    CloseOnQuitSignals(form);
    if (!command.file.empty()) form.OpenFile(QString::fromLocal8Bit(command.file));
    return QApplication::exec();
}
