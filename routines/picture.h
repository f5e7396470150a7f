#pragma once
// SGF run-length pictures: showing them, with their closing effects.
#include <functional>
#include <string>

// Shows the picture of `fileName`, then runs `drawOver` (when given) and the picture's
// closing effects. A failure anywhere in it, `drawOver` included, shows it again from
// its first step.
void showPicture(const std::string& fileName, const std::function<void()>& drawOver = {});
void blindsWipe(int passes);
