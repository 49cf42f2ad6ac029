/*
 * Program entry. It parses the arguments first and prints help, the version or a refusal (exit 2)
 * without starting Qt; only Run goes on to the window. After QApplication exists, the steps run in
 * this order: install font substitutes, restore the saved geometry, apply defaults, show, hook the
 * quit signals, give the form a stop token, and open the named file if there is one. The geometry
 * is saved after the event loop returns, and a quit signal replaces the loop's status.
 */
#include "ui/CommandLine.h"
#include "ui/Fonts.h"
#include "ui/MainUnit.h"
#include "ui/QuitSignals.h"
#include "ui/WindowSettings.h"
#include "waveform/StopToken.h"

#include <QApplication>
#include <QSettings>

#include <cstdio>
#include <string>
#include <vector>

namespace {

const char* const kProgram = "pellorin";

} // namespace

int main(int argc, char* argv[]) {
    // The command line is answered before Qt starts, so that help, version and
    // mistakes need no display.
    const std::vector<std::string> args(argv + 1, argv + argc);
    // The views point into args, which lives until main returns.
    const std::vector<std::string_view> views(args.begin(), args.end());
    const TCommandLine command = ParseCommandLine(views);
    switch (command.action) {
    case TCommandLine::Action::Help:
        std::fputs(CommandLineHelp(kProgram).c_str(), stdout);
        return 0;
    case TCommandLine::Action::Version:
        std::printf("%s %s\n", kProgram, PELLORIN_VERSION);
        return 0;
    case TCommandLine::Action::Refuse:
        std::fprintf(stderr, "%s: %s\n%s", kProgram, command.error.c_str(),
                     CommandLineHelp(kProgram).c_str());
        return 2;
    case TCommandLine::Action::Run:
        break;
    }

    QApplication app(argc, argv);
    InstallFontSubstitutes();
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("pellorin"),
                       QStringLiteral("pellorin"));
    TMainForm form;
    RestoreWindow(form, settings);
    form.SetDefaults();
    form.show();
    CloseOnQuitSignals(form);
    // The token is set before OpenFile, so a load started from the command line already carries
    // it.
    form.setLoadStop(waveform::StopToken(QuitRequested()));
    if (!command.file.empty()) form.OpenFile(command.file);
    const int status = QApplication::exec();
    SaveWindow(form, settings);
    // Example: a QuitSignal() of 15 exits with 143. Without a signal, the event loop's status is
    // returned.
    return QuitSignal() != 0 ? 128 + QuitSignal() : status;
}
