#!/bin/sh
# The Debian package on a fresh Debian 12, made with debootstrap (needs root and the
# network's Debian mirror):
#  - apt installs skarnfeld_1.1.0 with its dependencies, and a non-root player starts it
#    with the desktop entry's Exec line under Xvfb and comes to the main menu;
#  - removing and purging the package keeps the player's folder;
#  - the upgrade from the 1.0.0 package keeps the player's TOP10.DAT.
#   tests/packaging/chroot_test.sh [NEW.deb OLD.deb]
# Without arguments both packages are built first (packaging/build_deb.sh with nocheck,
# tests/packaging/build_old_deb.sh). SKARNFELD_MIRROR names another Debian mirror.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
source_root=$(cd "$here/../.." && pwd)
mirror=${SKARNFELD_MIRROR:-http://deb.debian.org/debian}
work=$(mktemp -d /tmp/skarnfeld-chroot.XXXXXX)
root=$work/root
xvfb=""

cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  for mounted in "$root/tmp/.X11-unix/X$display_number" "$root/proc"; do
    mountpoint -q "$mounted" 2>/dev/null && umount "$mounted"
  done
  rm -rf --one-file-system "$work"
}
display_number=none
trap cleanup EXIT
trap 'exit 1' INT TERM

step() { echo "== $*"; }
fail() { echo "FAILED: $*" >&2; exit 1; }

if [ $# -ge 2 ]; then
  new=$(realpath "$1"); old=$(realpath "$2")
else
  step "building the packages"
  DEB_BUILD_OPTIONS="nocheck ${DEB_BUILD_OPTIONS:-}" "$source_root/packaging/build_deb.sh" \
    "$work/new" > "$work/build_new.log" 2>&1 || { cat "$work/build_new.log"; fail "build"; }
  "$here/build_old_deb.sh" "$work/old"
  new=$work/new/skarnfeld_1.1.0_amd64.deb; old=$work/old/skarnfeld_1.0.0_amd64.deb
fi

step "debootstrap bookworm"
debootstrap --variant=minbase bookworm "$root" "$mirror" > "$work/debootstrap.log" 2>&1 ||
  { tail -20 "$work/debootstrap.log"; fail "debootstrap"; }
mount -t proc proc "$root/proc"
mkdir -p "$root/debs"
cp "$new" "$old" "$root/debs/"
chroot "$root" useradd --create-home --shell /bin/bash player

in_root() {
  chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive "$@"
}
apt_run() {
  in_root sh -c "cd /debs && $*" > "$work/apt.log" 2>&1 || { tail -30 "$work/apt.log"; fail "$*"; }
}

# The display lives outside; its socket is bound into the root.
Xvfb -displayfd 9 -screen 0 1024x768x24 -nolisten tcp 9> "$work/display" 2> "$work/xvfb.log" &
xvfb=$!
for _ in $(seq 600); do [ -s "$work/display" ] && break; sleep 0.1; done
display_number=$(cat "$work/display")
[ -n "$display_number" ] || fail "Xvfb did not start"
export DISPLAY=":$display_number"
mkdir -p "$root/tmp/.X11-unix"
touch "$root/tmp/.X11-unix/X$display_number"
mount --bind "/tmp/.X11-unix/X$display_number" "$root/tmp/.X11-unix/X$display_number"

# The game's visible window, found anew at each use: SDL may replace its first window when
# it sets up rendering.
game_window() { xdotool search --onlyvisible --name "Vorhaxa: Skarnfeld" 2>/dev/null | tail -1; }

# The screens the window must come to show, from this tree's headless runner on the same
# input: each key goes only once the game shows the screen that waits for it.
headless=${SKARNFELD_HEADLESS:-$source_root/build/test/skarnfeld-headless}
[ -x "$headless" ] || fail "the headless runner $headless is missing (./test builds it)"
mkdir -p "$work/reference"
cp -r "$source_root/data" "$work/reference/data"
printf '%s\n' "expect Version" "shot welcome" "key enter" "expect Enter number of option" \
  "shot menu" "line 6" "expect Do you really" "shot question" > "$work/reference/input.script"
"$headless" --dir "$work/reference/data" --script "$work/reference/input.script" \
  --out "$work/reference/out" --mouse --seed 1 --limit 600 > /dev/null || true
for shot in welcome menu question; do
  [ -s "$work/reference/out/$shot.png" ] || fail "the headless runner made no $shot screen"
done

# Waits (a minute at most, for a loaded machine) until the game's window shows the
# screen PNG; then gives the window the keyboard.
wait_for_screen() {
  deadline=$(( $(date +%s) + 60 ))
  while :; do
    window=$(game_window) || true
    if [ -n "$window" ] && import -window "$window" -depth 8 ppm:- 2>/dev/null |
        /usr/bin/python3 "$here/screen_matches.py" "$1" > "$work/compare.log"; then
      xdotool windowfocus --sync "$window" 2>/dev/null && return 0
    fi
    kill -0 "$game" 2>/dev/null || { cat "$work/game.log"; fail "$2: the game ended early"; }
    if [ "$(date +%s)" -gt "$deadline" ]; then
      cat "$work/compare.log"; import -window root "$work/last.png" || true
      cp "$work/last.png" /tmp/skarnfeld-chroot-last.png || true
      fail "$2: $(basename "$1" .png) never showed (last screen: /tmp/skarnfeld-chroot-last.png)"
    fi
    sleep 0.1
  done
}

# Waits until the welcome picture's beep has been played whole in SDL's disk audio output:
# the picture waits for a key from then on, and a key pressed before is not taken for it.
wait_for_welcome_beep() {
  deadline=$(( $(date +%s) + 60 ))
  until [ -f "$audio" ] && /usr/bin/python3 -c "import sys; sys.path.insert(0, sys.argv[1])
from beeps import tones_ended
sys.exit(0 if tones_ended(open(sys.argv[2], 'rb').read(), 48000, 1) else 1)" \
      "$source_root/tests/host/sdl" "$audio"; do
    [ "$(date +%s)" -gt "$deadline" ] && fail "$1: the welcome beep never ended"
    sleep 0.1
  done
}

# Starts the game as the player with the Exec line of the installed desktop entry, quits it
# from the main menu and checks that the window showed the menu with the quit question.
# The help is off (window.conf), so the picture fills the window as screen_matches.py
# reads it, without the help's bar; the sound goes to a file, as a PC's speaker would be heard.
play_to_menu() {
  exec_line=$(sed -n 's/^Exec=//p' "$root/usr/share/applications/skarnfeld.desktop" |
    sed 's/ *%[fFuUdDnNickvm]//g')
  chroot "$root" su - player -c "mkdir -p ~/.config/skarnfeld && echo 'help off' > ~/.config/skarnfeld/window.conf"
  audio=$root/tmp/skarnfeld-audio.raw
  rm -f "$audio"
  chroot "$root" su - player -c "DISPLAY=$DISPLAY SDL_AUDIODRIVER=disk \
    SDL_DISKAUDIOFILE=/tmp/skarnfeld-audio.raw exec $exec_line" > "$work/game.log" 2>&1 &
  game=$!
  wait_for_screen "$work/reference/out/welcome.png" "$1"
  wait_for_welcome_beep "$1"
  xdotool key Return
  wait_for_screen "$work/reference/out/menu.png" "$1"
  xdotool type --delay 15 6
  xdotool key Return
  wait_for_screen "$work/reference/out/question.png" "$1"
  xdotool type --delay 15 y
  wait_for_screen "$source_root/tests/golden/shell_menu_quit.png" "$1"
  xdotool key Return
  wait "$game" || { cat "$work/game.log"; fail "$1: the game ended with an error"; }
  echo "$1: the player reached the main menu and quit"
}

folder=$root/home/player/.local/share/skarnfeld
check_links() {
  for name in NATO.CTY WTO.CTY CITY.CTY WELCOME.SGF WORLD.SGF CITYPIC.SGF; do
    [ "$(readlink "$folder/$name")" = "$1/$name" ] || fail "$folder/$name does not link to $1"
  done
}
top10_sum() { sha256sum < "$folder/TOP10.DAT"; }

step "apt install ./skarnfeld_1.1.0_amd64.deb on a fresh system"
apt_run apt install -y "./$(basename "$new")"
grep "newly installed" "$work/apt.log"
[ -x "$root/usr/games/skarnfeld" ] || fail "/usr/games/skarnfeld is not installed"
play_to_menu "1.1.0"
check_links /usr/share/games/skarnfeld

step "removing and purging keep the player's folder"
apt_run apt-get remove -y skarnfeld
[ -d "$folder" ] || fail "remove took the player's folder"
apt_run dpkg --purge skarnfeld
[ -d "$folder" ] || fail "purge took the player's folder"
rm -rf "$root/home/player/.local"

step "upgrade from 1.0.0 keeps the player's TOP10.DAT"
apt_run apt install -y "./$(basename "$old")"
play_to_menu "1.0.0"
check_links /usr/share/skarnfeld
cp "$source_root/tests/fuzz/corpus/top_ten/valid_table" "$folder/TOP10.DAT"
chroot "$root" chown player:player /home/player/.local/share/skarnfeld/TOP10.DAT
before=$(top10_sum)
apt_run apt install -y "./$(basename "$new")"
[ "$(in_root dpkg-query -W -f='${Version}' skarnfeld)" = 1.1.0 ] || fail "not upgraded"
[ "$(top10_sum)" = "$before" ] || fail "the upgrade changed TOP10.DAT"
play_to_menu "1.1.0 after the upgrade"
check_links /usr/share/games/skarnfeld
[ "$(top10_sum)" = "$before" ] || fail "the upgraded game changed TOP10.DAT"
apt_run apt-get purge -y skarnfeld
[ "$(top10_sum)" = "$before" ] || fail "purging changed TOP10.DAT"
echo "PASSED"
