#pragma once
// A program run as a child process on the sound output: the environment that
// puts it on the test's server with the recorder at its ports, and a
// directory for its tables.
#include "../cli/ChildProcess.h"
#include "SimulatorCapture.h"
#include "SoundFixture.h"

#include <string>
#include <vector>

namespace soundtest {

class ProgramFixture : public SoundFixture {
protected:
    std::vector<std::string> SoundEnv(const std::string& fullScale = "10") const {
        return {SoundLibraryPath(), "TALVEX_JACK_SERVER=" + server_->Name(),
                "TALVEX_JACK_PORTS=" + recorder_->PortList(), "TALVEX_JACK_FULL_SCALE=" + fullScale,
                "TALVEX_JACK_REPORT=1"};
    }
    clitest::TempDir dir_;
};

} // namespace soundtest
