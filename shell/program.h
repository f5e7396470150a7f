#pragma once
// Start-up and the main menu. Returns only by throwing ProgramEnd.
void runProgram();
void mainMenu();
