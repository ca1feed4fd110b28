// Scripted sessions for the studio: one command per line, run through the
// same code paths as the mouse, the toolbar and the menus, so a test drives
// the real program. Dialog commands act on the real toolkit widgets of the
// sheet that the element opens.
#pragma once
#include <functional>
#include <string>
#include <vector>

class StudioFrame;

struct ScriptStep {
    int line;
    std::vector<std::string> words;
};

// Parses a script; throws std::runtime_error naming the line on a bad one.
std::vector<ScriptStep> ParseStudioScript(const std::string& text);

// Runs the steps one after another from the event loop; when done (or on the
// first failure) it closes the frame. Failures are printed and make the exit
// code non-zero.
void RunStudioScript(StudioFrame* frame, std::vector<ScriptStep> steps,
                     std::function<void(int exitCode)> done);
