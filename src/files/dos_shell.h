// The command shell (F3) and the environment it inherits.
#pragma once

#include <string>
#include <vector>

#include "program/program.h"

namespace celbox {

void DosShell(Program& p);  // F3

// The value of the first entry NAME=..., "" when there is none. Failure 5 for a bad name.
std::string ReadEnvironment(const std::vector<std::string>& env, const std::string& name);
// Replaces or removes the entry named by text NAME=value. Failure 5 for a bad text.
void SetEnvironment(std::vector<std::string>& env, const std::string& text);

}  // namespace celbox
