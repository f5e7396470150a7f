#pragma once
// The screen: modes, pages, colours and clearing.
#include <functional>

namespace pc {

void setScreenMode(int mode);
void setScreenMode(int mode, int activePage, int visiblePage);
void setPages(int activePage, int visiblePage);
void clearScreen();
void clearGraphicsArea();
void setColor(int foreground);
void setColor(int foreground, int background);
int currentScreenMode();  // 0 before any mode is set
// Runs `draw` with the visible page as the active page, then makes the page that was
// active active again (for the error box, which must be seen).
void drawOnVisiblePage(const std::function<void()>& draw);
// The program waits for the next refresh of the display (a vertical retrace).
void waitRetrace();

}  // namespace pc
