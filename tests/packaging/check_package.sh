#!/usr/bin/env bash
# The installed tree and the Debian package.
#   check_package.sh install BUILD_DIR WORK_DIR EXPECTED_FILES
#       `cmake --install` into WORK_DIR/prefix gives exactly EXPECTED_FILES, the
#       icons at their sizes, a valid desktop entry and readable man pages.
#   check_package.sh build CPACK_CONFIG PACKAGE_DIR
#       builds the .deb into PACKAGE_DIR (the other modes read it from there).
#   check_package.sh fields PACKAGE_DIR VERSION
#   check_package.sh files PACKAGE_DIR EXPECTED_FILES
#   check_package.sh programs PACKAGE_DIR BUILT_OVCONFIGCTL BUILT_OVTERMINAL_SIM
#       the unpacked command-line programs run, and talk to each other.
#   check_package.sh window PACKAGE_DIR CHECK_WINDOW_SCRIPT
set -u
mode="$1"
shift
status=0
fail() { echo "$1"; status=1; }

the_package() {
  local found=("$1"/ovconfigtool_*.deb)
  if [ ${#found[@]} -ne 1 ] || [ ! -f "${found[0]}" ]; then
    echo "expected one ovconfigtool_*.deb in $1, found: ${found[*]}" >&2
    return 1
  fi
  echo "${found[0]}"
}

compare_lists() {  # WHAT EXPECTED ACTUAL
  if [ "$2" != "$3" ]; then
    fail "$1 differs from the expected list (< expected, > actual):"
    diff <(echo "$2") <(echo "$3") | grep '^[<>]'
  fi
}

# A PNG's width and height, from its header.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8}'; }

unpack() {  # PACKAGE_DIR -> prints the folder it was unpacked into
  local deb root
  deb=$(the_package "$1") || return 1
  root=$(mktemp -d)
  dpkg-deb -x "$deb" "$root" || return 1
  echo "$root"
}

case "$mode" in
  install)
    build_dir="$1" work="$2" expected_files="$3"
    rm -rf "$work" && mkdir -p "$work"
    cmake --install "$build_dir" --prefix "$work/prefix" >"$work/install.log" ||
      { cat "$work/install.log"; exit 1; }
    compare_lists "the installed tree" "$(LC_ALL=C sort "$expected_files")" \
      "$(cd "$work/prefix" && find . -not -type d | sed 's|^\./||' | LC_ALL=C sort)"
    for size in 16 22 24 32 48 64 128 256; do
      icon="$work/prefix/share/icons/hicolor/${size}x${size}/apps/ovconfigtool.png"
      [ -f "$icon" ] && [ "$(png_size "$icon")" != "${size}x${size}" ] &&
        fail "$icon is $(png_size "$icon")"
    done
    for program in ovconfigtool ovconfigctl ovterminal-sim; do
      [ -x "$work/prefix/bin/$program" ] || fail "bin/$program is not executable"
      page="$work/prefix/share/man/man1/$program.1.gz"
      # The installed page is compressed roff whose NAME line names the program.
      [ -f "$page" ] && ! zcat "$page" | groff -man -Tutf8 -P-cbou 2>/dev/null |
        grep -qE "^ +$program +- " && fail "$page does not format as $program's page"
    done
    desktop="$work/prefix/share/applications/ovconfigtool.desktop"
    if [ -f "$desktop" ]; then
      warnings=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate failed"
      [ -z "$warnings" ] || fail "desktop-file-validate: $warnings"
      # The entry names the installed program and icon.
      grep -qx "Exec=ovconfigtool" "$desktop" || fail "the desktop entry does not run ovconfigtool"
      grep -qx "Icon=ovconfigtool" "$desktop" || fail "the desktop entry does not name the icon"
    fi
    ;;

  build)
    cpack_config="$1" package_dir="$2"
    rm -rf "$package_dir"
    cpack -G DEB --config "$cpack_config" -B "$package_dir" >"$package_dir.log" 2>&1 ||
      { cat "$package_dir.log"; exit 1; }
    the_package "$package_dir" >/dev/null || exit 1
    ;;

  fields)
    deb=$(the_package "$1") || exit 1
    version="$2"
    field() { dpkg-deb -f "$deb" "$1"; }
    [ "$(field Package)" = "ovconfigtool" ] || fail "Package: $(field Package)"
    [ "$(field Version)" = "$version" ] || fail "Version: $(field Version), expected $version"
    [ "$(field Architecture)" = "$(dpkg --print-architecture)" ] ||
      fail "Architecture: $(field Architecture)"
    [ "$(field Section)" = "net" ] || fail "Section: $(field Section)"
    [[ "$(field Maintainer)" =~ ^.+\ \<.+@.+\>$ ]] || fail "Maintainer: $(field Maintainer)"
    [ "$(field Description | head -n 1)" = \
      "configuration tool for face-recognition access-control terminals" ] ||
      fail "Description: $(field Description | head -n 1)"
    [ "$(field Description | wc -l)" -gt 3 ] || fail "Description has no long text"
    # Computed from the programs' shared libraries: Qt 6 (Widgets, Gui, Core) and cJSON.
    depends=$(field Depends | tr ',' '\n' | sed -E 's/^ +//; s/[ (].*//')
    for library in 'libqt6widgets6(t64)?' 'libqt6gui6(t64)?' 'libqt6core6(t64)?' 'libcjson1' \
      'libc6' 'libstdc\+\+6'; do
      grep -qxE "$library" <<<"$depends" || fail "Depends lacks $library: $(field Depends)"
    done
    ;;

  files)
    deb=$(the_package "$1") || exit 1
    expected_files="$2"
    listing=$(dpkg-deb -c "$deb")
    compare_lists "the package's files" "$(sed 's|^|./usr/|' "$expected_files" | LC_ALL=C sort)" \
      "$(awk '$1 !~ /^d/ {print $6}' <<<"$listing" | LC_ALL=C sort)"
    for program in ovconfigtool ovconfigctl ovterminal-sim; do
      grep -qE "^-rwxr-xr-x root/root .* \./usr/bin/$program\$" <<<"$listing" ||
        fail "./usr/bin/$program is not an executable owned by root: $(grep "/bin/$program" <<<"$listing")"
    done
    ;;

  programs)
    root=$(unpack "$1") || exit 1
    trap 'rm -rf "$root"' EXIT
    built_ctl="$2" built_sim="$3"
    bin="$root/usr/bin"
    [ "$("$bin/ovconfigctl" --help)" = "$("$built_ctl" --help)" ] ||
      fail "the unpacked ovconfigctl --help differs from the built one"
    [ "$("$bin/ovterminal-sim" --help)" = "$("$built_sim" --help)" ] ||
      fail "the unpacked ovterminal-sim --help differs from the built one"
    # The unpacked programs talk to each other: a simulated terminal on a
    # loopback address of its own, a free port, and a readmac against it.
    coproc SIM { exec "$bin/ovterminal-sim" --listen 127.0.12.1:0 2>"$root/sim.err"; }
    if read -t 30 -r word address <&"${SIM[0]}" && [ "$word" = listening ]; then
      answer=$("$bin/ovconfigctl" --terminal "$address" --wait 2000 readmac 2>&1)
      code=$?
      [ $code -eq 0 ] || fail "unpacked ovconfigctl readmac ended with status $code: $answer"
      # The simulator derives its MAC address from its own address, 127.0.12.1.
      grep -qE '^\s*"mac":\s*"02:4F:56:00:0C:01"$' <<<"$answer" ||
        fail "not the terminal's MAC address: $answer"
    else
      fail "the unpacked ovterminal-sim did not listen: $(cat "$root/sim.err")"
    fi
    kill -TERM "$SIM_PID" 2>/dev/null
    wait "$SIM_PID"
    code=$?
    [ $code -eq 0 ] || fail "the unpacked ovterminal-sim ended with status $code after SIGTERM"
    ;;

  window)
    root=$(unpack "$1") || exit 1
    trap 'rm -rf "$root"' EXIT
    "$2" "$root/usr/bin/ovconfigtool" || status=1
    ;;

  *)
    echo "unknown mode $mode"
    exit 2
    ;;
esac
[ $status -eq 0 ] && echo "$mode: passed"
exit $status
