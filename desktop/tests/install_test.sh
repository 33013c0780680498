#!/usr/bin/env bash
# Installs the built suite into a private prefix and uses it as a desktop does:
#   install_test.sh BUILD_DIR LIBDIR TESTDATA
# - the programs, the plug-ins and PXR's units file are in place, and the desktop entries are valid;
# - after update-mime-database, *.grc, *.gmd and *.pxr files are known by their types, and each
#   type opens with its program;
# - the entry's command line, as a file manager runs it on a document, starts the installed program
#   from the prefix: Torvelimax loads the plug-ins beside it, PXR finds the drawing program's home
#   and opens its session file.
set -euo pipefail
build=$1
libdir=$2
testdata=$3

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
home=$prefix/$libdir/torvelimax
for f in bin/Torvelimax bin/PXR "$libdir/torvelimax/bin/Torvelimax_DXF.so" "$libdir/torvelimax/bin/Torvelimax_CXF.so" \
  "$libdir/torvelimax/bin/AutoLoad-PXR.UdM" \
  "$libdir/torvelimax/Torvelimax/GifData" share/applications/torvelimax.desktop share/applications/pxr.desktop \
  share/mime/packages/torvelimax-suite.xml share/icons/hicolor/scalable/apps/torvelimax.svg \
  share/icons/hicolor/scalable/apps/pxr.svg \
  share/icons/hicolor/scalable/mimetypes/application-x-torvelimax-drawing.svg \
  share/icons/hicolor/scalable/mimetypes/application-x-torvelimax-template.svg \
  share/icons/hicolor/scalable/mimetypes/application-x-pxr-project.svg; do
  [ -e "$prefix/$f" ] || fail "$f is not installed"
done
[ "$(cat "$home/Torvelimax/GifData")" = "$home/Torvelimax/" ] || fail "GifData names $(cat "$home/Torvelimax/GifData")"

desktop-file-validate "$prefix/share/applications/torvelimax.desktop" "$prefix/share/applications/pxr.desktop" ||
  fail "desktop-file-validate"

# The desktop's view of the prefix alone (GNOME's way of telling a file's type: by the shared MIME
# database, glob and content).
update-mime-database "$prefix/share/mime"
update-desktop-database "$prefix/share/applications"
export XDG_DATA_HOME=$work/data-home XDG_DATA_DIRS=$prefix/share XDG_CURRENT_DESKTOP=GNOME
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_RUNTIME_DIR=$work/run
mkdir -p "$HOME" "$XDG_DATA_HOME"
mkdir -m 700 "$XDG_RUNTIME_DIR"
documents=$work/Documenti
mkdir -p "$documents"
grc=$(find "$testdata/database/files/fuzz" -name 'seed_all_kinds.grc' | head -1)
pxr=$(find "$testdata/analysis/fuzz/document" -name 'seed-full.pxr' | head -1)
cp "$grc" "$documents/Pianta.grc"
cp "$grc" "$documents/Modello.gmd"
cp "$pxr" "$documents/Trave.PXR"
while read -r file type program; do
  got=$(xdg-mime query filetype "$documents/$file")
  [ "$got" = "$type" ] || fail "$file is $got, not $type"
  got=$(xdg-mime query default "$type")
  [ "$got" = "$program" ] || fail "$type opens with '$got', not $program"
done <<EOF
Pianta.grc application/x-torvelimax-drawing torvelimax.desktop
Modello.gmd application/x-torvelimax-template torvelimax.desktop
Trave.PXR application/x-pxr-project pxr.desktop
EOF

# Runs the entry's Exec line on a document as a file manager does: %f is the file, the program is
# found on PATH (here the prefix's bin). Prints the process id.
open_with() {
  local entry=$1 file=$2 exec
  exec=$(sed -n 's/^Exec=//p' "$prefix/share/applications/$entry")
  exec=${exec//%f/\"$file\"}
  (cd "$work" && PATH=$prefix/bin:$PATH QT_QPA_PLATFORM=offscreen eval "exec $exec") >"$work/$entry.out" 2>&1 &
  echo $!
}

# Waits (at most a minute: the first start on a cold machine is slow) until the process has mapped
# a library whose path holds text ("loaded") or holds a file whose path holds text open ("opened").
wait_for() {
  local pid=$1 what=$2 text=$3 deadline=$((SECONDS + 60)) source
  while [ $SECONDS -lt $deadline ]; do
    kill -0 "$pid" 2>/dev/null || fail "the program ended before it $what $text: $(cat "$work"/*.out)"
    if [ "$what" = loaded ]; then source=$(cat "/proc/$pid/maps" 2>/dev/null || true)
    else source=$(ls -l "/proc/$pid/fd" 2>/dev/null || true); fi
    case "$source" in *"$text"*) return 0 ;; esac
    sleep 0.2
  done
  fail "the program never $what $text"
}

pid=$(open_with torvelimax.desktop "$documents/Pianta.grc")
pids+=("$pid")
wait_for "$pid" loaded "$home/bin/Torvelimax_DXF.so"
wait_for "$pid" loaded "$home/bin/Torvelimax_CXF.so"
# The running program is the installed one, reached through the prefix's bin.
[ "$(readlink "/proc/$pid/exe")" = "$home/bin/Torvelimax" ] || fail "started $(readlink "/proc/$pid/exe")"

# PXR finds the installed drawing program's home and gets as far as its session file.
pid=$(open_with pxr.desktop "$documents/Trave.PXR")
pids+=("$pid")
wait_for "$pid" opened "$XDG_RUNTIME_DIR/pxr-"
[ "$(readlink "/proc/$pid/exe")" = "$home/bin/PXR" ] || fail "started $(readlink "/proc/$pid/exe")"
echo "installed into $prefix: entries, document types and programs work"
