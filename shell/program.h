#pragma once
// Start-up and the main menu. Returns only by throwing ProgramEnd.
void runProgram();
void mainMenu();
// Start-up, then the war of the room the link watches, to its end; no menu. Returns only
// by throwing ProgramEnd.
void runWatchProgram();
