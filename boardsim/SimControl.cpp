/*
 * Forwards each test-control function to the single board that TheBoard() returns, so a test can
 * drive the board without including Board.h. Each call goes through the board's own methods.
 */
#include "boardsim/SimControl.h"

#include "boardsim/Board.h"

namespace boardsim {

void Reset() {
    TheBoard().Reset();
}
std::vector<CallRecord> CallLog() {
    return TheBoard().Log();
}
void ClearCallLog() {
    TheBoard().ClearLog();
}
void SetLogSamples(bool on) {
    TheBoard().SetLogSamples(on);
}
void SetLogCalls(bool on) {
    TheBoard().SetLogCalls(on);
}
std::uint64_t CallsNotLogged() {
    return TheBoard().CallsNotLogged();
}
Counters GetCounters() {
    return TheBoard().GetCounters();
}
BoardState GetState() {
    return TheBoard().GetState();
}
void SetSpeed(double factor) {
    TheBoard().SetSpeed(factor);
}
void SetUnplugged(bool unplugged) {
    TheBoard().SetUnplugged(unplugged);
}

// The rule is built in FaultRule's field order: function, status, nth. The board records the named
// function's calls so far when the rule is added, which is how nth counts from this call.
void SetFault(std::string_view function, std::uint32_t status, std::uint64_t nth) {
    TheBoard().AddFault(FaultRule{std::string(function), status, nth});
}

void ClearFaults() {
    TheBoard().ClearFaults();
}
void FlushCapture() {
    TheBoard().FlushCapture();
}
void SetBlockGate(bool on) {
    TheBoard().SetBlockGate(on);
}
bool WaitForHeldBlock(int timeoutMs) {
    return TheBoard().WaitForHeldBlock(timeoutMs);
}
void ReleaseBlock() {
    TheBoard().ReleaseBlock();
}

} // namespace boardsim
