/* Starts a program and times its window on the X display: when the window is mapped
   and when it first shows something other than black (for a program that maps several
   windows, the last one mapped before that), in milliseconds from the start
   of the process. Prints "pid N", "mapped_ms X" and "picture_ms Y"; the program keeps
   running. Usage: window_probe PROGRAM [ARGUMENT]... */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

static double now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

/* Whether any of nine rows across the window holds a pixel that is not black. */
static int shows_something(Display *display, Window window) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes)) return 0;
  for (int k = 1; k <= 9; ++k) {
    int y = attributes.height * k / 10;
    XImage *row = XGetImage(display, window, 0, y, attributes.width, 1, AllPlanes, ZPixmap);
    if (!row) continue;
    int found = 0;
    for (int x = 0; x < attributes.width && !found; ++x) found = (XGetPixel(row, x, 0) & 0xFFFFFF) != 0;
    XDestroyImage(row);
    if (found) return 1;
  }
  return 0;
}

static int ignore_errors(Display *display, XErrorEvent *error) {
  (void)display;
  (void)error;
  return 0;
}

int main(int argc, char **argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: window_probe PROGRAM [ARGUMENT]...\n");
    return 2;
  }
  Display *display = XOpenDisplay(NULL);
  if (!display) {
    fprintf(stderr, "window_probe: no X display\n");
    return 1;
  }
  XSetErrorHandler(ignore_errors);
  Window root = DefaultRootWindow(display);
  XSelectInput(display, root, SubstructureNotifyMask);
  XSync(display, False);
  double start = now_ms();
  pid_t pid = fork();
  if (pid == 0) {
    /* The program's output is not the probe's: whoever reads the probe stops at its end. */
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    close(ConnectionNumber(display));
    execvp(argv[1], argv + 1);
    _exit(127);
  }
  printf("pid %d\n", (int)pid);
  Window window = 0;
  double mapped = -1, picture = -1;
  while (now_ms() - start < 10000 && picture < 0) {
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      /* A program may replace its first window by another (for an OpenGL visual): the
         window that comes to show the picture counts. */
      if (event.type == MapNotify) {
        window = event.xmap.window;
        mapped = now_ms() - start;
      }
    }
    if (window && shows_something(display, window)) picture = now_ms() - start;
    if (picture < 0) usleep(200);
  }
  printf("window 0x%lx\nmapped_ms %.1f\npicture_ms %.1f\n", (unsigned long)window, mapped, picture);
  return mapped < 0 || picture < 0;
}
