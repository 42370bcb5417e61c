#pragma once

// The system's standard restart prompt, without owner window.
void PromptRestart();
