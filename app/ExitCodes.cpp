/*
 * Ranks what a run has come to by the order of its tests: the first that applies gives the exit
 * code.
 */
#include "app/ExitCodes.h"

unsigned long FinalExitCode(const RunEnd& end)
{
    if (end.outcome != RunOutcome::Success)
        return static_cast<unsigned long>(end.outcome);
    // An awaited 0 falls through, so a due restart still gives 3010.
    if (end.programAwaited && end.programExitCode != 0)
        return end.programExitCode;
    if (end.restart == RestartState::Started)
        return kExitRestartStarted;
    if (end.restart == RestartState::Required)
        return kExitRestartRequired;
    return 0;
}

RestartState RestartAfterPrompt(int promptResult)
{
    const int rebootInProgress = 4;  // SPFILEQ_REBOOT_IN_PROGRESS
    // -1 has every bit set and would pass the flag test.
    return promptResult != -1 && (promptResult & rebootInProgress) ? RestartState::Started
                                                                   : RestartState::Required;
}
